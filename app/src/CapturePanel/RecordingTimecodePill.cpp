#include "CapturePanel/RecordingTimecodePill.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/FittedText.h"
#include "CapturePanel/RecordCardColors.h"

#include <QuorlinCore/Design/SymbolIcon.h>

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QFont timeFont()
{
    return CapturePanelDesign::monospacedFont(11, QFont::Bold);
}

} // namespace

RecordingTimecodePill::RecordingTimecodePill(QWidget* parent)
    : QWidget(parent)
    , clock_([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("RecordingTimecodePill"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void RecordingTimecodePill::setState(std::optional<QDateTime> startDate, bool isPaused)
{
    startDate_ = std::move(startDate);
    paused_ = isPaused;
    update();
}

QString RecordingTimecodePill::elapsedString(const std::optional<QDateTime>& startDate, const QDateTime& date)
{
    if (!startDate)
        return QStringLiteral("00:00:00");
    // Whole seconds, the fraction dropped; negative spans count as 0.
    const qint64 s = std::max<qint64>(0, startDate->msecsTo(date) / 1000);
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

QString RecordingTimecodePill::currentText() const
{
    return elapsedString(startDate_, clock_());
}

QSize RecordingTimecodePill::sizeHint() const
{
    const int icon = SymbolIcon::sizeForFontSize(11);
    const qreal text = QFontMetricsF(timeFont()).horizontalAdvance(currentText());
    return { std::max(104, int(std::ceil(10 + icon + 6 + text + 10))), 26 };
}

void RecordingTimecodePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.82f));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const int icon = SymbolIcon::sizeForFontSize(11);
    const QString text = currentText();
    const qreal textWidth = QFontMetricsF(timeFont()).horizontalAdvance(text);
    const qreal content = std::min<qreal>(icon + 6 + textWidth, width() - 20);
    qreal x = (width() - content) / 2;
    SymbolIcon::paint(painter, paused_ ? QStringLiteral("pause.fill") : QStringLiteral("record.circle.fill"),
        QRectF(x, height() / 2.0 - icon / 2.0, icon, icon),
        paused_ ? RecordCardColors::orange() : RecordCardColors::red());
    x += icon + 6;
    FittedText::draw(painter, QRectF(x, 0, width() - 10 - x, height()), text, timeFont(),
        CapturePanelDesign::withOpacity(Qt::white, 0.96), 0.82, Qt::AlignLeft | Qt::AlignVCenter);
}

void RecordingTimecodePill::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tick_.start();
    update();
}

void RecordingTimecodePill::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    tick_.stop();
}
