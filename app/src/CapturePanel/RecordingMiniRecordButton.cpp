#include "CapturePanel/RecordingMiniRecordButton.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/FittedText.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Hotkeys/RecordingToggleShortcut.h>
#include <QuorlinCore/Localization/L.h>

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace {

QColor recordingRed()
{
    return QColor::fromRgbF(0.98f, 0.19f, 0.21f);
}

} // namespace

RecordingMiniRecordButton::RecordingMiniRecordButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , action_(std::move(action))
    , pulseAnimation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("RecordingMiniRecordButton"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // One swell takes 0.9 s and one shrink as long: a forward and a backward run per loop.
    pulseAnimation_->setDuration(1800);
    pulseAnimation_->setKeyValueAt(0, 0.0);
    pulseAnimation_->setKeyValueAt(0.5, 1.0);
    pulseAnimation_->setKeyValueAt(1, 0.0);
    pulseAnimation_->setEasingCurve(QEasingCurve::Linear);
    pulseAnimation_->setLoopCount(-1);
    connect(pulseAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Each half eases in and out.
        const qreal t = value.toReal();
        pulse_ = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(t);
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        CapturePanelHoverCard::suppressBriefly(3.0);
        if (action_)
            action_();
    });
    refreshTexts();
}

RecordingMiniRecordButton::~RecordingMiniRecordButton() = default;

void RecordingMiniRecordButton::setState(bool isRecording, bool isPaused)
{
    if (recording_ == isRecording && paused_ == isPaused)
        return;
    recording_ = isRecording;
    paused_ = isPaused;
    refreshTexts();
    updatePulse();
}

bool RecordingMiniRecordButton::isPulsing() const
{
    return pulseAnimation_->state() == QAbstractAnimation::Running;
}

void RecordingMiniRecordButton::updatePulse()
{
    if (recording_ && !paused_ && isVisible()) {
        if (!isPulsing())
            pulseAnimation_->start();
    } else {
        pulseAnimation_->stop();
        pulse_ = 0;
    }
    update();
}

void RecordingMiniRecordButton::refreshTexts()
{
    const QStringList keys = RecordingToggleShortcut::keyLabels();
    if (recording_) {
        const QString stop = L::t(QStringLiteral("녹화 정지"), QStringLiteral("Stop Recording"));
        setToolTip(stop);
        setAccessibleName(stop);
        CapturePanelHoverCard::attach(this, stop,
            L::t(QStringLiteral("현재 녹화를 종료하고 파일을 저장합니다."),
                QStringLiteral("Stop the current recording and save the file.")),
            keys);
    } else {
        setToolTip(L::t(QStringLiteral("전체 화면 녹화 시작"), QStringLiteral("Start Full Screen Recording")));
        setAccessibleName(QStringLiteral("REC"));
        CapturePanelHoverCard::attach(this, QStringLiteral("REC"),
            L::t(QStringLiteral("클릭 후 녹화할 화면을 선택합니다."),
                QStringLiteral("Click, then choose the display to record.")),
            keys);
    }
    update();
}

void RecordingMiniRecordButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF full = QRectF(rect()).adjusted(3, 3, -3, -3);
    const bool swelling = recording_ && !paused_;
    const qreal scale = swelling ? 1.0 + 0.04 * pulse_ : 1.0;
    painter.translate(full.center());
    painter.scale(scale, scale);
    painter.translate(-full.center());

    // The shadow: one point down, its spread and strength following the pulse.
    const QColor shadowBase = recording_ ? recordingRed() : QuorlinPalette::captureTileRecord();
    const qreal shadowOpacity = swelling ? 0.18 + (0.42 - 0.18) * pulse_ : 0.18;
    const qreal shadowRadius = swelling ? 2 + 4 * pulse_ : 2;
    painter.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        const qreal spread = shadowRadius * i / 3.0;
        painter.setBrush(CapturePanelDesign::withOpacity(shadowBase, shadowOpacity / 3.0));
        painter.drawRoundedRect(
            full.translated(0, 1).adjusted(-spread, -spread, spread, spread), 8 + spread, 8 + spread);
    }

    QLinearGradient gradient(full.topLeft(), full.bottomRight());
    if (recording_) {
        gradient.setColorAt(0, recordingRed());
        gradient.setColorAt(1, QColor::fromRgbF(0.62f, 0.08f, 0.10f));
    } else {
        const qreal opacity = hovering_ ? 0.92 : 0.78;
        gradient.setColorAt(0, CapturePanelDesign::withOpacity(QuorlinPalette::captureTileRecord(), opacity));
        gradient.setColorAt(1, CapturePanelDesign::withOpacity(QColor::fromRgbF(0.11f, 0.5f, 0.88f), opacity));
    }
    const qreal strokeOpacity = recording_ ? 0.22 : hovering_ ? 0.26 : 0.16;
    painter.setPen(QPen(CapturePanelDesign::withOpacity(Qt::white, strokeOpacity), 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(full, 8, 8);

    if (recording_) {
        const int side = SymbolIcon::sizeForFontSize(12.5);
        SymbolIcon::paint(painter, QStringLiteral("stop.fill"),
            QRectF(full.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side)), Qt::white);
    } else {
        QFont font = CapturePanelDesign::font(9.4, QFont::Black);
        FittedText::draw(
            painter, full.adjusted(2, 0, -2, 0), QStringLiteral("REC"), font, Qt::white, 0.72, Qt::AlignCenter);
    }
}

void RecordingMiniRecordButton::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecordingMiniRecordButton::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RecordingMiniRecordButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    updatePulse();
}

void RecordingMiniRecordButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    pulseAnimation_->stop();
    pulse_ = 0;
}
