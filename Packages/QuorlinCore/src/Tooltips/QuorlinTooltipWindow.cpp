#include "Tooltips/QuorlinTooltipWindow.h"

#include "Windows/WindowLevel.h"
#include "Windows/WindowStacker.h"

QuorlinTooltipWindow::QuorlinTooltipWindow(QWidget* contentView)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    , contentView_(contentView)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    contentView_->setParent(this);
    WindowStacker::shared().setLevel(this, WindowLevel::tooltip);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
}

void QuorlinTooltipWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    contentView_->setGeometry(rect());
}
