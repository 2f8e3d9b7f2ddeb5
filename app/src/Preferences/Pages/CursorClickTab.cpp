#include "Preferences/Pages/CursorClickTab.h"

#include "Preferences/DisplayLabels.h"
#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PColorDots.h"
#include "Preferences/Kit/PDropdown.h"
#include "Preferences/Kit/PRow.h"
#include "Preferences/Kit/PSlider.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Kit/PreferenceValueText.h"
#include "Preferences/Pages/PageText.h"
#include "Preferences/Previews/HaloClickPreview.h"
#include "Settings/AppSettings.h"

CursorClickTab::CursorClickTab(AppSettings* settings, QWidget* parent)
    : TabScroll(parent)
{
    setObjectName(QStringLiteral("CursorClickTab"));
    AppSettings* s = settings;
    addContent(new PTitle(pageText("커서 / 클릭", "Cursor / Click"),
        pageText("커서 주변의 헤일로와 클릭 효과를 설정합니다.", "Configure the cursor halo and click effects.")));
    addContent(new HaloClickPreview([s] {
        return HaloClickPreview::Inputs { s->haloColor(), s->haloRadius(), s->haloOpacity(), s->leftClickColor() };
    }));

    auto* halo = new PCard(pageText("커서 헤일로", "Cursor Halo"));
    halo->addRow(new PRow(pageText("크기", "Size"), QString(), false,
        new PSliderCG(
            PBinding<double>::of(s, &AppSettings::haloRadius, &AppSettings::setHaloRadius), haloRadiusMin,
            haloRadiusMax, 1, [](double value) { return PreferenceValueText::whole(value); }, 180)));
    halo->addRow(new PRow(pageText("불투명도", "Opacity"), QString(), false,
        new PSliderCG(PBinding<double>::of(s, &AppSettings::haloOpacity, &AppSettings::setHaloOpacity), haloOpacityMin,
            haloOpacityMax, 0.01, &PreferenceValueText::percent, 180)));
    halo->addRow(new PRow(pageText("색상", "Color"), QString(), true,
        new PColorDots(PBinding<QColor>::of(s, &AppSettings::haloColor, &AppSettings::setHaloColor), cursorPalette())));
    addContent(halo);

    auto* click = new PCard(pageText("클릭 효과", "Click Effects"));
    const QList<QPair<ClickEffectStyle, QString>> styles {
        { ClickEffectStyle::ring, pageText("링", "Ring") },
        { ClickEffectStyle::pobblePaw, pageText("포블 발바닥", "Pobble Paw") },
    };
    click->addRow(new PRow(pageText("스타일", "Style"), QString(), false,
        new PDropdown(POptionList::of(
            PBinding<ClickEffectStyle>::of(s, &AppSettings::clickEffectStyle, &AppSettings::setClickEffectStyle),
            styles))));
    click->addRow(new PRow(pageText("왼쪽 클릭", "Left Click"), QString(), false,
        new PColorDots(
            PBinding<QColor>::of(s, &AppSettings::leftClickColor, &AppSettings::setLeftClickColor), cursorPalette())));
    click->addRow(new PRow(pageText("오른쪽 클릭", "Right Click"), QString(), false,
        new PColorDots(PBinding<QColor>::of(s, &AppSettings::rightClickColor, &AppSettings::setRightClickColor),
            cursorPalette())));
    click->addRow(new PRow(pageText("지속 시간", "Duration"),
        pageText("녹화 시청자가 클릭을 놓치지 않도록 0.8~1.2초를 권장.",
            "For recordings, 0.8–1.2s helps viewers catch each click."),
        true,
        new PSliderCG(PBinding<double>::of(s, &AppSettings::clickEffectDuration, &AppSettings::setClickEffectDuration),
            durationMin, durationMax, 0.1, &PreferenceValueText::seconds, 180)));
    addContent(click);
}
