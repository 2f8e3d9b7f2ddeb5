#include "Tooltips/CaptureHoverTooltipWindow.h"

#include "Tooltips/CaptureHoverTooltipCard.h"
#include "Windows/WindowLevel.h"
#include "Windows/WindowStacker.h"

CaptureHoverTooltipWindow::CaptureHoverTooltipWindow()
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    , card_(new CaptureHoverTooltipCard(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    WindowStacker::shared().setLevel(this, WindowLevel::hoverCard);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
}

void CaptureHoverTooltipWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    card_->setGeometry(rect());
}
