#include "Feedback/ToastWindow.h"

#include "Feedback/ToastView.h"

ToastWindow::ToastWindow(const QString& message, const QColor& accent)
    : FeedbackWindow(QSize(width, height), 0.18, 0.25)
    , view_(new ToastView(message, accent, this))
{
    view_->setGeometry(rect());
}
