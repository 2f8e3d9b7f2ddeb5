#include "Preferences/Pages/DrawingTab.h"

#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PRow.h"
#include "Preferences/Kit/PSlider.h"
#include "Preferences/Kit/PStepper.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Kit/PToggle.h"
#include "Preferences/Kit/PreferenceValueText.h"
#include "Preferences/Pages/PageText.h"
#include "Preferences/Pages/RowAvailability.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Drawing/DrawAutoFadeShortcut.h>
#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Drawing/ShapeRecognition.h>

DrawingTab::DrawingTab(AppSettings* settings, QWidget* parent)
    : TabScroll(parent)
{
    setObjectName(QStringLiteral("DrawingTab"));
    AppSettings* s = settings;
    addContent(new PTitle(pageText("강의제작", "Lesson Production"),
        pageText("화면 위 주석, 텍스트, 번호 도구와 녹화용 강조 설정입니다.",
            "Defaults for screen annotations, text, number stamps, and recording-focused emphasis.")));

    auto* toolbar = new PCard(pageText("툴바 표시", "Toolbar Display"));
    toolbar->addRow(new PRow(pageText("비활성 시 반투명", "Fade toolbar when idle"),
        pageText("강의제작 툴바는 켜진 뒤 7초 동안 불투명하게 보이고, 이후 마우스가 올라와 있지 않으면 반투명해집니다.",
            "The lesson toolbar stays opaque for 7 seconds, then fades when the pointer is not over it."),
        true,
        new PToggle(PBinding<bool>::of(s, &AppSettings::drawingToolbarIdleTransparencyEnabled,
            &AppSettings::setDrawingToolbarIdleTransparencyEnabled))));
    addContent(toolbar);

    auto* fade = new PCard(pageText("자동 페이드", "Auto-fade"), pageText("(임시 주석)", "(ephemeral)"));
    fade->addRow(new PRow(pageText("도형을 일정 시간 후 자동 제거", "Vanish shapes after a delay"),
        pageText("라이브 강의에서 잠깐 강조만 하고 싶을 때. ", "로도 토글.",
            "Useful for brief emphasis. Also toggled via ", ".", DrawAutoFadeShortcut::toggleShortcutKeyLabel),
        false,
        new PToggle(PBinding<bool>::of(s, &AppSettings::drawAutoFadeEnabled, &AppSettings::setDrawAutoFadeEnabled))));
    auto* duration = new PRow(pageText("지속시간", "Duration"), QString(), true,
        new PSlider(
            PBinding<double>::of(s, &AppSettings::drawAutoFadeDuration, &AppSettings::setDrawAutoFadeDuration), fadeMin,
            fadeMax, 1, [](double value) { return PreferenceValueText::whole(value, QStringLiteral("s")); }, 180));
    duration->setObjectName(QStringLiteral("AutoFadeDurationRow"));
    new RowAvailability(
        duration, [s] { return s->drawAutoFadeEnabled(); }, 1.0);
    fade->addRow(duration);
    addContent(fade);

    auto* shapes = new PCard(pageText("자동 도형 인식", "Shape Recognition"));
    shapes->addRow(new PRow(pageText("손그림을 정형 도형으로 자동 변환", "Convert hand-drawn strokes to clean shapes"),
        pageText("Shift를 누른 채 그리면 raw 유지. ", "로도 토글.", "Hold Shift to keep raw strokes. Also ", ".",
            ShapeRecognition::toggleShortcutKeyLabel),
        true,
        new PToggle(PBinding<bool>::of(
            s, &AppSettings::drawShapeRecognitionEnabled, &AppSettings::setDrawShapeRecognitionEnabled))));
    addContent(shapes);

    auto* text = new PCard(pageText("텍스트 도구", "Text Tool"));
    text->addRow(new PRow(pageText("폰트 크기", "Font Size"), QString(), true,
        new PSliderCG(
            PBinding<double>::of(s, &AppSettings::drawFontSize, &AppSettings::setDrawFontSize), fontMin, fontMax, 1,
            [](double value) { return PreferenceValueText::whole(value, QStringLiteral("pt")); }, 180)));
    addContent(text);

    auto* stamp = new PCard(pageText("번호 스탬프", "Number Stamp"));
    stamp->addRow(new PRow(pageText("시작 번호", "Start Number"),
        pageText("", " 또는 툴바 리셋 버튼으로 카운터를 이 값으로 되돌립니다.", "",
            " or the toolbar reset button resets the counter to this value.",
            DrawingToolShortcuts::numberStampResetShortcutKeyLabel),
        true,
        new PStepper(PBinding<qint64> { [s] { return qint64(s->drawNumberStampStartValue()); },
                         [s](const qint64& value) { s->setDrawNumberStampStartValue(int(value)); } },
            stampMin, stampMax)));
    addContent(stamp);
}
