#include "Preferences/Pages/ZoomTab.h"

#include "Preferences/Kit/PBanner.h"
#include "Preferences/Kit/PBannerSlot.h"
#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PRow.h"
#include "Preferences/Kit/PSlider.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Kit/PreferenceValueText.h"
#include "Preferences/Pages/PageText.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Permissions/PreferencesPermissions.h>
#include <QuorlinCore/SystemSettings/SystemSettingsLink.h>

ZoomTab::ZoomTab(AppSettings* settings, QWidget* parent)
    : TabScroll(parent)
{
    setObjectName(QStringLiteral("ZoomTab"));
    AppSettings* s = settings;
    addContent(new PTitle(pageText("돋보기", "Zoom"),
        pageText(
            "작은 글씨·디테일을 확대해서 보여줄 때 사용합니다.", "Magnify small text and details for your audience.")));
    addContent(new PBannerSlot(this, [] { return !PreferencesPermissions::hasScreenRecordingAccess(); }, [] {
        auto* banner = new PBanner(PBanner::Tone::warn, QStringLiteral("exclamationmark.triangle"),
            pageText("이 화면에서는 화면을 읽을 수 없어 돋보기가 확대할 내용을 보지 못합니다. X11 세션에서 Quorlin을 "
                     "실행해 주세요.",
                "The screen cannot be read on this display, so the magnifier has nothing to enlarge. Run Quorlin in "
                "an X11 session."),
            pageText("도움말 열기", "Open Help"),
            [] { SystemSettingsLink::open(QString::fromLatin1(SystemSettingsLink::screenCaptureAnchor)); });
        banner->setObjectName(QStringLiteral("ZoomScreenCaptureBanner"));
        return banner;
    }));
    auto* card = new PCard;
    card->addRow(new PRow(pageText("확대율", "Zoom Factor"), QString(), false,
        new PSliderCG(PBinding<double>::of(s, &AppSettings::zoomFactor, &AppSettings::setZoomFactor), factorMin,
            factorMax, 0.1, &PreferenceValueText::factor, 180)));
    card->addRow(new PRow(pageText("반경", "Radius"), QString(), true,
        new PSliderCG(
            PBinding<double>::of(s, &AppSettings::zoomRadius, &AppSettings::setZoomRadius), radiusMin, radiusMax, 1,
            [](double value) { return PreferenceValueText::whole(value, QStringLiteral("px")); }, 180)));
    addContent(card);
}
