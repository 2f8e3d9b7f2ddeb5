#include <QuorlinRecordingKit/Countdown/CountdownOverlayWindow.h>

#include <QuorlinCore/Windows/ClickThroughWindow.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinRecordingKit/Countdown/CountdownView.h>

#include <QPointer>
#include <QScreen>

CountdownOverlayWindow::CountdownOverlayWindow(QScreen* screen, int seconds, std::function<void()> onFinish)
    : QWidget(nullptr, clickThroughWindowFlags)
{
    setWindowTitle(QStringLiteral("Quorlin Countdown"));
    makeClickThrough(this, WindowLevel::fullDisplayLive, true);

    const QRect frame = screen ? screen->geometry() : QRect();
    view_ = new CountdownView(seconds, std::move(onFinish), this);
    view_->setGeometry(QRect(QPoint(), frame.size()));
    if (screen)
        setScreen(screen);
    setGeometry(frame);
    connect(view_, &CountdownView::frameAdvanced, this, &CountdownOverlayWindow::updateShape);
    // A compositing manager that goes (or comes back) while the numbers run: the shape follows.
    connect(&CompositingStatus::changes(), &CompositingStatusChanges::changed, this, [this] {
        compositing_ = CompositingStatus::shared().isCompositingManagerRunning();
        updateShape();
    });
}

CountdownOverlayWindow::~CountdownOverlayWindow() = default;

void CountdownOverlayWindow::start()
{
    compositing_ = CompositingStatus::shared().isCompositingManagerRunning();
    updateShape();
    WindowStacker::shared().orderFront(this);
    QPointer<CountdownOverlayWindow> self(this);
    view_->start([self] {
        if (self)
            self->hide();
    });
}

void CountdownOverlayWindow::cancel()
{
    view_->cancel();
    hide();
}

void CountdownOverlayWindow::updateShape()
{
    // Without a compositing manager a translucent window shows black where it should be clear:
    // then only the glyphs themselves are part of the window.
    if (compositing_) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    const QRegion glyphs = view_->textRegion();
    // An empty mask would show the whole window: keep a single pixel outside the display instead.
    setMask(glyphs.isEmpty() ? QRegion(-1, -1, 1, 1) : glyphs);
}
