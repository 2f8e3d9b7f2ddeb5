#include "Preferences/Pages/WebcamTab.h"

#include "Preferences/Kit/PBanner.h"
#include "Preferences/Kit/PBannerSlot.h"
#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PCornerPicker.h"
#include "Preferences/Kit/PRow.h"
#include "Preferences/Kit/PSegmented.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Kit/PToggle.h"
#include "Preferences/Pages/DeviceDropdown.h"
#include "Preferences/Pages/PageText.h"
#include "Preferences/Previews/WebcamCornerPreview.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Permissions/PreferencesPermissions.h>
#include <QuorlinCore/SystemSettings/SystemSettingsLink.h>
#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>

QList<QPair<QString, QString>> WebcamTab::cameraOptions(const DeviceDiscoveryCache& devices)
{
    QList<QPair<QString, QString>> options { { QString(), pageText("기본 카메라", "Default Camera") } };
    for (const DeviceDiscoveryCache::Device& device : devices.videoDevices()) {
        if (device.uniqueID.trimmed().isEmpty())
            continue;
        options.append({ device.uniqueID, device.localizedName });
    }
    return options;
}

WebcamTab::WebcamTab(AppSettings* settings, const PreferencesServices& services, QWidget* parent)
    : TabScroll(parent)
{
    setObjectName(QStringLiteral("WebcamTab"));
    AppSettings* s = settings;
    DeviceDiscoveryCache* devices = services.devices ? services.devices : &DeviceDiscoveryCache::shared();
    addContent(new PTitle(pageText("웹캠", "Webcam"),
        pageText(
            "화면 위에 카메라 영상을 작은 플로팅 윈도우로 표시합니다.", "Floating camera overlay above all windows.")));
    addContent(new WebcamCornerPreview([s] {
        return WebcamCornerPreview::Inputs { s->webcamPIPCorner(), s->webcamPIPShape() };
    }));
    addContent(new PBannerSlot(this, [] { return !PreferencesPermissions::hasCameraAccess(); }, [] {
        auto* banner = new PBanner(PBanner::Tone::warn, QStringLiteral("camera.fill"),
            pageText("이 컴퓨터에서 카메라를 찾지 못했습니다. 카메라를 연결하면 오버레이에 영상이 표시됩니다.",
                "No camera found on this computer. Connect a camera to show its picture in the overlay."),
            pageText("카메라 도움말 열기", "Open Camera Help"),
            [] { SystemSettingsLink::open(QString::fromLatin1(SystemSettingsLink::cameraAnchor)); });
        banner->setObjectName(QStringLiteral("CameraBanner"));
        return banner;
    }));

    auto* card = new PCard;
    card->addRow(new PRow(pageText("웹캠 오버레이 표시", "Show Webcam Overlay"),
        pageText("드래그로 이동하고, 우클릭으로 위치와 크기를 바꿀 수 있습니다.",
            "Drag to move. Right-click to change position and size."),
        false, new PToggle(PBinding<bool>::of(s, &AppSettings::webcamPIPEnabled, &AppSettings::setWebcamPIPEnabled))));
    auto* camera = new DeviceDropdown(
        PBinding<std::optional<QString>>::of(s, &AppSettings::webcamDeviceUID, &AppSettings::setWebcamDeviceUID),
        [devices] { return cameraOptions(*devices); }, 220);
    camera->setObjectName(QStringLiteral("CameraDropdown"));
    connect(devices, &DeviceDiscoveryCache::videoDevicesChanged, camera, &DeviceDropdown::rebuild);
    card->addRow(new PRow(pageText("카메라", "Camera"), QString(), false, camera));
    const QList<QPair<WebcamPIPWindow::Shape, QString>> shapes {
        { WebcamPIPWindow::Shape::circle, pageText("원형", "Circle") },
        { WebcamPIPWindow::Shape::rounded, pageText("둥근 사각형", "Rounded Rectangle") },
    };
    card->addRow(new PRow(pageText("모양", "Shape"), QString(), false,
        new PSegmented(POptionList::of(
            PBinding<WebcamPIPWindow::Shape>::of(s, &AppSettings::webcamPIPShape, &AppSettings::setWebcamPIPShape),
            shapes))));
    card->addRow(new PRow(pageText("모서리", "Corner"), QString(), true,
        new PCornerPicker(PBinding<WebcamPIPWindow::Corner>::of(
            s, &AppSettings::webcamPIPCorner, &AppSettings::setWebcamPIPCorner))));
    addContent(card);
}
