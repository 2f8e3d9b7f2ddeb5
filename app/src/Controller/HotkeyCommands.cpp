#include "Controller/HotkeyCommands.h"

#include "Capture/CaptureCommands.h"
#include "Controller/DrawingToolDisplay.h"
#include "Controller/EscapeHandler.h"
#include "Controller/ModeController.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/DrawingView.h"
#include "Drawing/DrawingWindow.h"
#include "Lecture/LectureDisplayController.h"
#include "Lecture/PresentationController.h"
#include "Recording/RecordingCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>

#include <QColor>

namespace {
using K = HotkeyCommand::Kind;

QString commandText(const char* korean, const char* english)
{
    return L::t(QString::fromUtf8(korean), QString::fromUtf8(english), QString());
}
} // namespace

QColor HotkeyCommands::toastAccent()
{
    return QColor::fromRgbF(0.19f, 0.55f, 1.0f, 1.0f);
}

HotkeyCommands::HotkeyCommands(AppSettings& settings, ModeController& modes, EscapeHandler& escape,
    DrawingToolDisplay& tools, CaptureCommands& captures, RecordingCommands& recording,
    PresentationController& presentation, LectureDisplayController& displays, DrawingChromeHost& drawingChrome,
    QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , modes_(modes)
    , escape_(escape)
    , tools_(tools)
    , captures_(captures)
    , recording_(recording)
    , presentation_(presentation)
    , displays_(displays)
    , drawingChrome_(drawingChrome)
{
}

void HotkeyCommands::toast(const QString& message)
{
    if (hooks.showToast)
        hooks.showToast(message);
    else
        TransientToast::show(message, toastAccent(), toastDuration);
}

void HotkeyCommands::pauseRecording()
{
    recording_.togglePauseRecording();
}

bool HotkeyCommands::canRun(const HotkeyCommand& command) const
{
    switch (command.kind()) {
    case K::registeredAction:
        return canRunRegistered(command.actionID());
    case K::captureScreenshotArea:
        return true;
    case K::captureScreenshotFull:
        return true;
    case K::captureScreenshotWindow:
        return true;
    case K::captureScrollArea:
        return true;
    case K::toggleRecording:
        return true;
    case K::pauseRecording:
        return true;
    default:
        return true;
    }
}

bool HotkeyCommands::canRunRegistered(const HotkeyActionID& id) const
{
    const QString& name = id.rawValue;
    if (name == QLatin1String("capture.full"))
        return true;
    if (name == QLatin1String("capture.area"))
        return true;
    if (name == QLatin1String("capture.scroll"))
        return true;
    if (name == QLatin1String("capture.window"))
        return true;
    if (name == QLatin1String("recording.toggle"))
        return true;
    if (name == QLatin1String("recording.pause"))
        return true;
    return true;
}

void HotkeyCommands::handleHotkey(const HotkeyCommand& command)
{
    const OverlayMode mode = settings_.mode();
    const bool drawOrPresentation = mode == OverlayMode::draw || mode == OverlayMode::presentation;
    switch (command.kind()) {
    case K::drawColor: {
        static const QList<QColor (*)()> swatches { &QuorlinPalette::swatchBlack, &QuorlinPalette::swatchRed,
            &QuorlinPalette::swatchBlue, &QuorlinPalette::swatchOrange, &QuorlinPalette::swatchGreen,
            &QuorlinPalette::swatchWhite };
        const int index = command.colorIndex();
        if (index >= 0 && index < swatches.size())
            settings_.setDrawColor(swatches.at(index)());
        return;
    }
    case K::drawTool:
        settings_.setDrawTool(command.tool());
        return;
    case K::registeredAction:
        handleRegisteredHotkey(command.actionID());
        return;
    case K::toggleSpotlight:
        if (!displays_.togglePresentationPointerEffect(PresentationPointerEffect::spotlight))
            modes_.toggleMode(OverlayMode::spotlight);
        return;
    case K::toggleZoom:
        if (!displays_.togglePresentationPointerEffect(PresentationPointerEffect::zoom))
            modes_.toggleMode(OverlayMode::zoom);
        return;
    case K::toggleDraw:
        tools_.toggleDrawFromShortcut();
        return;
    case K::toggleLectureHero:
        presentation_.toggleLectureHeroMode();
        return;
    case K::toggleLecturePresentation:
        presentation_.toggleLecturePresentationFromPanel();
        return;
    case K::toggleKeyClickBundle:
        modes_.toggleKeyClickBundle();
        return;
    case K::toggleCursorHalo:
        settings_.setCursorHaloEnabled(!settings_.cursorHaloEnabled());
        return;
    case K::clearDrawing:
        clearCurrentDrawingPageFromShortcut();
        return;
    case K::exitMode:
        escape_.exitCurrentModeFromEscape();
        return;
    case K::captureScreenshotArea:
        captures_.captureScreenshotArea();
        return;
    case K::captureScreenshotFull:
        captures_.captureScreenshotFull();
        return;
    case K::captureScreenshotWindow:
        captures_.captureScreenshotWindowFromPanel();
        return;
    case K::captureScrollArea:
        captures_.captureScrollArea();
        return;
    case K::toggleRecording:
        recording_.toggleRecording(false);
        return;
    case K::pauseRecording:
        pauseRecording();
        return;
    case K::drawUndo:
        if (mode == OverlayMode::presentation)
            DrawingCanvasNotifications::shared().postUndo();
        else if (DrawingWindow* window = modes_.controlDrawingWindow())
            window->drawingView()->undo();
        return;
    case K::drawRedo:
        if (mode == OverlayMode::presentation)
            DrawingCanvasNotifications::shared().postRedo();
        else if (DrawingWindow* window = modes_.controlDrawingWindow())
            window->drawingView()->redo();
        return;
    case K::toggleFill:
        settings_.setDrawFilled(!settings_.drawFilled());
        return;
    case K::toggleAutoFade:
        settings_.setDrawAutoFadeEnabled(!settings_.drawAutoFadeEnabled());
        if (settings_.drawAutoFadeEnabled()) {
            const QString seconds = QString::number(static_cast<long long>(settings_.drawAutoFadeDuration()));
            toast(L::t(QStringLiteral("자동 페이드 ON (") + seconds + QStringLiteral("초)"),
                QStringLiteral("Auto-fade ON (") + seconds + QStringLiteral("s)"), QString()));
        } else {
            toast(commandText("자동 페이드 OFF", "Auto-fade OFF"));
        }
        return;
    case K::resetNumberStamp: {
        const int start = settings_.drawNumberStampStartValue();
        settings_.setDrawNumberStampCounter(start);
        toast(L::t(QStringLiteral("번호 스탬프 리셋 → ") + QString::number(start),
            QStringLiteral("Number stamp reset → ") + QString::number(start), QString()));
        return;
    }
    case K::toggleShapeRecognition:
        settings_.setDrawShapeRecognitionEnabled(!settings_.drawShapeRecognitionEnabled());
        toast(settings_.drawShapeRecognitionEnabled() ? commandText("도형 인식 ON · 손그림 자동 변환 (Shift로 bypass)",
                  "Shape recognition ON · auto-convert (Shift to bypass)")
                                                      : commandText("도형 인식 OFF", "Shape recognition OFF"));
        return;
    case K::toggleLectureTheme:
        settings_.advanceLectureTheme(0.12);
        return;
    case K::toggleDrawingToolbarChrome:
        drawingChrome_.toggleDrawingToolbarChromeFromShortcut();
        return;
    case K::prevPage:
        presentation_.gotoPrevPage();
        return;
    case K::nextPage:
        presentation_.gotoNextPage();
        return;
    case K::togglePassthrough:
        if (!drawOrPresentation)
            return;
        settings_.setMousePassThroughEnabled(!settings_.mousePassThroughEnabled());
        toast(settings_.mousePassThroughEnabled()
                ? commandText("화면 조작 ON · 클릭이 데스크톱으로 통과", "Screen control ON · clicks pass through")
                : commandText("화면 조작 OFF · 도구로 복귀", "Screen control OFF · back to drawing"));
        return;
    case K::toggleWebcamPIP:
        if (mode == OverlayMode::presentation)
            settings_.setWebcamPIPEnabled(!settings_.webcamPIPEnabled());
        return;
    case K::togglePresentationTheme:
        if (mode == OverlayMode::presentation)
            settings_.setLectureChromeTheme(settings_.lectureChromeTheme() == LectureChromeTheme::light
                    ? LectureChromeTheme::dark
                    : LectureChromeTheme::light);
        return;
    case K::toggleToolMinimized:
        presentation_.toggleLectureToolsMinimized();
        return;
    case K::addSessionBookmark:
        addSessionBookmarkFromShortcut();
        return;
    }
}

void HotkeyCommands::handleRegisteredHotkey(const HotkeyActionID& id)
{
    const QString& name = id.rawValue;
    if (name == QLatin1String("capture.full"))
        captures_.captureScreenshotFull();
    else if (name == QLatin1String("capture.area"))
        captures_.captureScreenshotArea();
    else if (name == QLatin1String("capture.scroll"))
        captures_.captureScrollArea();
    else if (name == QLatin1String("capture.window"))
        captures_.captureScreenshotWindowFromPanel();
    else if (name == QLatin1String("recording.toggle"))
        recording_.toggleRecording(false);
    else if (name == QLatin1String("recording.pause"))
        pauseRecording();
}

void HotkeyCommands::clearCurrentDrawingPageFromShortcut()
{
    const OverlayMode mode = settings_.mode();
    if (mode != OverlayMode::draw && mode != OverlayMode::presentation)
        return;
    if (hooks.drawingShortcutsAllowedForCurrentMouse && !hooks.drawingShortcutsAllowedForCurrentMouse())
        return;
    if (mode == OverlayMode::presentation)
        DrawingCanvasNotifications::shared().postClearAll();
    else if (DrawingWindow* window = modes_.controlDrawingWindow())
        window->drawingView()->clearAll();
}

void HotkeyCommands::addSessionBookmarkFromShortcut()
{
    const OverlayMode mode = settings_.mode();
    if (mode != OverlayMode::draw && mode != OverlayMode::presentation)
        return;
    if (settings_.sessionRecorder()->isRecording()) {
        settings_.sessionRecorder()->logBookmark(QString(), SessionBookmarkCategory::note);
        toast(commandText("메모 북마크 추가", "Note bookmark added"));
        return;
    }
    toast(commandText("세션 녹화 중에만 북마크를 추가할 수 있습니다.", "Start session recording before adding bookmarks."));
}
