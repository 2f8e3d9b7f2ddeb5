#include "CapturePanel/VoiceRecordingStage.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelSettings.h"
#include "CapturePanel/RecordingTimecodePill.h"
#include "CapturePanel/VoiceGainMeterControl.h"
#include "CapturePanel/VoiceInputMenu.h"
#include "CapturePanel/VoiceLevelStageMeter.h"
#include "CapturePanel/VoiceQualityMenu.h"
#include "CapturePanel/VoiceStageButton.h"

#include <QuorlinCore/Localization/L.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor recordRed()
{
    return QColor::fromRgbF(0.98f, 0.22f, 0.24f);
}

// A capsule behind the control bar.
class ControlBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(CapturePanelDesign::withOpacity(Qt::white, 0.12), 1));
        painter.setBrush(QColor(0, 0, 0, 128));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
};

} // namespace

VoiceRecordingStage::VoiceRecordingStage(CapturePanelSettings& settings, Actions actions,
    std::function<QList<DeviceDiscoveryCache::Device>()> devices, AudioLevelMonitor::Environment meter, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , actions_(std::move(actions))
    , monitor_(std::make_unique<AudioLevelMonitor>(std::move(meter)))
    , samples_(historyLength, initialSample)
{
    setObjectName(QStringLiteral("VoiceRecordingStage"));
    setFixedHeight(stageHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    CapturePanelSettings* s = &settings_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    input_ = new VoiceInputMenu({ [s] { return s->recordingAudioDeviceUID(); },
                                    [s](const std::optional<QString>& uid) { s->setRecordingAudioDeviceUID(uid); } },
        std::move(devices), this);
    quality_ = new VoiceQualityMenu({ [s] { return s->voiceRecordingQuality(); },
                                        [s](VoiceRecordingQuality q) { s->setVoiceRecordingQuality(q); } },
        this);
    pill_ = new RecordingTimecodePill(this);
    pill_->setObjectName(QStringLiteral("VoiceStageTimecodePill"));
    header->addWidget(input_);
    header->addWidget(quality_);
    header->addStretch(1);
    header->addWidget(pill_);
    column->addLayout(header);

    gain_ = new VoiceGainMeterControl(
        [s] { return s->voiceRecordingGain(); }, [s](double gain) { s->setVoiceRecordingGain(gain); }, this);
    column->addWidget(gain_);
    meter_ = new VoiceLevelStageMeter(this);
    column->addWidget(meter_, 1);

    auto* bar = new ControlBar(this);
    bar->setObjectName(QStringLiteral("VoiceStageControlBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    const char* names[4]
        = { "VoiceStageRecordButton", "VoiceStagePauseButton", "VoiceStageStopButton", "VoiceStageCloseButton" };
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new VoiceStageButton(bar);
        buttons_[i]->setObjectName(QString::fromLatin1(names[i]));
        row->addWidget(buttons_[i], 1);
    }
    const auto run = [](const std::function<void()>& action) {
        if (action)
            action();
    };
    connect(buttons_[0], &QAbstractButton::clicked, this, [this, run] { run(actions_.onRecordStop); });
    connect(buttons_[1], &QAbstractButton::clicked, this, [this, run] { run(actions_.onPauseResume); });
    connect(buttons_[2], &QAbstractButton::clicked, this, [this, run] { run(actions_.onRecordStop); });
    connect(buttons_[3], &QAbstractButton::clicked, this, [this, run] { run(actions_.onClose); });
    column->addWidget(bar);

    meterTimer_.setInterval(tickMilliseconds);
    connect(&meterTimer_, &QTimer::timeout, this, &VoiceRecordingStage::appendMeterSample);
    connect(&settings_, &CapturePanelSettings::recordingStateChanged, this, [this] {
        if (appeared_)
            monitor_->start(settings_.recordingAudioDeviceUID());
        refresh();
    });
    connect(&settings_, &CapturePanelSettings::languageChanged, this, &VoiceRecordingStage::refresh);
    refresh();
}

VoiceRecordingStage::~VoiceRecordingStage() = default;

qreal VoiceRecordingStage::activeLevel(qreal level, double gain, bool isPaused)
{
    if (isPaused)
        return 0.05;
    return std::max<qreal>(std::min<qreal>(std::max<qreal>(level, 0) * gain, 1.0), 0.05);
}

qreal VoiceRecordingStage::nextSample(qreal activeLevel, bool isRecording, bool isPaused)
{
    if (!isRecording || isPaused)
        return std::min<qreal>(std::max<qreal>(activeLevel * 0.35, 0.04), 0.24);
    return std::min<qreal>(std::max<qreal>(activeLevel, 0.04), 1.0);
}

qreal VoiceRecordingStage::monitorLevel() const
{
    return std::max<qreal>(monitor_->level(), 0);
}

qreal VoiceRecordingStage::activeLevel() const
{
    return activeLevel(monitorLevel(), settings_.voiceRecordingGain(), settings_.isVoiceRecordingPaused());
}

void VoiceRecordingStage::appendMeterSample()
{
    const bool recording = settings_.isVoiceRecording();
    const bool paused = settings_.isVoiceRecordingPaused();
    samples_.append(nextSample(activeLevel(), recording, paused));
    while (samples_.size() > historyLength)
        samples_.removeFirst();
    meter_->setState(samples_, activeLevel(), recording, paused);
    gain_->setState(paused ? 0.02 : monitorLevel(), recording, paused);
}

void VoiceRecordingStage::refresh()
{
    const bool recording = settings_.isVoiceRecording();
    const bool paused = settings_.isVoiceRecordingPaused();
    const bool micOff = !settings_.recordingAudioDeviceUID();
    input_->updateGeometry();
    input_->update();
    quality_->updateGeometry();
    quality_->update();
    pill_->setVisible(recording);
    pill_->setState(settings_.voiceRecordingStartDate(), paused);

    const QColor red = recordRed();
    buttons_[0]->setFace(recording ? VoiceStageButton::Face { QStringLiteral("record.circle.fill"),
                             L::t(QStringLiteral("녹음 중"), QStringLiteral("Recording")), red, false, true }
                                   : VoiceStageButton::Face { QStringLiteral("record.circle"),
                                       L::t(QStringLiteral("녹음"), QStringLiteral("Record")), red, true, micOff });
    buttons_[1]->setFace(paused ? VoiceStageButton::Face { QStringLiteral("play.fill"),
                             L::t(QStringLiteral("재개"), QStringLiteral("Resume")),
                             QColor::fromRgbF(0.2f, 0.78f, 0.35f), recording, !recording }
                                : VoiceStageButton::Face { QStringLiteral("pause.fill"),
                                    L::t(QStringLiteral("일시정지"), QStringLiteral("Pause")),
                                    QColor::fromRgbF(1.0f, 0.58f, 0.0f), recording, !recording });
    buttons_[2]->setFace({ QStringLiteral("stop.fill"), L::t(QStringLiteral("정지"), QStringLiteral("Stop")), red,
        recording, !recording });
    buttons_[3]->setFace({ QStringLiteral("xmark"), L::t(QStringLiteral("닫기"), QStringLiteral("Close")),
        CapturePanelDesign::textDim(), false, recording });
    meter_->setState(samples_, activeLevel(), recording, paused);
    gain_->setState(paused ? 0.02 : monitorLevel(), recording, paused);
    update();
}

void VoiceRecordingStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, QColor::fromRgbF(0.027f, 0.039f, 0.057f));
    gradient.setColorAt(1, QColor::fromRgbF(0.039f, 0.067f, 0.096f));
    painter.setBrush(gradient);
    painter.setPen(QPen(CapturePanelDesign::withOpacity(
                            QColor::fromRgbF(0.38f, 0.77f, 1.0f), settings_.isVoiceRecording() ? 0.42 : 0.18),
        1));
    painter.drawRoundedRect(box, 11, 11);
}

void VoiceRecordingStage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!appeared_) {
        appeared_ = true;
        // Opening the stage never leaves the microphone off.
        if (!settings_.recordingAudioDeviceUID())
            settings_.setRecordingAudioDeviceUID(QStringLiteral("default"));
    }
    monitor_->start(settings_.recordingAudioDeviceUID());
    meterTimer_.start();
}

void VoiceRecordingStage::hideEvent(QHideEvent* event)
{
    meterTimer_.stop();
    monitor_->stop();
    QWidget::hideEvent(event);
}
