#include "Preferences/Pages/ShortcutsTab.h"

#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PKeyRow.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Pages/PageText.h"
#include "Preferences/Pages/ShortcutConflictNote.h"

#include <QuorlinCore/Drawing/BlackboardPageNavigationShortcut.h>
#include <QuorlinCore/Drawing/DrawAutoFadeShortcut.h>
#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Drawing/ShapeRecognition.h>
#include <QuorlinCore/Hotkeys/CaptureShortcut.h>
#include <QuorlinCore/Hotkeys/ExitModeShortcut.h>
#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Hotkeys/RecordingPauseShortcut.h>
#include <QuorlinCore/Hotkeys/RecordingToggleShortcut.h>
#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Overlay/DrawingCanvasActionShortcut.h>

#include <optional>

namespace {

QStringList keys(std::initializer_list<const char*> captions)
{
    QStringList list;
    for (const char* caption : captions)
        list.append(QString::fromUtf8(caption));
    return list;
}

} // namespace

ShortcutsTab::ShortcutsTab(QuorlinEdition edition, HotkeyManager* hotkeys, QWidget* parent)
    : TabScroll(parent)
{
    setObjectName(QStringLiteral("ShortcutsTab"));
    addContent(new PTitle(pageText("단축키", "Shortcuts"),
        pageText("현재 에디션에서 사용할 수 있는 단축키를 한 눈에 확인할 수 있습니다.",
            "Quick reference for shortcuts available in this edition.")));

    const auto add = [this, hotkeys](PCard* card, const QString& label, const QStringList& captions,
                         std::optional<HotkeyKeyCombo> combo = std::nullopt, const QString& hint = QString(),
                         bool isLast = false) {
        auto* row = new PKeyRow(label, captions, hint, isLast);
        if (combo)
            row->addNote(new ShortcutConflictNote(hotkeys, *combo));
        card->addRow(row);
        rows_.append(row);
    };
    const bool liveOverlay = supports(edition, QuorlinFeatureFamily::liveOverlay);
    const bool lecture = supports(edition, QuorlinFeatureFamily::lecture);
    const bool capture = supports(edition, QuorlinFeatureFamily::capture);
    const bool recording = supports(edition, QuorlinFeatureFamily::recording);

    if (liveOverlay || lecture) {
        auto* card = new PCard(pageText("기본 도구", "Basic Tools"));
        const auto mode = [&](const QString& label, GlobalModeShortcut shortcut) {
            add(card, label, keyLabels(shortcut), keyCombo(shortcut));
        };
        if (liveOverlay) {
            mode(pageText("스포트라이트 모드 토글", "Toggle Spotlight"), GlobalModeShortcut::spotlight);
            mode(pageText("돋보기 모드 토글", "Toggle Zoom"), GlobalModeShortcut::zoom);
            mode(pageText("키 / 클릭 표시 묶음 토글", "Toggle Key / Click Bundle"), GlobalModeShortcut::keyClickBundle);
            mode(pageText("커서 헤일로 토글", "Toggle Cursor Halo"), GlobalModeShortcut::cursorHalo);
        }
        if (lecture) {
            mode(pageText("강의제작 모드 토글", "Toggle Lesson Production"), GlobalModeShortcut::draw);
            mode(pageText("강의제작 시작 / 종료", "Start / Stop Lesson Production"), GlobalModeShortcut::lectureHero);
            add(card, pageText("강의 주석 지우기", "Clear Lesson Annotations"),
                DrawingCanvasActionShortcut::clearAllKeyLabels(),
                HotkeyKeyCombo(
                    DrawingCanvasActionShortcut::clearAllKeyCode, DrawingCanvasActionShortcut::clearAllModifiers));
        }
        addContent(card);
    }

    if (capture || recording) {
        auto* card = new PCard(pageText("캡쳐 · 녹화", "Capture · Recording"));
        if (capture) {
            const auto shot = [&](const QString& label, CaptureShortcut shortcut) {
                add(card, label, keyLabels(shortcut), keyCombo(shortcut));
            };
            shot(pageText("스크린샷 (전체)", "Screenshot (Full Screen)"), CaptureShortcut::fullScreen);
            shot(pageText("스크린샷 (영역)", "Screenshot (Area)"), CaptureShortcut::region);
            shot(pageText("스크린샷 (윈도우)", "Screenshot (Window)"), CaptureShortcut::window);
            shot(pageText("스크롤 캡쳐", "Scroll Capture"), CaptureShortcut::scroll);
        }
        if (recording) {
            add(card, pageText("화면 녹화 시작 / 중지", "Start / Stop Recording"), RecordingToggleShortcut::keyLabels(),
                HotkeyKeyCombo(RecordingToggleShortcut::keyCode, RecordingToggleShortcut::modifiers));
            add(card, pageText("녹화 일시정지 / 재개", "Pause / Resume Recording"), RecordingPauseShortcut::keyLabels(),
                HotkeyKeyCombo(RecordingPauseShortcut::keyCode, RecordingPauseShortcut::modifiers));
        }
        addContent(card);
    }

    if (lecture) {
        auto* card
            = new PCard(pageText("강의제작 모드", "Lesson Production"), pageText("(모드 활성 시)", "(when active)"));
        add(card, pageText("색상 1–6", "Colors 1–6"), keys({ "1", "2", "3", "4", "5", "6" }));
        add(card, pageText("선택 / 펜 / 형광펜 / 직선 / 화살표", "Select / Pen / Highlighter / Line / Arrow"),
            keys({ "V", "P", "G", "L", "A" }));
        add(card, pageText("사각형 / 원 / 다각형", "Rectangle / Ellipse / Polygon"), keys({ "R", "O", "Y" }));
        add(card,
            pageText("마름모 / 텍스트 / 번호 스탬프 / 강조 박스 / 지우개",
                "Diamond / Text / Number Stamp / Spotlight Box / Eraser"),
            keys({ "D", "T", "N", "S", "E" }));
        add(card, pageText("레거시 형광펜 / 지우개", "Legacy Highlighter / Eraser"), keys({ "H", "/", "X" }),
            std::nullopt, pageText("기존 단축키도 계속 동작합니다.", "Existing shortcuts continue to work."));
        add(card, pageText("배경 테마 순환", "Cycle backdrop theme"),
            { QString::fromLatin1(lectureThemeCycleShortcutKeyLabel) });
        add(card, pageText("도형 채움 토글", "Toggle fill"), keys({ "F" }));
        add(card, pageText("자동 페이드 토글", "Toggle auto-fade"), DrawAutoFadeShortcut::toggleShortcutKeyTokens);
        add(card, pageText("자동 도형 인식 토글", "Toggle shape recognition"),
            ShapeRecognition::toggleShortcutKeyTokens);
        add(card, pageText("번호 스탬프 카운터 리셋", "Reset number stamp counter"),
            DrawingToolShortcuts::numberStampResetShortcutKeyLabel.split(QLatin1Char('+')));
        add(card, pageText("툴바 크롬 접기 / 펼치기", "Collapse / expand toolbar chrome"), keys({ "-" }));
        add(card, pageText("이전 / 다음 페이지", "Previous / Next Page"), BlackboardPageNavigationShortcut::keyLabels);
        add(card, pageText("실행 취소 / 다시 실행", "Undo / Redo"), DrawingCanvasActionShortcut::undoRedoKeyLabels());
        addContent(card);
    }

    auto* common = new PCard(pageText("공통", "Common"));
    add(common, pageText("현재 모드 종료", "Exit Current Mode"), ExitModeShortcut::keyLabels(), std::nullopt, QString(),
        true);
    addContent(common);
}
