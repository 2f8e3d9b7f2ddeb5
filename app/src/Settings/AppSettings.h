#pragma once

#include <QuorlinApp/Settings/AnnotationSettings.h>
#include <QuorlinApp/Settings/AutoZoomSettings.h>
#include <QuorlinApp/Settings/CaptureSettings.h>
#include <QuorlinApp/Settings/DrawingSettings.h>
#include <QuorlinApp/Settings/LectureSettings.h>
#include <QuorlinApp/Settings/LiveOverlaySettings.h>
#include <QuorlinApp/Settings/RecordingSettings.h>
#include <QuorlinApp/Settings/ScrollCaptureSettings.h>
#include <QuorlinApp/Settings/SessionSettings.h>
#include <QuorlinApp/Settings/SettingsEnvironment.h>
#include <QuorlinApp/Settings/WebcamSettings.h>

#include <QuorlinCaptureKit/Annotation/AnnotationEditorSettingsProviding.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotNamingMode.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotPostAction.h>
#include <QuorlinCaptureKit/ScrollCapture/ScrollCaptureSettingsProviding.h>
#include <QuorlinCore/Drawing/AnnotationTool.h>
#include <QuorlinCore/Drawing/DrawFillStyle.h>
#include <QuorlinCore/Drawing/DrawLineStyle.h>
#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Fonts/DrawFontPanelSettingsProviding.h>
#include <QuorlinCore/Lecture/LectureChromeTheme.h>
#include <QuorlinCore/Lecture/LectureDisplayRole.h>
#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Lecture/LectureToolbarPosition.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Magnifier/ZoomSettingsProviding.h>
#include <QuorlinCore/Overlay/ClickEffectStyle.h>
#include <QuorlinCore/Overlay/KeyDisplayPosition.h>
#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinCore/Overlay/OverlaySettingsProviding.h>
#include <QuorlinCore/Overlay/PresentationPointerEffect.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropSettingsProviding.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeTraySettingsProviding.h>
#include <QuorlinLectureKit/Chrome/PresentationMouseModeHitTestingProviding.h>
#include <QuorlinLectureKit/LiveShare/LiveShareSettingsProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionRecorderSettingsProviding.h>
#include <QuorlinLectureKit/Slides/LetterboxStyle.h>
#include <QuorlinLectureKit/Slides/NormalizedSlideSpaceSettingsProviding.h>
#include <QuorlinLectureKit/Standby/PresentationStandbyTemplate.h>
#include <QuorlinLectureKit/Thumbnails/SlideThumbnailRenderSettingsProviding.h>
#include <QuorlinLectureKit/Thumbnails/ThumbnailOverlaySettingsProviding.h>
#include <QuorlinRecordingKit/HUD/RecordingHUDStateProviding.h>
#include <QuorlinRecordingKit/Presets/RecordingFrameRate.h>
#include <QuorlinRecordingKit/Presets/RecordingResolutionCap.h>
#include <QuorlinRecordingKit/Presets/VoiceRecordingQuality.h>
#include <QuorlinRecordingKit/Trim/RecordingTrimSettingsProviding.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPSettingsProviding.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class BlackboardPagesStore;
class SessionMemoStore;
class SessionRecorder;
class SlideDeckLoader;

