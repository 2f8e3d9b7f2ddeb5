#include "Replay/ReplayStyle.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QFontDatabase>
#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace ReplayStyle {

ElidedLabel::ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , full_(std::move(text))
    , mode_(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setToolTip(full_);
    QLabel::setText(full_);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == full_)
        return;
    full_ = text;
    setToolTip(full_);
    elide();
    updateGeometry();
}

void ElidedLabel::setMaximumTextWidth(int pixels)
{
    maximumTextWidth_ = pixels;
    elide();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = fontMetrics().horizontalAdvance(full_);
    if (maximumTextWidth_ > 0)
        width = std::min(width, maximumTextWidth_);
    return { width + margins.left() + margins.right(), QLabel::sizeHint().height() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { 0, QLabel::minimumSizeHint().height() };
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // Before the layout gave it a width, the label holds as much as it asks for.
    int room = width() > 0 ? contentsRect().width() : QWIDGETSIZE_MAX;
    if (maximumTextWidth_ > 0)
        room = std::min(room, maximumTextWidth_);
    QLabel::setText(fontMetrics().elidedText(full_, mode_, room));
}

QColor accent()
{
    return QColor(10, 132, 255);
}

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QString css(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

void useApplicationLook(QWidget* dialog)
{
    dialog->setPalette(QApplication::palette(dialog));
    // A dialog's own style sheet wins over the ones it inherits from the window.
    dialog->setStyleSheet(QStringLiteral("QLabel { color: palette(window-text); background: transparent; }"));
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    return label;
}

QLabel* symbolLabel(const QString& name, qreal points, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcon::pixmap(name, SymbolIcon::sizeForFontSize(points), color, parent->devicePixelRatioF()));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QFont font(qreal points, QFont::Weight weight, bool monospaced)
{
    if (!monospaced)
        return SystemFont::ofSize(points, weight);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(points);
    fixed.setWeight(weight);
    return fixed;
}

QColor bookmarkColor(SessionBookmarkCategory category)
{
    switch (category) {
    case SessionBookmarkCategory::note:
        return QColor(255, 214, 10);
    case SessionBookmarkCategory::important:
        return QColor(255, 69, 58);
    case SessionBookmarkCategory::question:
        return QColor(10, 132, 255);
    case SessionBookmarkCategory::conclusion:
        return QColor(48, 209, 88);
    case SessionBookmarkCategory::chapter:
        return QColor(191, 90, 242);
    }
    return QColor(255, 214, 10);
}

QString formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("00:00");
    // Far beyond any recording; keeps the conversion to a whole number defined.
    constexpr double limit = 1e12;
    const auto whole = static_cast<qint64>(std::floor(std::min(seconds, limit)));
    const qint64 minutes = whole / 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(whole - minutes * 60, 2, 10, QLatin1Char('0'));
}

QString formatSummaryDuration(double seconds)
{
    constexpr double limit = 1e12;
    const qint64 whole
        = std::isfinite(seconds) && seconds > 0 ? static_cast<qint64>(std::floor(std::min(seconds, limit))) : 0;
    const qint64 minutes = (whole % 3600) / 60;
    if (whole < 3600)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h %2m").arg(whole / 3600).arg(minutes, 2, 10, QLatin1Char('0'));
}

QString pageBarHelp(qint64 pageIndex, qint64 drawings, qint64 bookmarks, double dwellSeconds)
{
    const QString page = QString::number(pageIndex + 1);
    const QString time = formatTime(dwellSeconds);
    const QString count = QString::number(drawings);
    const QString marks = QString::number(bookmarks);
    return L::t(QStringLiteral("p%1 · 드로잉 %2 · 북마크 %3 · %4").arg(page, count, marks, time),
        QStringLiteral("p%1 · drawings %2 · bookmarks %3 · %4").arg(page, count, marks, time),
        QStringLiteral("p%1 · គំនូរ %2 · %3").arg(page, count, time));
}

QString bookmarkMarkerHelp(const SessionTimelineMarker& marker)
{
    const QString name = displayName(marker.category);
    if (!marker.title.isEmpty())
        return name + QStringLiteral(": ") + marker.title;
    return name + QStringLiteral(" @ ") + formatTime(marker.elapsedSeconds);
}

} // namespace ReplayStyle
