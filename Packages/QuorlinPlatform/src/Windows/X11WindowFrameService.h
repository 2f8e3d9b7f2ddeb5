#pragma once

#include <QuorlinPlatform/Windows/WindowFrameService.h>

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <memory>

// Asks the X server where the window's origin lies relative to the root window. The server's
// notices of the quietly moved windows' moves are dropped by a native event filter on the
// application.
class X11WindowFrameService : public WindowFrameService, private QAbstractNativeEventFilter {
public:
    ~X11WindowFrameService() override;

    std::optional<QRect> globalFrame(QWindow* window) override;
    void moveQuietly(QWindow* window, const QPoint& topLeft) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The quietly moved windows, by their X window.
    std::shared_ptr<QHash<quint32, QWindow*>> m_quietWindows = std::make_shared<QHash<quint32, QWindow*>>();
    bool m_filtering = false;
};
