#include "Preferences/Pages/SpotlightTab.h"

#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PRow.h"
#include "Preferences/Kit/PSlider.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Kit/PreferenceValueText.h"
#include "Preferences/Pages/PageText.h"
#include "Preferences/Previews/SpotlightPreview.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>

QString SpotlightTab::radiusText(double radius)
{
    return PreferenceValueText::whole(radius, QStringLiteral("px"));
}

QString SpotlightTab::dimText(double opacity)
{
    return PreferenceValueText::percent(opacity);
}

QString SpotlightTab::dimHint()
{
    return pageText(
        "", " 로 빠르게 토글할 수 있습니다.", "Toggle quickly with ", ".", keyLabel(GlobalModeShortcut::spotlight));
}

SpotlightTab::SpotlightTab(AppSettings* settings, QWidget* parent)
    : TabScroll(parent)
{
    setObjectName(QStringLiteral("SpotlightTab"));
    AppSettings* s = settings;
    addContent(new PTitle(pageText("스포트라이트", "Spotlight"),
        pageText("주변을 어둡게 하고 커서 주변만 밝혀 집중도를 높입니다.",
            "Darken everything but the area around the cursor.")));
    addContent(new SpotlightPreview([s] {
        return SpotlightPreview::Inputs { s->spotlightRadius(), s->dimOpacity() };
    }));

    auto* card = new PCard;
    auto* radius
        = new PSliderCG(PBinding<double>::of(s, &AppSettings::spotlightRadius, &AppSettings::setSpotlightRadius),
            radiusMin, radiusMax, 1, &SpotlightTab::radiusText, 180);
    radius->setObjectName(QStringLiteral("SpotlightRadiusSlider"));
    card->addRow(new PRow(pageText("반경", "Radius"), QString(), false, radius));
    auto* dim = new PSliderCG(PBinding<double>::of(s, &AppSettings::dimOpacity, &AppSettings::setDimOpacity), dimMin,
        dimMax, 0.01, &SpotlightTab::dimText, 180);
    dim->setObjectName(QStringLiteral("SpotlightDimSlider"));
    card->addRow(new PRow(pageText("주변 어두움", "Surrounding Dim"), dimHint(), true, dim));
    addContent(card);
}
