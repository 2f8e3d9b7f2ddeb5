#include "Feedback/QuorlinAnnounceWindow.h"

#include "Feedback/QuorlinAnnounceView.h"

QuorlinAnnounceWindow::QuorlinAnnounceWindow(const QString& message)
    : FeedbackWindow(QSize(width, height), 0.22, 0.32)
    , announceView_(new QuorlinAnnounceView(message, this))
{
    announceView_->setGeometry(rect());
}

void QuorlinAnnounceWindow::willPresent()
{
    announceView_->start();
}

void QuorlinAnnounceWindow::willDismiss()
{
    announceView_->stop();
}
