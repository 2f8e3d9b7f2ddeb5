#pragma once

#include <QuorlinPlatform/Windows/WindowSurface.h>

#include <QList>

#include <array>

// Keeps what would have reached the window. Pictures come back at once unless a test holds them
// (`holdsPresented`, while the owner does not draw while the server reads) and hands them back
// with giveBack(). Not available unless a test says so:
// windows on fakes paint through Qt.
class FakeWindowSurface : public WindowSurface {
public:
    bool isAvailable() const override { return available; }
    QImage* beginFrame(const QSize& size) override;
    void present(const QRect& area, const QPoint& to) override;
    // Each part counts as a put of its own.
    void present(const QRegion& area) override;
    bool isIdle() const override { return !buffers_[0].busy && !buffers_[1].busy; }
    // Pictures are not held then (`holdsPresented` aside), unless the test says the surface
    // ignores it.
    void setDrawsWhileServerReads(bool on) override { drawsWhileServerReads = on; }

    // The pictures the server would hold now give themselves back.
    void giveBack();

    struct Presented {
        QImage picture; // the presented part, copied
        QPoint to;
    };
    QList<Presented> presented;
    bool available = false;
    bool holdsPresented = false;
    bool drawsWhileServerReads = false;
    bool ignoresDrawsWhileServerReads = false;

private:
    struct Buffer {
        QImage image;
        bool busy = false;
    };
    std::array<Buffer, 2> buffers_;
    int begun_ = -1;
    bool starved_ = false;
};
