#pragma once

#include <QuorlinPlatform/Windows/WindowFrameService.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

#include <memory>

struct xcb_connection_t;

// Asks the X server where the window's origin lies relative to the root window. The server's
// notices of the quietly moved windows' moves are dropped by a native event filter on the
// application.
class X11WindowFrameService : public WindowFrameService, private QAbstractNativeEventFilter {
public:
    ~X11WindowFrameService() override;

    std::optional<QRect> globalFrame(QWindow* window) override;
    void moveQuietly(QWindow* window, const QPoint& topLeft) override;
    // Takes the structure notices out of the events Qt selected on the window, and gives them back.
    void moveUnheard(QWindow* window, const QPoint& topLeft) override;
    void moveUnheardWithNextFlush(QWindow* window, const QPoint& topLeft) override;
    void resumeNotices(QWindow* window) override;
    void beginMoveBatch() override;
    void endMoveBatch() override;

private:
    // Moves the window, sending the request at once when `flush`.
    void move(QWindow* window, const QPoint& topLeft, bool flush);
    // Takes the structure notices out first.
    void moveSilenced(QWindow* window, const QPoint& topLeft, bool flush);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Qt's X connection, looked up once for the application that has it: a move asks for it, and
    // Qt's lookup through its native interfaces costs more than the move's own request.
    xcb_connection_t* connection();

    // The quietly moved windows, by their X window.
    std::shared_ptr<QHash<quint32, QWindow*>> m_quietWindows = std::make_shared<QHash<quint32, QWindow*>>();
    bool m_filtering = false;
    // Open move batches, and whether a move waits for the last one to close.
    int m_batchDepth = 0;
    bool m_batchedMove = false;
    // The events Qt selected on each window moved unheard (read once a window), and whether its
    // structure notices are taken out now.
    struct Selection {
        quint32 mask = 0;
        bool silenced = false;
    };
    std::shared_ptr<QHash<quint32, Selection>> m_selections = std::make_shared<QHash<quint32, Selection>>();
    QPointer<QGuiApplication> m_connectionOwner;
    xcb_connection_t* m_connection = nullptr;
};
