#include "CapturePanel/VoiceGainMeterControl.h"

#include "CapturePanel/CapturePanelDesign.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinRecordingKit/Voice/VoiceRecordingGain.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal gainMeterRowHeight = 14;
constexpr qreal gainMeterSpacing = 4;
constexpr qreal gainMeterInset = 2;
constexpr qreal barSpacing = 3;
constexpr qreal knobWidth = 3;

} // namespace

VoiceGainMeterControl::VoiceGainMeterControl(
    std::function<double()> gain, std::function<void(double)> setGain, QWidget* parent)
    : QWidget(parent)
    , gain_(std::move(gain))
    , setGain_(std::move(setGain))
{
    setObjectName(QStringLiteral("VoiceGainMeterControl"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(L::t(QStringLiteral("드래그해서 실제 저장되는 음성 녹음 볼륨을 조절합니다."),
        QStringLiteral("Drag to adjust the volume applied to the saved voice recording.")));
}

void VoiceGainMeterControl::setState(qreal liveLevel, bool isRecording, bool isPaused)
{
    liveLevel_ = std::max<qreal>(0, liveLevel);
    recording_ = isRecording;
    paused_ = isPaused;
    update();
}

double VoiceGainMeterControl::clampedGain(double gain)
{
    return std::clamp(std::isfinite(gain) ? gain : 1.0, minGain, maxGain);
}

double VoiceGainMeterControl::position(double gain)
{
    return (clampedGain(gain) - minGain) / (maxGain - minGain);
}

qreal VoiceGainMeterControl::hotLevel(qreal liveLevel, double gain, bool isPaused)
{
    if (isPaused)
        return 0;
    return std::clamp<qreal>(liveLevel * clampedGain(gain), 0, 1);
}

QString VoiceGainMeterControl::percentText(double gain)
{
    return QString::number(std::lround(clampedGain(gain) * 100)) + QStringLiteral("%");
}

std::optional<double> VoiceGainMeterControl::gainAt(qreal x, qreal width)
{
    if (!(width > 0))
        return std::nullopt;
    const double r = std::clamp(x / width, 0.0, 1.0);
    double v = minGain + r * (maxGain - minGain);
    v = std::round(v * 20) / 20;
    return VoiceRecordingGain::clamped(v);
}

QColor VoiceGainMeterControl::hotColor()
{
    return QColor::fromRgbF(1.0f, 0.42f, 0.3f);
}

QColor VoiceGainMeterControl::iceColor()
{
    return QColor::fromRgbF(0.38f, 0.77f, 1.0f);
}

QColor VoiceGainMeterControl::barColor(int index, double position, qreal hotLevel, bool isRecording)
{
    const bool selected = double(index) / barCount <= position;
    const bool hot = double(index + 1) / barCount <= hotLevel;
    if (hot) {
        if (index >= int(barCount * 0.82))
            return hotColor();
        return CapturePanelDesign::withOpacity(iceColor(), isRecording ? 0.92 : 0.58);
    }
    if (!selected)
        return CapturePanelDesign::withOpacity(CapturePanelDesign::panel3(), 0.65);
    return CapturePanelDesign::withOpacity(iceColor(), 0.3);
}

QRectF VoiceGainMeterControl::meterRect() const
{
    return QRectF(gainMeterInset, gainMeterRowHeight + gainMeterSpacing + 3, width() - 2 * gainMeterInset, meterHeight);
}

QSize VoiceGainMeterControl::sizeHint() const
{
    return { 240, int(gainMeterRowHeight + gainMeterSpacing + meterHeight + 6) };
}

void VoiceGainMeterControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double gain = gain_ ? gain_() : 1.0;
    const qreal hot = hotLevel(liveLevel_, gain, paused_);

    // The row: the label and the percentage.
    const QColor dim = CapturePanelDesign::textDim();
    const int icon = SymbolIcon::sizeForFontSize(10);
    SymbolIcon::paint(painter, QStringLiteral("mic.fill"), QRectF(gainMeterInset, (gainMeterRowHeight - icon) / 2, icon, icon), dim);
    painter.setFont(CapturePanelDesign::font(10, QFont::Bold));
    painter.setPen(dim);
    painter.drawText(QRectF(gainMeterInset + icon + 4, 0, width() / 2.0, gainMeterRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
        L::t(QStringLiteral("녹음 볼륨"), QStringLiteral("Recording Volume")));
    painter.setFont(CapturePanelDesign::monospacedFont(10, QFont::Black));
    painter.setPen(!paused_ && hot > 0.92 ? hotColor() : QColor(Qt::white));
    painter.drawText(QRectF(0, 0, width() - gainMeterInset, gainMeterRowHeight), Qt::AlignRight | Qt::AlignVCenter, percentText(gain));

    // The bars and the knob.
    const QRectF meter = meterRect();
    const qreal barWidth = std::max<qreal>(0, (meter.width() - barSpacing * (barCount - 1)) / barCount);
    const double place = position(gain);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < barCount; ++i) {
        painter.setBrush(barColor(i, place, hot, recording_));
        painter.drawRoundedRect(
            QRectF(meter.left() + i * (barWidth + barSpacing), meter.top(), barWidth, meter.height()), 2, 2);
    }
    const qreal knobX = std::clamp<qreal>(meter.width() * place, 0, meter.width() - knobWidth);
    const QRectF knob(meter.left() + knobX, meter.top() - 3, knobWidth, meter.height() + 6);
    painter.setBrush(QColor(0, 0, 0, 89));
    painter.drawRoundedRect(knob.translated(0, 1), 1.5, 1.5);
    painter.setBrush(CapturePanelDesign::withOpacity(Qt::white, 0.95));
    painter.drawRoundedRect(knob, 1.5, 1.5);
}

void VoiceGainMeterControl::setGainFrom(qreal x)
{
    const QRectF meter = meterRect();
    if (const auto gain = gainAt(x - meter.left(), meter.width()); gain && setGain_) {
        setGain_(*gain);
        update();
    }
}

void VoiceGainMeterControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setGainFrom(event->position().x());
}

void VoiceGainMeterControl::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        setGainFrom(event->position().x());
}
