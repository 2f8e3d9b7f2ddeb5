#include "Preferences/Pages/RecordingTab.h"

#include "Preferences/Kit/PBanner.h"
#include "Preferences/Kit/PBannerSlot.h"
#include "Preferences/Kit/PButtons.h"
#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"
#include "Preferences/Kit/PRow.h"
#include "Preferences/Kit/PStepper.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Kit/PToggle.h"
#include "Preferences/Pages/DeviceDropdown.h"
#include "Preferences/Pages/PageText.h"
#include "Preferences/Pages/RowAvailability.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Hotkeys/RecordingToggleShortcut.h>
#include <QuorlinCore/Permissions/PreferencesPermissions.h>
#include <QuorlinCore/SystemSettings/SystemSettingsLink.h>
#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

// The title's start/stop button, relabelled as the recording state changes.
class RecordButton : public PBoundControl {
public:
    RecordButton(AppSettings* settings, PreferencesCommands* commands)
        : settings_(settings)
    {
        setObjectName(QStringLiteral("RecordingToggleButton"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        button_ = new PBrassButton(RecordingTab::recordButtonTitle(settings->isRecording()), [commands] {
            if (commands)
                commands->toggleRecording(false);
        });
        layout->addWidget(button_);
    }

    void refresh() override
    {
        button_->setText(RecordingTab::recordButtonTitle(settings_->isRecording()));
        button_->updateGeometry();
    }

private:
    AppSettings* settings_;
    PBrassButton* button_;
};

PRow* toggleRow(const QString& label, const QString& hint, bool isLast, PBinding<bool> binding)
{
    return new PRow(label, hint, isLast, new PToggle(std::move(binding)));
}

} // namespace

QString RecordingTab::recordButtonTitle(bool isRecording)
{
    const QString key = RecordingToggleShortcut::keyLabel();
    return isRecording ? pageText("", " 녹화 중지", "", " Stop Recording", key)
                       : pageText("", " 녹화 시작", "", " Start Recording", key);
}

QList<QPair<QString, QString>> RecordingTab::microphoneOptions(const DeviceDiscoveryCache& devices)
{
    QList<QPair<QString, QString>> options {
        { QString(), pageText("끔 (비디오만)", "Off (Video Only)") },
        { QStringLiteral("default"), pageText("시스템 기본", "System Default") },
    };
    for (const DeviceDiscoveryCache::Device& device : devices.audioDevices()) {
        const QString id = device.uniqueID;
        if (id.trimmed().isEmpty() || id == QStringLiteral("default") || id.endsWith(QStringLiteral(".monitor")))
            continue;
        options.append({ id, device.localizedName });
    }
    return options;
}

RecordingTab::RecordingTab(AppSettings* settings, const PreferencesServices& services, QWidget* parent)
    : TabScroll(parent)
{
    setObjectName(QStringLiteral("RecordingTab"));
    AppSettings* s = settings;
    DeviceDiscoveryCache* devices = services.devices ? services.devices : &DeviceDiscoveryCache::shared();
    const QString key = RecordingToggleShortcut::keyLabel();

    addContent(new PTitle(pageText("녹화", "Recording"),
        pageText("마우스 위치 기준 녹화, 스마트 녹화, 오디오 트랙을 설정합니다.",
            "Configure mouse-targeted recording, smart record, and audio tracks."),
        new RecordButton(s, services.commands)));

    auto* start = new PCard(pageText("시작 방식", "Start Behavior"));
    start->addRow(toggleRow(pageText("영역 선택 후 녹화", "Select region before recording"),
        pageText("켜면 ", " 입력 시 모든 화면에 선택기가 뜨고, 마우스를 옮긴 화면에서 영역을 선택합니다.", "When on, ",
            " shows selectors on every display so you can move the mouse and choose a region there.", key),
        false, PBinding<bool>::of(s, &AppSettings::recordingRegionEnabled, &AppSettings::setRecordingRegionEnabled)));
    start->addRow(toggleRow(pageText("Quorlin UI도 녹화에 포함", "Include Quorlin UI in recording"),
        pageText("툴바·발표자 패널·HUD도 함께 녹화됩니다. Quorlin 사용법 동영상 제작용.",
            "Toolbar, presenter panel, and HUD will appear in the recording. For Quorlin tutorial videos."),
        true, PBinding<bool>::of(s, &AppSettings::recordQuorlinUI, &AppSettings::setRecordQuorlinUI)));
    addContent(start);

    auto* smart
        = new PCard(pageText("스마트 녹화", "Smart Recording"), pageText("Quorlin 시그니처", "Quorlin signature"));
    auto* countdown = new QWidget;
    auto* countdownLine = new QHBoxLayout(countdown);
    countdownLine->setContentsMargins(0, 0, 0, 0);
    countdownLine->setSpacing(6);
    countdownLine->addWidget(
        new PStepper(PBinding<qint64> { [s] { return qint64(s->recordingCountdownSeconds()); },
                         [s](const qint64& value) { s->setRecordingCountdownSeconds(int(value)); } },
            0, 10));
    countdownLine->addWidget(PPaint::label(QStringLiteral("s"), PFont::system(12.5), PC::ink3()));
    smart->addRow(new PRow(pageText("카운트다운", "Countdown"), QString(), false, countdown));
    smart->addRow(toggleRow(pageText("강의 주석 녹화에 포함", "Include lesson annotations"),
        pageText("강의 주석·스포트라이트·돋보기·키/클릭 오버레이를 영상에 함께 담습니다.",
            "Record lesson annotations, spotlight, zoom, and key/click overlays into the video."),
        false,
        PBinding<bool>::of(
            s, &AppSettings::recordLectureToolsInRecording, &AppSettings::setRecordLectureToolsInRecording)));
    PRow* autoEnable = toggleRow(pageText("녹화 시 강의 보조 자동 활성화", "Auto-enable lecture aids on record"),
        pageText("녹화 시작 시 헤일로·클릭·키 표시를 자동 활성화, 종료 시 복원. 오버레이 포함이 꺼져 있으면 적용되지 "
                 "않습니다.",
            "Auto-enables halo/click/keys on record and restores state on stop. Requires lecture overlays to be "
            "included."),
        true,
        PBinding<bool>::of(s, &AppSettings::recordingAutoEnableEffects, &AppSettings::setRecordingAutoEnableEffects));
    autoEnable->setObjectName(QStringLiteral("AutoEnableEffectsRow"));
    new RowAvailability(
        autoEnable, [s] { return s->recordLectureToolsInRecording(); }, 0.55);
    smart->addRow(autoEnable);
    addContent(smart);

    addContent(new PBannerSlot(this, [] { return !PreferencesPermissions::hasMicrophoneAccess(); }, [] {
        auto* banner = new PBanner(PBanner::Tone::warn, QStringLiteral("mic.fill"),
            pageText(
                "이 컴퓨터에서 마이크를 찾지 못했습니다. 마이크를 연결하거나 사운드 설정에서 입력 장치를 켜 주세요.",
                "No microphone found on this computer. Connect one, or turn on an input device in the sound "
                "settings."),
            pageText("마이크 도움말 열기", "Open Mic Help"),
            [] { SystemSettingsLink::open(QString::fromLatin1(SystemSettingsLink::microphoneAnchor)); });
        banner->setObjectName(QStringLiteral("MicrophoneBanner"));
        return banner;
    }));

    auto* audio = new PCard(pageText("오디오", "Audio"));
    auto* microphone = new DeviceDropdown(
        PBinding<std::optional<QString>>::of(
            s, &AppSettings::recordingAudioDeviceUID, &AppSettings::setRecordingAudioDeviceUID),
        [devices] { return microphoneOptions(*devices); }, 220);
    microphone->setObjectName(QStringLiteral("MicrophoneDropdown"));
    connect(devices, &DeviceDiscoveryCache::audioDevicesChanged, microphone, &DeviceDropdown::rebuild);
    audio->addRow(new PRow(pageText("마이크 입력", "Microphone Input"), QString(), false, microphone));
    audio->addRow(toggleRow(pageText("화면 사운드 함께 녹음", "Capture system audio"),
        pageText("마이크와 시스템 사운드가 별도 트랙으로 동시에 녹음됩니다.",
            "Mic and system audio are recorded as separate tracks."),
        true,
        PBinding<bool>::of(
            s, &AppSettings::recordingCaptureSystemAudio, &AppSettings::setRecordingCaptureSystemAudio)));
    addContent(audio);
}