// The one settings-and-live-state object of the application, created once at launch and handed
// to every window and view that reads settings or live state; the packages reach it only through
// the settings-provider interfaces it implements. Main thread only.
//
// It holds live state that is never stored (overlay mode, recording flags, lecture theme and
// page, interface language), offers every property of its ten settings groups under the same
// name (an assignment is written to the user defaults at once), and owns the slide-deck loader,
// the page memos, the blackboard pages and the session recorder.
//
// objectWillChange() fires before any of its own properties changes and before every change of
// a settings group, the slide-deck loader or the memo store; each property also has its own
// change signal, sent after the change. Every assignment announces and publishes, also when the
// value is the one already held.
class AppSettings : public QObject,
                    public OverlaySettingsProviding,
                    public ZoomSettingsProviding,
                    public DrawFontPanelSettingsProviding,
                    public ScrollCaptureSettingsProviding,
                    public AnnotationEditorSettingsProviding,
                    public RecordingHUDStateProviding,
                    public WebcamPIPSettingsProviding,
                    public RecordingTrimSettingsProviding,
                    public LectureBackdropSettingsProviding,
                    public LiveShareSettingsProviding,
                    public NormalizedSlideSpaceSettingsProviding,
                    public PresentationChromeTraySettingsProviding,
                    public PresentationMouseModeHitTestingProviding,
                    public SlideThumbnailRenderSettingsProviding,
                    public ThumbnailOverlaySettingsProviding,
                    public SessionRecorderSettingsProviding,
                    public SessionReplayStorageProviding {
    Q_OBJECT
    // Every property is also reachable by name (property() / setProperty(), which go through the
    // same setters), for the preferences' two-way bindings.
    Q_PROPERTY(OverlayMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool drawPolygonInProgress READ drawPolygonInProgress WRITE setDrawPolygonInProgress NOTIFY
            drawPolygonInProgressChanged)
    Q_PROPERTY(int drawNumberStampCounter READ drawNumberStampCounter WRITE setDrawNumberStampCounter NOTIFY
            drawNumberStampCounterChanged)
    Q_PROPERTY(bool drawTextEditingActive READ drawTextEditingActive WRITE setDrawTextEditingActive NOTIFY
            drawTextEditingActiveChanged)
    Q_PROPERTY(AppLanguage language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool isRecording READ isRecording WRITE setIsRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(std::optional<QDateTime> recordingStartDate READ recordingStartDate WRITE setRecordingStartDate NOTIFY
            recordingStartDateChanged)
    Q_PROPERTY(bool isRecordingPaused READ isRecordingPaused WRITE setIsRecordingPaused NOTIFY isRecordingPausedChanged)
    Q_PROPERTY(bool isVoiceRecording READ isVoiceRecording WRITE setIsVoiceRecording NOTIFY isVoiceRecordingChanged)
    Q_PROPERTY(bool isVoiceRecordingPaused READ isVoiceRecordingPaused WRITE setIsVoiceRecordingPaused NOTIFY
            isVoiceRecordingPausedChanged)
    Q_PROPERTY(std::optional<QDateTime> voiceRecordingStartDate READ voiceRecordingStartDate WRITE
            setVoiceRecordingStartDate NOTIFY voiceRecordingStartDateChanged)
    Q_PROPERTY(LectureTheme lectureTheme READ lectureTheme WRITE setLectureTheme NOTIFY lectureThemeChanged)
    Q_PROPERTY(bool lectureToolsMinimized READ lectureToolsMinimized WRITE setLectureToolsMinimized NOTIFY
            lectureToolsMinimizedChanged)
    Q_PROPERTY(bool lecturePresentationActive READ lecturePresentationActive WRITE setLecturePresentationActive NOTIFY
            lecturePresentationActiveChanged)
    Q_PROPERTY(bool mousePassThroughEnabled READ mousePassThroughEnabled WRITE setMousePassThroughEnabled NOTIFY
            mousePassThroughEnabledChanged)
    Q_PROPERTY(PresentationPointerEffect presentationPointerEffect READ presentationPointerEffect WRITE
            setPresentationPointerEffect NOTIFY presentationPointerEffectChanged)
    Q_PROPERTY(
        int blackboardPageCount READ blackboardPageCount WRITE setBlackboardPageCount NOTIFY blackboardPageCountChanged)
    Q_PROPERTY(
        int blackboardPageIndex READ blackboardPageIndex WRITE setBlackboardPageIndex NOTIFY blackboardPageIndexChanged)
    Q_PROPERTY(bool blackboardOverlayOpen READ blackboardOverlayOpen WRITE setBlackboardOverlayOpen NOTIFY
            blackboardOverlayOpenChanged)

    Q_PROPERTY(bool autoZoomEnabled READ autoZoomEnabled WRITE setAutoZoomEnabled NOTIFY autoZoomEnabledChanged)
    Q_PROPERTY(double autoZoomFactor READ autoZoomFactor WRITE setAutoZoomFactor NOTIFY autoZoomFactorChanged)
    Q_PROPERTY(double autoZoomHoldSeconds READ autoZoomHoldSeconds WRITE setAutoZoomHoldSeconds NOTIFY
            autoZoomHoldSecondsChanged)
    Q_PROPERTY(double autoZoomTransitionSeconds READ autoZoomTransitionSeconds WRITE setAutoZoomTransitionSeconds NOTIFY
            autoZoomTransitionSecondsChanged)
    Q_PROPERTY(quint32 screenshotDisplayID READ screenshotDisplayID WRITE setScreenshotDisplayID NOTIFY
            screenshotDisplayIDChanged)
    Q_PROPERTY(ScreenshotPostAction screenshotPostAction READ screenshotPostAction WRITE setScreenshotPostAction NOTIFY
            screenshotPostActionChanged)
    Q_PROPERTY(ScreenshotNamingMode screenshotNaming READ screenshotNaming WRITE setScreenshotNaming NOTIFY
            screenshotNamingChanged)
    Q_PROPERTY(double scrollCaptureInterval READ scrollCaptureInterval WRITE setScrollCaptureInterval NOTIFY
            scrollCaptureIntervalChanged)
    Q_PROPERTY(double scrollCaptureOverlap READ scrollCaptureOverlap WRITE setScrollCaptureOverlap NOTIFY
            scrollCaptureOverlapChanged)
    Q_PROPERTY(bool scrollCaptureAutoScroll READ scrollCaptureAutoScroll WRITE setScrollCaptureAutoScroll NOTIFY
            scrollCaptureAutoScrollChanged)
    Q_PROPERTY(int scrollCaptureAutoStep READ scrollCaptureAutoStep WRITE setScrollCaptureAutoStep NOTIFY
            scrollCaptureAutoStepChanged)
    Q_PROPERTY(int scrollCaptureMaxFrames READ scrollCaptureMaxFrames WRITE setScrollCaptureMaxFrames NOTIFY
            scrollCaptureMaxFramesChanged)
    Q_PROPERTY(bool webcamPIPEnabled READ webcamPIPEnabled WRITE setWebcamPIPEnabled NOTIFY webcamPIPEnabledChanged)
    Q_PROPERTY(std::optional<QString> webcamDeviceUID READ webcamDeviceUID WRITE setWebcamDeviceUID NOTIFY
            webcamDeviceUIDChanged)
    Q_PROPERTY(WebcamPIPWindow::Corner webcamPIPCorner READ webcamPIPCorner WRITE setWebcamPIPCorner NOTIFY
            webcamPIPCornerChanged)
    Q_PROPERTY(
        WebcamPIPWindow::Shape webcamPIPShape READ webcamPIPShape WRITE setWebcamPIPShape NOTIFY webcamPIPShapeChanged)
    Q_PROPERTY(AnnotationTool annotationTool READ annotationTool WRITE setAnnotationTool NOTIFY annotationToolChanged)
    Q_PROPERTY(QColor annotationColor READ annotationColor WRITE setAnnotationColor NOTIFY annotationColorChanged)
    Q_PROPERTY(double annotationLineWidth READ annotationLineWidth WRITE setAnnotationLineWidth NOTIFY
            annotationLineWidthChanged)
    Q_PROPERTY(
        double annotationFontSize READ annotationFontSize WRITE setAnnotationFontSize NOTIFY annotationFontSizeChanged)
    Q_PROPERTY(double annotationBlurRadius READ annotationBlurRadius WRITE setAnnotationBlurRadius NOTIFY
            annotationBlurRadiusChanged)
    Q_PROPERTY(bool autoRecordSession READ autoRecordSession WRITE setAutoRecordSession NOTIFY autoRecordSessionChanged)
    Q_PROPERTY(
        QString sessionStoragePath READ sessionStoragePath WRITE setSessionStoragePath NOTIFY sessionStoragePathChanged)
    Q_PROPERTY(bool cursorHaloEnabled READ cursorHaloEnabled WRITE setCursorHaloEnabled NOTIFY cursorHaloEnabledChanged)
    Q_PROPERTY(bool laserPointerEnabled READ laserPointerEnabled WRITE setLaserPointerEnabled NOTIFY
            laserPointerEnabledChanged)
    Q_PROPERTY(bool clickEffectsEnabled READ clickEffectsEnabled WRITE setClickEffectsEnabled NOTIFY
            clickEffectsEnabledChanged)
    Q_PROPERTY(bool keyDisplayEnabled READ keyDisplayEnabled WRITE setKeyDisplayEnabled NOTIFY keyDisplayEnabledChanged)
    Q_PROPERTY(double spotlightRadius READ spotlightRadius WRITE setSpotlightRadius NOTIFY spotlightRadiusChanged)
    Q_PROPERTY(double dimOpacity READ dimOpacity WRITE setDimOpacity NOTIFY dimOpacityChanged)
    Q_PROPERTY(QColor haloColor READ haloColor WRITE setHaloColor NOTIFY haloColorChanged)
    Q_PROPERTY(double haloRadius READ haloRadius WRITE setHaloRadius NOTIFY haloRadiusChanged)
    Q_PROPERTY(double haloOpacity READ haloOpacity WRITE setHaloOpacity NOTIFY haloOpacityChanged)
    Q_PROPERTY(QColor leftClickColor READ leftClickColor WRITE setLeftClickColor NOTIFY leftClickColorChanged)
    Q_PROPERTY(QColor rightClickColor READ rightClickColor WRITE setRightClickColor NOTIFY rightClickColorChanged)
    Q_PROPERTY(ClickEffectStyle clickEffectStyle READ clickEffectStyle WRITE setClickEffectStyle NOTIFY
            clickEffectStyleChanged)
    Q_PROPERTY(double clickEffectDuration READ clickEffectDuration WRITE setClickEffectDuration NOTIFY
            clickEffectDurationChanged)
    Q_PROPERTY(bool keyDisplayOnlyModifiers READ keyDisplayOnlyModifiers WRITE setKeyDisplayOnlyModifiers NOTIFY
            keyDisplayOnlyModifiersChanged)
    Q_PROPERTY(KeyDisplayPosition keyDisplayPosition READ keyDisplayPosition WRITE setKeyDisplayPosition NOTIFY
            keyDisplayPositionChanged)
    Q_PROPERTY(double zoomFactor READ zoomFactor WRITE setZoomFactor NOTIFY zoomFactorChanged)
    Q_PROPERTY(double zoomRadius READ zoomRadius WRITE setZoomRadius NOTIFY zoomRadiusChanged)
    Q_PROPERTY(DrawingTool drawTool READ drawTool WRITE setDrawTool NOTIFY drawToolChanged)
    Q_PROPERTY(QColor drawColor READ drawColor WRITE setDrawColor NOTIFY drawColorChanged)
    Q_PROPERTY(QColor drawBackgroundColor READ drawBackgroundColor WRITE setDrawBackgroundColor NOTIFY
            drawBackgroundColorChanged)
    Q_PROPERTY(double drawLineWidth READ drawLineWidth WRITE setDrawLineWidth NOTIFY drawLineWidthChanged)
    Q_PROPERTY(bool drawFilled READ drawFilled WRITE setDrawFilled NOTIFY drawFilledChanged)
    Q_PROPERTY(DrawFillStyle drawFillStyle READ drawFillStyle WRITE setDrawFillStyle NOTIFY drawFillStyleChanged)
    Q_PROPERTY(bool drawingToolbarIdleTransparencyEnabled READ drawingToolbarIdleTransparencyEnabled WRITE
            setDrawingToolbarIdleTransparencyEnabled NOTIFY drawingToolbarIdleTransparencyEnabledChanged)
    Q_PROPERTY(bool drawAutoFadeEnabled READ drawAutoFadeEnabled WRITE setDrawAutoFadeEnabled NOTIFY
            drawAutoFadeEnabledChanged)
    Q_PROPERTY(double drawAutoFadeDuration READ drawAutoFadeDuration WRITE setDrawAutoFadeDuration NOTIFY
            drawAutoFadeDurationChanged)
    Q_PROPERTY(int drawNumberStampStartValue READ drawNumberStampStartValue WRITE setDrawNumberStampStartValue NOTIFY
            drawNumberStampStartValueChanged)
    Q_PROPERTY(double drawFontSize READ drawFontSize WRITE setDrawFontSize NOTIFY drawFontSizeChanged)
    Q_PROPERTY(QString drawFontName READ drawFontName WRITE setDrawFontName NOTIFY drawFontNameChanged)
    Q_PROPERTY(bool drawShapeRecognitionEnabled READ drawShapeRecognitionEnabled WRITE setDrawShapeRecognitionEnabled
            NOTIFY drawShapeRecognitionEnabledChanged)
    Q_PROPERTY(DrawLineStyle drawLineStyle READ drawLineStyle WRITE setDrawLineStyle NOTIFY drawLineStyleChanged)
    Q_PROPERTY(DrawLineStyle presentationLineStyle READ presentationLineStyle WRITE setPresentationLineStyle NOTIFY
            presentationLineStyleChanged)
    Q_PROPERTY(bool drawCornerRound READ drawCornerRound WRITE setDrawCornerRound NOTIFY drawCornerRoundChanged)
    Q_PROPERTY(double drawOpacity READ drawOpacity WRITE setDrawOpacity NOTIFY drawOpacityChanged)
    Q_PROPERTY(
        quint32 recordingDisplayID READ recordingDisplayID WRITE setRecordingDisplayID NOTIFY recordingDisplayIDChanged)
    Q_PROPERTY(std::optional<QString> recordingAudioDeviceUID READ recordingAudioDeviceUID WRITE
            setRecordingAudioDeviceUID NOTIFY recordingAudioDeviceUIDChanged)
    Q_PROPERTY(bool recordingRegionEnabled READ recordingRegionEnabled WRITE setRecordingRegionEnabled NOTIFY
            recordingRegionEnabledChanged)
    Q_PROPERTY(int recordingCountdownSeconds READ recordingCountdownSeconds WRITE setRecordingCountdownSeconds NOTIFY
            recordingCountdownSecondsChanged)
    Q_PROPERTY(bool recordingAutoEnableEffects READ recordingAutoEnableEffects WRITE setRecordingAutoEnableEffects
            NOTIFY recordingAutoEnableEffectsChanged)
    Q_PROPERTY(bool recordingCaptureSystemAudio READ recordingCaptureSystemAudio WRITE setRecordingCaptureSystemAudio
            NOTIFY recordingCaptureSystemAudioChanged)
    Q_PROPERTY(RecordingResolutionCap recordingMaxResolution READ recordingMaxResolution WRITE setRecordingMaxResolution
            NOTIFY recordingMaxResolutionChanged)
    Q_PROPERTY(
        RecordingFrameRate recordingMaxFPS READ recordingMaxFPS WRITE setRecordingMaxFPS NOTIFY recordingMaxFPSChanged)
    Q_PROPERTY(VoiceRecordingQuality voiceRecordingQuality READ voiceRecordingQuality WRITE setVoiceRecordingQuality
            NOTIFY voiceRecordingQualityChanged)
    Q_PROPERTY(
        double voiceRecordingGain READ voiceRecordingGain WRITE setVoiceRecordingGain NOTIFY voiceRecordingGainChanged)
    Q_PROPERTY(bool recordLectureToolsInRecording READ recordLectureToolsInRecording WRITE
            setRecordLectureToolsInRecording NOTIFY recordLectureToolsInRecordingChanged)
    Q_PROPERTY(bool recordQuorlinUI READ recordQuorlinUI WRITE setRecordQuorlinUI NOTIFY recordQuorlinUIChanged)
    Q_PROPERTY(LectureChromeTheme lectureChromeTheme READ lectureChromeTheme WRITE setLectureChromeTheme NOTIFY
            lectureChromeThemeChanged)
    Q_PROPERTY(LectureToolbarPosition lectureToolbarPosition READ lectureToolbarPosition WRITE setLectureToolbarPosition
            NOTIFY lectureToolbarPositionChanged)
    Q_PROPERTY(quint32 drawingToolDisplayID READ drawingToolDisplayID WRITE setDrawingToolDisplayID NOTIFY
            drawingToolDisplayIDChanged)
    Q_PROPERTY(
        quint32 presenterDisplayID READ presenterDisplayID WRITE setPresenterDisplayID NOTIFY presenterDisplayIDChanged)
    Q_PROPERTY(quint32 controlDisplayID READ controlDisplayID WRITE setControlDisplayID NOTIFY controlDisplayIDChanged)
    Q_PROPERTY(LetterboxStyle slideDeckLetterboxStyle READ slideDeckLetterboxStyle WRITE setSlideDeckLetterboxStyle
            NOTIFY slideDeckLetterboxStyleChanged)
    Q_PROPERTY(QString presentationStandbyTitle READ presentationStandbyTitle WRITE setPresentationStandbyTitle NOTIFY
            presentationStandbyTitleChanged)
    Q_PROPERTY(QString presentationStandbyMessage READ presentationStandbyMessage WRITE setPresentationStandbyMessage
            NOTIFY presentationStandbyMessageChanged)
    Q_PROPERTY(QString presentationStandbyFooter READ presentationStandbyFooter WRITE setPresentationStandbyFooter
            NOTIFY presentationStandbyFooterChanged)
    Q_PROPERTY(double presentationStandbyTitleSize READ presentationStandbyTitleSize WRITE
            setPresentationStandbyTitleSize NOTIFY presentationStandbyTitleSizeChanged)
    Q_PROPERTY(double presentationStandbyMessageSize READ presentationStandbyMessageSize WRITE
            setPresentationStandbyMessageSize NOTIFY presentationStandbyMessageSizeChanged)

public:
    // Loads everything from the standard user defaults (after the one-time copy from the former
    // product) and from then on writes every settings change back at once.
    explicit AppSettings(QObject* parent = nullptr);
    explicit AppSettings(SettingsEnvironment environment, QObject* parent = nullptr);
    ~AppSettings() override;

    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Live state (never stored).
    // The live-overlay mode
    OverlayMode mode() const { return mode_; }
    void setMode(OverlayMode value);
    // A polygon is being drawn on a canvas
    bool drawPolygonInProgress() const { return drawPolygonInProgress_; }
    void setDrawPolygonInProgress(bool value);
    // The next number of the number-stamp tool
    int drawNumberStampCounter() const { return drawNumberStampCounter_; }
    void setDrawNumberStampCounter(int value);
    // A text item is being edited on a canvas
    bool drawTextEditingActive() const { return drawTextEditingActive_; }
    void setDrawTextEditingActive(bool value);
    // The interface language (see setLanguage)
    AppLanguage language() const { return language_; }
    void setLanguage(AppLanguage value);
    // A screen recording is running
    bool isRecording() const { return isRecording_; }
    void setIsRecording(bool value);
    // When the running screen recording started
    std::optional<QDateTime> recordingStartDate() const { return recordingStartDate_; }
    void setRecordingStartDate(const std::optional<QDateTime>& value);
    // The running screen recording is paused
    bool isRecordingPaused() const { return isRecordingPaused_; }
    void setIsRecordingPaused(bool value);
    // A voice memo is being recorded
    bool isVoiceRecording() const { return isVoiceRecording_; }
    void setIsVoiceRecording(bool value);
    // The voice memo is paused
    bool isVoiceRecordingPaused() const { return isVoiceRecordingPaused_; }
    void setIsVoiceRecordingPaused(bool value);
    // When the voice memo started
    std::optional<QDateTime> voiceRecordingStartDate() const { return voiceRecordingStartDate_; }
    void setVoiceRecordingStartDate(const std::optional<QDateTime>& value);
    // What lies behind the drawing
    LectureTheme lectureTheme() const { return lectureTheme_; }
    void setLectureTheme(LectureTheme value);
    // The lecture tools are minimized
    bool lectureToolsMinimized() const { return lectureToolsMinimized_; }
    void setLectureToolsMinimized(bool value);
    // A lecture presentation (the audience output) is on
    bool lecturePresentationActive() const { return lecturePresentationActive_; }
    void setLecturePresentationActive(bool value);
    // Pointer input passes through the drawing surfaces
    bool mousePassThroughEnabled() const { return mousePassThroughEnabled_; }
    void setMousePassThroughEnabled(bool value);
    // The pointer effect of presentation mode
    PresentationPointerEffect presentationPointerEffect() const { return presentationPointerEffect_; }
    void setPresentationPointerEffect(PresentationPointerEffect value);
    // Pages of the lecture (slides or board pages); at least 1 after a deck change
    int blackboardPageCount() const { return blackboardPageCount_; }
    void setBlackboardPageCount(int value);
    // The one current page, for slides and board pages alike
    int blackboardPageIndex() const { return blackboardPageIndex_; }
    void setBlackboardPageIndex(int value);
    // The board overlay is open
    bool blackboardOverlayOpen() const { return blackboardOverlayOpen_; }
    void setBlackboardOverlayOpen(bool value);

    // Settings, by group.
    // AutoZoomSettings
    bool autoZoomEnabled() const { return autoZoom_->autoZoomEnabled(); }
    void setAutoZoomEnabled(bool value) { autoZoom_->setAutoZoomEnabled(value); }
    double autoZoomFactor() const { return autoZoom_->autoZoomFactor(); }
    void setAutoZoomFactor(double value) { autoZoom_->setAutoZoomFactor(value); }
    double autoZoomHoldSeconds() const { return autoZoom_->autoZoomHoldSeconds(); }
    void setAutoZoomHoldSeconds(double value) { autoZoom_->setAutoZoomHoldSeconds(value); }
    double autoZoomTransitionSeconds() const { return autoZoom_->autoZoomTransitionSeconds(); }
    void setAutoZoomTransitionSeconds(double value) { autoZoom_->setAutoZoomTransitionSeconds(value); }
    // CaptureSettings
    quint32 screenshotDisplayID() const { return capture_->screenshotDisplayID(); }
    void setScreenshotDisplayID(quint32 value) { capture_->setScreenshotDisplayID(value); }
    ScreenshotPostAction screenshotPostAction() const { return capture_->screenshotPostAction(); }
    void setScreenshotPostAction(ScreenshotPostAction value) { capture_->setScreenshotPostAction(value); }
    ScreenshotNamingMode screenshotNaming() const { return capture_->screenshotNaming(); }
    void setScreenshotNaming(ScreenshotNamingMode value) { capture_->setScreenshotNaming(value); }
    // ScrollCaptureSettings
    double scrollCaptureInterval() const { return scrollCapture_->scrollCaptureInterval(); }
    void setScrollCaptureInterval(double value) { scrollCapture_->setScrollCaptureInterval(value); }
    double scrollCaptureOverlap() const { return scrollCapture_->scrollCaptureOverlap(); }
    void setScrollCaptureOverlap(double value) { scrollCapture_->setScrollCaptureOverlap(value); }
    bool scrollCaptureAutoScroll() const { return scrollCapture_->scrollCaptureAutoScroll(); }
    void setScrollCaptureAutoScroll(bool value) { scrollCapture_->setScrollCaptureAutoScroll(value); }
    int scrollCaptureAutoStep() const { return scrollCapture_->scrollCaptureAutoStep(); }
    void setScrollCaptureAutoStep(int value) { scrollCapture_->setScrollCaptureAutoStep(value); }
    int scrollCaptureMaxFrames() const { return scrollCapture_->scrollCaptureMaxFrames(); }
    void setScrollCaptureMaxFrames(int value) { scrollCapture_->setScrollCaptureMaxFrames(value); }
    // WebcamSettings
    bool webcamPIPEnabled() const { return webcam_->webcamPIPEnabled(); }
    void setWebcamPIPEnabled(bool value) { webcam_->setWebcamPIPEnabled(value); }
    std::optional<QString> webcamDeviceUID() const { return webcam_->webcamDeviceUID(); }
    void setWebcamDeviceUID(const std::optional<QString>& value) { webcam_->setWebcamDeviceUID(value); }
    WebcamPIPWindow::Corner webcamPIPCorner() const { return webcam_->webcamPIPCorner(); }
    void setWebcamPIPCorner(WebcamPIPWindow::Corner value) { webcam_->setWebcamPIPCorner(value); }
    WebcamPIPWindow::Shape webcamPIPShape() const { return webcam_->webcamPIPShape(); }
    void setWebcamPIPShape(WebcamPIPWindow::Shape value) { webcam_->setWebcamPIPShape(value); }
    // AnnotationSettings
    AnnotationTool annotationTool() const { return annotation_->annotationTool(); }
    void setAnnotationTool(AnnotationTool value) { annotation_->setAnnotationTool(value); }
    QColor annotationColor() const { return annotation_->annotationColor(); }
    void setAnnotationColor(const QColor& value) { annotation_->setAnnotationColor(value); }
    double annotationLineWidth() const { return annotation_->annotationLineWidth(); }
    void setAnnotationLineWidth(double value) { annotation_->setAnnotationLineWidth(value); }
    double annotationFontSize() const { return annotation_->annotationFontSize(); }
    void setAnnotationFontSize(double value) { annotation_->setAnnotationFontSize(value); }
    double annotationBlurRadius() const { return annotation_->annotationBlurRadius(); }
    void setAnnotationBlurRadius(double value) { annotation_->setAnnotationBlurRadius(value); }
    // SessionSettings
    bool autoRecordSession() const { return session_->autoRecordSession(); }
    void setAutoRecordSession(bool value) { session_->setAutoRecordSession(value); }
    QString sessionStoragePath() const { return session_->sessionStoragePath(); }
    void setSessionStoragePath(const QString& value) { session_->setSessionStoragePath(value); }
    // LiveOverlaySettings
    bool cursorHaloEnabled() const { return liveOverlay_->cursorHaloEnabled(); }
    void setCursorHaloEnabled(bool value) { liveOverlay_->setCursorHaloEnabled(value); }
    bool laserPointerEnabled() const { return liveOverlay_->laserPointerEnabled(); }
    void setLaserPointerEnabled(bool value) { liveOverlay_->setLaserPointerEnabled(value); }
    bool clickEffectsEnabled() const { return liveOverlay_->clickEffectsEnabled(); }
    void setClickEffectsEnabled(bool value) { liveOverlay_->setClickEffectsEnabled(value); }
    bool keyDisplayEnabled() const { return liveOverlay_->keyDisplayEnabled(); }
    void setKeyDisplayEnabled(bool value) { liveOverlay_->setKeyDisplayEnabled(value); }
    double spotlightRadius() const { return liveOverlay_->spotlightRadius(); }
    void setSpotlightRadius(double value) { liveOverlay_->setSpotlightRadius(value); }
    double dimOpacity() const { return liveOverlay_->dimOpacity(); }
    void setDimOpacity(double value) { liveOverlay_->setDimOpacity(value); }
    QColor haloColor() const { return liveOverlay_->haloColor(); }
    void setHaloColor(const QColor& value) { liveOverlay_->setHaloColor(value); }
    double haloRadius() const { return liveOverlay_->haloRadius(); }
    void setHaloRadius(double value) { liveOverlay_->setHaloRadius(value); }
    double haloOpacity() const { return liveOverlay_->haloOpacity(); }
    void setHaloOpacity(double value) { liveOverlay_->setHaloOpacity(value); }
    QColor leftClickColor() const { return liveOverlay_->leftClickColor(); }
    void setLeftClickColor(const QColor& value) { liveOverlay_->setLeftClickColor(value); }
    QColor rightClickColor() const { return liveOverlay_->rightClickColor(); }
    void setRightClickColor(const QColor& value) { liveOverlay_->setRightClickColor(value); }
    ClickEffectStyle clickEffectStyle() const { return liveOverlay_->clickEffectStyle(); }
    void setClickEffectStyle(ClickEffectStyle value) { liveOverlay_->setClickEffectStyle(value); }
    double clickEffectDuration() const { return liveOverlay_->clickEffectDuration(); }
    void setClickEffectDuration(double value) { liveOverlay_->setClickEffectDuration(value); }
    bool keyDisplayOnlyModifiers() const { return liveOverlay_->keyDisplayOnlyModifiers(); }
    void setKeyDisplayOnlyModifiers(bool value) { liveOverlay_->setKeyDisplayOnlyModifiers(value); }
    KeyDisplayPosition keyDisplayPosition() const { return liveOverlay_->keyDisplayPosition(); }
    void setKeyDisplayPosition(KeyDisplayPosition value) { liveOverlay_->setKeyDisplayPosition(value); }
    double zoomFactor() const { return liveOverlay_->zoomFactor(); }
    void setZoomFactor(double value) { liveOverlay_->setZoomFactor(value); }
    double zoomRadius() const { return liveOverlay_->zoomRadius(); }
    void setZoomRadius(double value) { liveOverlay_->setZoomRadius(value); }
    // DrawingSettings
    DrawingTool drawTool() const { return drawing_->drawTool(); }
    void setDrawTool(DrawingTool value) { drawing_->setDrawTool(value); }
    QColor drawColor() const { return drawing_->drawColor(); }
    void setDrawColor(const QColor& value) { drawing_->setDrawColor(value); }
    QColor drawBackgroundColor() const { return drawing_->drawBackgroundColor(); }
    void setDrawBackgroundColor(const QColor& value) { drawing_->setDrawBackgroundColor(value); }
    double drawLineWidth() const { return drawing_->drawLineWidth(); }
    void setDrawLineWidth(double value) { drawing_->setDrawLineWidth(value); }
    bool drawFilled() const { return drawing_->drawFilled(); }
    void setDrawFilled(bool value) { drawing_->setDrawFilled(value); }
    DrawFillStyle drawFillStyle() const { return drawing_->drawFillStyle(); }
    void setDrawFillStyle(DrawFillStyle value) { drawing_->setDrawFillStyle(value); }
    bool drawingToolbarIdleTransparencyEnabled() const { return drawing_->drawingToolbarIdleTransparencyEnabled(); }
    void setDrawingToolbarIdleTransparencyEnabled(bool value)
    {
        drawing_->setDrawingToolbarIdleTransparencyEnabled(value);
    }
    bool drawAutoFadeEnabled() const { return drawing_->drawAutoFadeEnabled(); }
    void setDrawAutoFadeEnabled(bool value) { drawing_->setDrawAutoFadeEnabled(value); }
    double drawAutoFadeDuration() const { return drawing_->drawAutoFadeDuration(); }
    void setDrawAutoFadeDuration(double value) { drawing_->setDrawAutoFadeDuration(value); }
    int drawNumberStampStartValue() const { return drawing_->drawNumberStampStartValue(); }
    void setDrawNumberStampStartValue(int value) { drawing_->setDrawNumberStampStartValue(value); }
    double drawFontSize() const { return drawing_->drawFontSize(); }
    void setDrawFontSize(double value) { drawing_->setDrawFontSize(value); }
    QString drawFontName() const { return drawing_->drawFontName(); }
    void setDrawFontName(const QString& value) { drawing_->setDrawFontName(value); }
    bool drawShapeRecognitionEnabled() const { return drawing_->drawShapeRecognitionEnabled(); }
    void setDrawShapeRecognitionEnabled(bool value) { drawing_->setDrawShapeRecognitionEnabled(value); }
    DrawLineStyle drawLineStyle() const { return drawing_->drawLineStyle(); }
    void setDrawLineStyle(DrawLineStyle value) { drawing_->setDrawLineStyle(value); }
    DrawLineStyle presentationLineStyle() const { return drawing_->presentationLineStyle(); }
    void setPresentationLineStyle(DrawLineStyle value) { drawing_->setPresentationLineStyle(value); }
    bool drawCornerRound() const { return drawing_->drawCornerRound(); }
    void setDrawCornerRound(bool value) { drawing_->setDrawCornerRound(value); }
    double drawOpacity() const { return drawing_->drawOpacity(); }
    void setDrawOpacity(double value) { drawing_->setDrawOpacity(value); }
    // RecordingSettings
    quint32 recordingDisplayID() const { return recording_->recordingDisplayID(); }
    void setRecordingDisplayID(quint32 value) { recording_->setRecordingDisplayID(value); }
    std::optional<QString> recordingAudioDeviceUID() const { return recording_->recordingAudioDeviceUID(); }
    void setRecordingAudioDeviceUID(const std::optional<QString>& value)
    {
        recording_->setRecordingAudioDeviceUID(value);
    }
    bool recordingRegionEnabled() const { return recording_->recordingRegionEnabled(); }
    void setRecordingRegionEnabled(bool value) { recording_->setRecordingRegionEnabled(value); }
    int recordingCountdownSeconds() const { return recording_->recordingCountdownSeconds(); }
    void setRecordingCountdownSeconds(int value) { recording_->setRecordingCountdownSeconds(value); }
    bool recordingAutoEnableEffects() const { return recording_->recordingAutoEnableEffects(); }
    void setRecordingAutoEnableEffects(bool value) { recording_->setRecordingAutoEnableEffects(value); }
    bool recordingCaptureSystemAudio() const { return recording_->recordingCaptureSystemAudio(); }
    void setRecordingCaptureSystemAudio(bool value) { recording_->setRecordingCaptureSystemAudio(value); }
    RecordingResolutionCap recordingMaxResolution() const { return recording_->recordingMaxResolution(); }
    void setRecordingMaxResolution(RecordingResolutionCap value) { recording_->setRecordingMaxResolution(value); }
    RecordingFrameRate recordingMaxFPS() const { return recording_->recordingMaxFPS(); }
    void setRecordingMaxFPS(RecordingFrameRate value) { recording_->setRecordingMaxFPS(value); }
    VoiceRecordingQuality voiceRecordingQuality() const { return recording_->voiceRecordingQuality(); }
    void setVoiceRecordingQuality(VoiceRecordingQuality value) { recording_->setVoiceRecordingQuality(value); }
    double voiceRecordingGain() const { return recording_->voiceRecordingGain(); }
    void setVoiceRecordingGain(double value) { recording_->setVoiceRecordingGain(value); }
    bool recordLectureToolsInRecording() const { return recording_->recordLectureToolsInRecording(); }
    void setRecordLectureToolsInRecording(bool value) { recording_->setRecordLectureToolsInRecording(value); }
    std::optional<RecordingSettings::EffectsSnapshot> recordingEffectsToRestore() const
    {
        return recording_->recordingEffectsToRestore();
    }
    void setRecordingEffectsToRestore(const std::optional<RecordingSettings::EffectsSnapshot>& value)
    {
        recording_->setRecordingEffectsToRestore(value);
    }
    // LectureSettings
    bool recordQuorlinUI() const { return lecture_->recordQuorlinUI(); }
    void setRecordQuorlinUI(bool value) { lecture_->setRecordQuorlinUI(value); }
    LectureChromeTheme lectureChromeTheme() const { return lecture_->lectureChromeTheme(); }
    void setLectureChromeTheme(LectureChromeTheme value) { lecture_->setLectureChromeTheme(value); }
    LectureToolbarPosition lectureToolbarPosition() const { return lecture_->lectureToolbarPosition(); }
    void setLectureToolbarPosition(LectureToolbarPosition value) { lecture_->setLectureToolbarPosition(value); }
    quint32 drawingToolDisplayID() const { return lecture_->drawingToolDisplayID(); }
    void setDrawingToolDisplayID(quint32 value) { lecture_->setDrawingToolDisplayID(value); }
    quint32 presenterDisplayID() const { return lecture_->presenterDisplayID(); }
    void setPresenterDisplayID(quint32 value) { lecture_->setPresenterDisplayID(value); }
    quint32 controlDisplayID() const { return lecture_->controlDisplayID(); }
    void setControlDisplayID(quint32 value) { lecture_->setControlDisplayID(value); }
    LetterboxStyle slideDeckLetterboxStyle() const { return lecture_->slideDeckLetterboxStyle(); }
    void setSlideDeckLetterboxStyle(LetterboxStyle value) { lecture_->setSlideDeckLetterboxStyle(value); }
    QString presentationStandbyTitle() const { return lecture_->presentationStandbyTitle(); }
    void setPresentationStandbyTitle(const QString& value) { lecture_->setPresentationStandbyTitle(value); }
    QString presentationStandbyMessage() const { return lecture_->presentationStandbyMessage(); }
    void setPresentationStandbyMessage(const QString& value) { lecture_->setPresentationStandbyMessage(value); }
    QString presentationStandbyFooter() const { return lecture_->presentationStandbyFooter(); }
    void setPresentationStandbyFooter(const QString& value) { lecture_->setPresentationStandbyFooter(value); }
    double presentationStandbyTitleSize() const { return lecture_->presentationStandbyTitleSize(); }
    void setPresentationStandbyTitleSize(double value) { lecture_->setPresentationStandbyTitleSize(value); }
    double presentationStandbyMessageSize() const { return lecture_->presentationStandbyMessageSize(); }
    void setPresentationStandbyMessageSize(double value) { lecture_->setPresentationStandbyMessageSize(value); }

    // Owned objects, the same instances for the life of the settings object.
    SlideDeckLoader* slideDeckLoader() const override { return slideDeckLoader_; }
    SessionMemoStore* sessionMemoStore() const { return sessionMemoStore_; }
    BlackboardPagesStore* blackboardPagesStore() const override { return blackboardPagesStore_; }
    // The lecture-session recorder, created on the first call.
    SessionRecorder* sessionRecorder();

    // Steps the lecture theme: transparent, blackboard, whiteboard, the slide deck (only while a
    // deck with pages is loaded), transparent again. Returns false and changes nothing when
    // called again within `minimumInterval` seconds of system uptime of the last step.
    bool advanceLectureTheme(double minimumInterval);

    // The audience standby screen: back to the default texts (in the current language) and
    // sizes; whether the texts equal a template's (sizes aside); take a template's texts.
    void resetPresentationStandbyText();
    bool isPresentationStandbyTemplateActive(const PresentationStandbyTemplate& standbyTemplate) const;
    void applyPresentationStandbyTemplate(const PresentationStandbyTemplate& standbyTemplate);

    // The presenter role for the presenter display (checked first), the control role for the
    // control display, else none.
    std::optional<LectureDisplayRole> lectureDisplayRole(quint32 displayID) const;
    // The presentation line style while the mode is presentation, else the drawing line style.
    DrawLineStyle effectiveLineStyle() const;

    // Removes every preference key (not the session folder, the language, the migration flag or
    // other subsystems' keys) and reloads all groups, which writes each default straight back.
    // The caller relaunches the application afterwards.
    void resetPersistedPreferences();
    // The 84 preference keys, group by group; the reset removes all but the session folder's.
    static const QStringList& resettablePreferenceKeys();
    // "sessionStoragePath" and "sessionStorageBookmark": kept by the reset.
    static const QStringList& sessionFolderKeys();

    // The session folder for a stored path (see SessionStorageLocation), in the user's Documents
    // folder when the path is blank.
    static std::optional<QUrl> resolveSessionStorageURL(const QString& rawPath);
    // Remembers a folder the user chose; forgets it again (back to the default folder).
    void setSessionStorageURL(const QUrl& folder);
    void resetSessionStorageURL();

    // Provider members that are not plain properties.
    bool recordingSessionIsRecording() override;
    QList<RecordingHUDTimelineEvent> recordingHUDTimelineEvents() override;
    // The HUD marks of a session: its slide changes and bookmarks, in order.
    static QList<RecordingHUDTimelineEvent> hudTimelineEvents(const std::optional<LectureSession>& session);
    QMetaObject::Connection lectureBackdropStateDidChange(QObject* context, std::function<void()> handler) override;
    QMetaObject::Connection liveShareStateDidChange(QObject* context, std::function<void()> handler) override;
    QMetaObject::Connection thumbnailOverlayStateDidChange(QObject* context, std::function<void()> handler) override;
    LectureTheme lectureBackdropTheme() const override { return lectureTheme_; }
    bool isLecturePresentationActive() const override { return lecturePresentationActive_; }
    bool isSlideDeckTheme() const override { return lectureTheme_ == LectureTheme::slideDeck; }
    QMetaObject::Connection blackboardPageIndexPublisher(QObject* context, std::function<void(int)> handler) override;
    std::optional<QUrl> sessionStorageURL() override;
    QString sessionReplayStoragePath() const override { return sessionStoragePath(); }
    std::optional<QUrl> sessionReplayStorageURL() override { return sessionStorageURL(); }
    QMetaObject::Connection sessionReplayStoragePathDidChange(QObject* context, std::function<void()> handler) override
    {
        return connect(this, &AppSettings::sessionStoragePathChanged, context, [handler] { handler(); });
    }

signals:
    // Fires before any change of the settings object, its groups, the deck loader or the memos.
    void objectWillChange();
    void modeChanged(OverlayMode value);
    void drawPolygonInProgressChanged(bool value);
    void drawNumberStampCounterChanged(int value);
    void drawTextEditingActiveChanged(bool value);
    void languageChanged(AppLanguage value);
    void isRecordingChanged(bool value);
    void recordingStartDateChanged(const std::optional<QDateTime>& value);
    void isRecordingPausedChanged(bool value);
    void isVoiceRecordingChanged(bool value);
    void isVoiceRecordingPausedChanged(bool value);
    void voiceRecordingStartDateChanged(const std::optional<QDateTime>& value);
    void lectureThemeChanged(LectureTheme value);
    void lectureToolsMinimizedChanged(bool value);
    void lecturePresentationActiveChanged(bool value);
    void mousePassThroughEnabledChanged(bool value);
    void presentationPointerEffectChanged(PresentationPointerEffect value);
    void blackboardPageCountChanged(int value);
    void blackboardPageIndexChanged(int value);
    void blackboardOverlayOpenChanged(bool value);
    void autoZoomEnabledChanged(bool value);
    void autoZoomFactorChanged(double value);
    void autoZoomHoldSecondsChanged(double value);
    void autoZoomTransitionSecondsChanged(double value);
    void screenshotDisplayIDChanged(quint32 value);
    void screenshotPostActionChanged(ScreenshotPostAction value);
    void screenshotNamingChanged(ScreenshotNamingMode value);
    void scrollCaptureIntervalChanged(double value);
    void scrollCaptureOverlapChanged(double value);
    void scrollCaptureAutoScrollChanged(bool value);
    void scrollCaptureAutoStepChanged(int value);
    void scrollCaptureMaxFramesChanged(int value);
    void webcamPIPEnabledChanged(bool value);
    void webcamDeviceUIDChanged(const std::optional<QString>& value);
    void webcamPIPCornerChanged(WebcamPIPWindow::Corner value);
    void webcamPIPShapeChanged(WebcamPIPWindow::Shape value);
    void annotationToolChanged(AnnotationTool value);
    void annotationColorChanged(const QColor& value);
    void annotationLineWidthChanged(double value);
    void annotationFontSizeChanged(double value);
    void annotationBlurRadiusChanged(double value);
    void autoRecordSessionChanged(bool value);
    void sessionStoragePathChanged(const QString& value);
    void cursorHaloEnabledChanged(bool value);
    void laserPointerEnabledChanged(bool value);
    void clickEffectsEnabledChanged(bool value);
    void keyDisplayEnabledChanged(bool value);
    void spotlightRadiusChanged(double value);
    void dimOpacityChanged(double value);
    void haloColorChanged(const QColor& value);
    void haloRadiusChanged(double value);
    void haloOpacityChanged(double value);
    void leftClickColorChanged(const QColor& value);
    void rightClickColorChanged(const QColor& value);
    void clickEffectStyleChanged(ClickEffectStyle value);
    void clickEffectDurationChanged(double value);
    void keyDisplayOnlyModifiersChanged(bool value);
    void keyDisplayPositionChanged(KeyDisplayPosition value);
    void zoomFactorChanged(double value);
    void zoomRadiusChanged(double value);
    void drawToolChanged(DrawingTool value);
    void drawColorChanged(const QColor& value);
    void drawBackgroundColorChanged(const QColor& value);
    void drawLineWidthChanged(double value);
    void drawFilledChanged(bool value);
    void drawFillStyleChanged(DrawFillStyle value);
    void drawingToolbarIdleTransparencyEnabledChanged(bool value);
    void drawAutoFadeEnabledChanged(bool value);
    void drawAutoFadeDurationChanged(double value);
    void drawNumberStampStartValueChanged(int value);
    void drawFontSizeChanged(double value);
    void drawFontNameChanged(const QString& value);
    void drawShapeRecognitionEnabledChanged(bool value);
    void drawLineStyleChanged(DrawLineStyle value);
    void presentationLineStyleChanged(DrawLineStyle value);
    void drawCornerRoundChanged(bool value);
    void drawOpacityChanged(double value);
    void recordingDisplayIDChanged(quint32 value);
    void recordingAudioDeviceUIDChanged(const std::optional<QString>& value);
    void recordingRegionEnabledChanged(bool value);
    void recordingCountdownSecondsChanged(int value);
    void recordingAutoEnableEffectsChanged(bool value);
    void recordingCaptureSystemAudioChanged(bool value);
    void recordingMaxResolutionChanged(RecordingResolutionCap value);
    void recordingMaxFPSChanged(RecordingFrameRate value);
    void voiceRecordingQualityChanged(VoiceRecordingQuality value);
    void voiceRecordingGainChanged(double value);
    void recordLectureToolsInRecordingChanged(bool value);
    void recordQuorlinUIChanged(bool value);
    void lectureChromeThemeChanged(LectureChromeTheme value);
    void lectureToolbarPositionChanged(LectureToolbarPosition value);
    void drawingToolDisplayIDChanged(quint32 value);
    void presenterDisplayIDChanged(quint32 value);
    void controlDisplayIDChanged(quint32 value);
    void slideDeckLetterboxStyleChanged(LetterboxStyle value);
    void presentationStandbyTitleChanged(const QString& value);
    void presentationStandbyMessageChanged(const QString& value);
    void presentationStandbyFooterChanged(const QString& value);
    void presentationStandbyTitleSizeChanged(double value);
    void presentationStandbyMessageSizeChanged(double value);

private:
    template <typename T, typename Arg> void publish(T& field, const T& value, void (AppSettings::*changed)(Arg))
    {
        emit objectWillChange();
        field = value;
        emit(this->*changed)(field);
    }
    QMetaObject::Connection announceChanges(QObject* context, std::function<void()> handler);
    void load();
    void setupPersistence();
    void setupSessionPersistence(SettingsDefaults defaults);
    void setupLiveOverlayPersistence(SettingsDefaults defaults);
    void setupDrawingPersistence(SettingsDefaults defaults);
    void setupRecordingPersistence(SettingsDefaults defaults);
    void setupCapturePersistence(SettingsDefaults defaults);
    void setupAnnotationPersistence(SettingsDefaults defaults);
    void setupWebcamPersistence(SettingsDefaults defaults);
    void setupScrollCapturePersistence(SettingsDefaults defaults);
    void setupAutoZoomPersistence(SettingsDefaults defaults);
    void setupLecturePersistence(SettingsDefaults defaults);
    bool migratedRecordQuorlinUI();
    void applyDeckPageCount(int pageCount);
    void clearSessionStorageBookmark();

    SettingsEnvironment environment_;

    OverlayMode mode_ = OverlayMode::none;
    bool drawPolygonInProgress_ = false;
    int drawNumberStampCounter_ = 1;
    bool drawTextEditingActive_ = false;
    AppLanguage language_;
    bool isRecording_ = false;
    std::optional<QDateTime> recordingStartDate_;
    bool isRecordingPaused_ = false;
    bool isVoiceRecording_ = false;
    bool isVoiceRecordingPaused_ = false;
    std::optional<QDateTime> voiceRecordingStartDate_;
    LectureTheme lectureTheme_ = LectureTheme::transparent;
    bool lectureToolsMinimized_ = false;
    bool lecturePresentationActive_ = false;
    bool mousePassThroughEnabled_ = false;
    PresentationPointerEffect presentationPointerEffect_ = PresentationPointerEffect::none;
    int blackboardPageCount_ = 1;
    int blackboardPageIndex_ = 0;
    bool blackboardOverlayOpen_ = false;

    SlideDeckLoader* slideDeckLoader_;
    SessionMemoStore* sessionMemoStore_;
    SessionRecorder* sessionRecorder_ = nullptr;
    double lastLectureThemeAdvanceUptime_ = 0.0;

    AutoZoomSettings* autoZoom_;
    CaptureSettings* capture_;
    ScrollCaptureSettings* scrollCapture_;
    WebcamSettings* webcam_;
    AnnotationSettings* annotation_;
    SessionSettings* session_;
    LiveOverlaySettings* liveOverlay_;
    DrawingSettings* drawing_;
    RecordingSettings* recording_;
    LectureSettings* lecture_;

    BlackboardPagesStore* blackboardPagesStore_;
};
