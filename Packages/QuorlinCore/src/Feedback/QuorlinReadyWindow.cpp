#include "Feedback/QuorlinReadyWindow.h"

#include "Feedback/QuorlinReadyView.h"

QuorlinReadyWindow::QuorlinReadyWindow(const QString& message)
    : FeedbackWindow(QSize(width, height), 0.2, 0.22)
    , mascotView_(new QuorlinReadyView(message, this))
{
    mascotView_->setGeometry(rect());
}

void QuorlinReadyWindow::willPresent()
{
    mascotView_->start();
}

void QuorlinReadyWindow::willDismiss()
{
    mascotView_->stop();
}
