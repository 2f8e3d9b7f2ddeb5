#include "CapturePanel/CapturePanelWindow.h"

#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QResizeEvent>

CapturePanelWindow::CapturePanelWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("CapturePanelWindow"));
    setWindowTitle(QStringLiteral("Quorlin"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(false);
    resize(400, 560);
    WindowStacker::shared().setLevel(this, WindowLevel::capturePanel);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
}

CapturePanelWindow::~CapturePanelWindow() = default;

void CapturePanelWindow::setContentWidget(QWidget* content)
{
    if (content_ == content)
        return;
    delete content_;
    content_ = content;
    if (content_) {
        content_->setParent(this);
        content_->setGeometry(rect());
        content_->show();
    }
}

void CapturePanelWindow::orderFrontAndMakeKey()
{
    WindowStacker::shared().orderFront(this);
    // The panel takes the keyboard as it comes, so that Escape closes it before any click in it.
    // A window not mapped yet is activated as soon as it is.
    WindowStacker::shared().activate(this);
}

void CapturePanelWindow::orderOut()
{
    hide();
}

void CapturePanelWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (content_)
        content_->setGeometry(rect());
}
