#include "Drawing/DrawingWindow.h"

#include "Drawing/DrawingCanvasSettings.h"
#include "Drawing/DrawingView.h"

#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

DrawingWindow::DrawingWindow(QScreen* screen, DrawingCanvasSettings* settings)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
    , targetScreen_(screen)
    , settings_(settings)
    , drawingView_(new DrawingView(screen, settings, this))
{
    setObjectName(QStringLiteral("drawingWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(drawingView_);

    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    // Creates the native window now, so flags can change without re-creating it later.
    winId();
    if (windowHandle() && screen)
        windowHandle()->setScreen(screen);

    WindowStacker::shared().setLevel(this, WindowLevel::floating);
    WindowStacker::shared().setOnAllWorkspaces(this, true);

    const auto reapply = [this] { applyMouseRule(); };
    connect(settings, &DrawingCanvasSettings::drawToolChanged, this, reapply);
    connect(settings, &DrawingCanvasSettings::lectureThemeChanged, this, reapply);
    connect(settings, &DrawingCanvasSettings::mousePassThroughEnabledChanged, this, reapply);
    if (screen) {
        connect(screen, &QScreen::geometryChanged, this, [this](const QRect& frame) { setGeometry(frame); });
    }
}

DrawingWindow::~DrawingWindow() = default;

bool DrawingWindow::canBecomeKey() const
{
    return isActive_ && receivesInput_ && settings_ && !settings_->mousePassThroughEnabled();
}

void DrawingWindow::applyMouseRule()
{
    const bool ignores = !(isActive_ && receivesInput_) || !settings_ || settings_->mousePassThroughEnabled();
    ignoresMouseEvents_ = ignores;
    if (QWindow* window = windowHandle()) {
        // Changing the flags of the native window keeps it mapped; the platform updates its input
        // region (empty while click-through) and its focus acceptance.
        Qt::WindowFlags flags = window->flags();
        flags.setFlag(Qt::WindowTransparentForInput, ignores);
        flags.setFlag(Qt::WindowDoesNotAcceptFocus, !canBecomeKey());
        if (flags != window->flags()) {
            overrideWindowFlags(flags);
            window->setFlags(flags);
        }
    }
}

int DrawingWindow::level() const
{
    return WindowStacker::shared().level(this);
}

void DrawingWindow::applyLevel(int level)
{
    if (level != this->level())
        WindowStacker::shared().setLevel(this, level);
}

void DrawingWindow::setActive(bool active, bool receivesInput, bool presentationOutput)
{
    isActive_ = active;
    receivesInput_ = receivesInput;
    isPresentationOutput_ = presentationOutput;
    drawingView_->setActive(active, receivesInput);
    applyMouseRule();
    applyLevel(presentationOutput ? WindowLevel::audienceDrawing : WindowLevel::floating);

    WindowStacker::shared().orderFront(this);
    if (canBecomeKey()) {
        WindowStacker::shared().activate(this);
        drawingView_->setFocus(Qt::OtherFocusReason);
    }
}
