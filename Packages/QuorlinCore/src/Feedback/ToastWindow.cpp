#include "Feedback/ToastWindow.h"

#include "Feedback/ToastView.h"

#include <QFontMetrics>

#include <algorithm>

ToastWindow::ToastWindow(const QString& message, const QColor& accent, int limit)
    : FeedbackWindow(QSize(widthFor(message, limit), height), 0.18, 0.25)
    , view_(new ToastView(message, accent, this))
{
    view_->setGeometry(rect());
}

int ToastWindow::widthFor(const QString& message, int limit)
{
    const int text = QFontMetrics(ToastView::messageFont()).horizontalAdvance(message);
    return std::clamp(text + 2 * ToastView::sideMargin, width, std::max(width, limit));
}
