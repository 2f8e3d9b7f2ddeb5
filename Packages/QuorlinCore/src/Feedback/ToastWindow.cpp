#include "Feedback/ToastWindow.h"

#include "Feedback/ToastView.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

ToastWindow::ToastWindow(const QString& message, const QColor& accent, int limit)
    : FeedbackWindow(sizeFor(message, limit), 0.18, 0.25)
    , view_(new ToastView(message, accent, this))
{
    view_->setGeometry(rect());
}

int ToastWindow::widthFor(const QString& message, int limit)
{
    return sizeFor(message, limit).width();
}

QSize ToastWindow::sizeFor(const QString& message, int limit)
{
    const QFontMetricsF metrics(ToastView::messageFont());
    // Rounded up, and a pixel to spare: a line measured a hair short would wrap for nothing.
    const int text = int(std::ceil(metrics.horizontalAdvance(message))) + 1;
    const int widest = std::max(width, limit);
    // Even, so that the toast centres on a whole pixel.
    const int wide = std::clamp((text + 2 * ToastView::sideMargin + 1) & ~1, width, widest);
    // A script of tall letters (Khmer) gets the same room above and below its line as Latin.
    if (text + 2 * ToastView::sideMargin <= widest)
    {
        const QRectF line = metrics.boundingRect(QRectF(0, 0, wide, 100000), ToastView::textFlags, message);
        return { wide, std::max(height, int(std::ceil(line.height())) + 2 * ToastView::topMargin) };
    }
    const QRectF lines = metrics.boundingRect(QRectF(0, 0, wide - 2 * ToastView::sideMargin, 100000),
        ToastView::textFlags, message);
    return { wide, std::max(height, int(std::ceil(lines.height())) + 2 * ToastView::topMargin) };
}
