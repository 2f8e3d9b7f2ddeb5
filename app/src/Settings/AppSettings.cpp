#include "Settings/AppSettings.h"

#include "Settings/LegacyDefaultsMigration.h"
#include "Settings/SessionStorageLocation.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinLectureKit/Memos/SessionMemoStore.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinLectureKit/Standby/PresentationStandbyDefaults.h>

#include <QFileInfo>

#include <algorithm>

namespace {

// The interface language stored in a user-defaults store, or the system's when it holds none.
AppLanguage storedLanguage(const UserDefaults& defaults)
{
    const QVariant stored = defaults.value(QString::fromLatin1(appleLanguagesKey));
    return stored.isValid() ? appLanguageForPreferredLanguages(stored) : currentAppLanguage();
}

std::optional<RecordingHUDBookmarkCategory> hudCategory(std::optional<SessionBookmarkCategory> category)
{
    if (!category)
        return std::nullopt;
    switch (*category) {
    case SessionBookmarkCategory::note:
        return RecordingHUDBookmarkCategory::note;
    case SessionBookmarkCategory::important:
        return RecordingHUDBookmarkCategory::important;
    case SessionBookmarkCategory::question:
        return RecordingHUDBookmarkCategory::question;
    case SessionBookmarkCategory::conclusion:
        return RecordingHUDBookmarkCategory::conclusion;
    case SessionBookmarkCategory::chapter:
        return RecordingHUDBookmarkCategory::chapter;
    }
    return std::nullopt;
}

} // namespace

AppSettings::AppSettings(QObject* parent)
    : AppSettings(SettingsEnvironment::standard(), parent)
{
}

AppSettings::AppSettings(SettingsEnvironment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
    , language_(storedLanguage(*environment_.defaults))
    , slideDeckLoader_(new SlideDeckLoader(this))
    , sessionMemoStore_(new SessionMemoStore(this))
    , autoZoom_(new AutoZoomSettings(this))
    , capture_(new CaptureSettings(environment_.mainDisplayID, this))
    , scrollCapture_(new ScrollCaptureSettings(this))
    , webcam_(new WebcamSettings(this))
    , annotation_(new AnnotationSettings(this))
    , session_(new SessionSettings(this))
    , liveOverlay_(new LiveOverlaySettings(this))
    , drawing_(new DrawingSettings(this))
    , recording_(new RecordingSettings(environment_.mainDisplayID, this))
    , lecture_(new LectureSettings(this))
    , blackboardPagesStore_(new BlackboardPagesStore(this))
{
    UserDefaults& defaults = *environment_.defaults;
    LegacyDefaultsMigration::migrateLegacyDefaultsIfNeeded(defaults, environment_.formerProduct);
    load();
    setLanguage(storedLanguage(defaults));
    setupPersistence();
}

AppSettings::~AppSettings() = default;

void AppSettings::setMode(OverlayMode value)
{
    publish(mode_, value, &AppSettings::modeChanged);
}

void AppSettings::setDrawPolygonInProgress(bool value)
{
    publish(drawPolygonInProgress_, value, &AppSettings::drawPolygonInProgressChanged);
}

void AppSettings::setDrawNumberStampCounter(int value)
{
    publish(drawNumberStampCounter_, value, &AppSettings::drawNumberStampCounterChanged);
}

void AppSettings::setDrawTextEditingActive(bool value)
{
    publish(drawTextEditingActive_, value, &AppSettings::drawTextEditingActiveChanged);
}

void AppSettings::setIsRecording(bool value)
{
    publish(isRecording_, value, &AppSettings::isRecordingChanged);
}

void AppSettings::setRecordingStartDate(const std::optional<QDateTime>& value)
{
    publish(recordingStartDate_, value, &AppSettings::recordingStartDateChanged);
}

void AppSettings::setIsRecordingPaused(bool value)
{
    publish(isRecordingPaused_, value, &AppSettings::isRecordingPausedChanged);
}

void AppSettings::setIsVoiceRecording(bool value)
{
    publish(isVoiceRecording_, value, &AppSettings::isVoiceRecordingChanged);
}

void AppSettings::setIsVoiceRecordingPaused(bool value)
{
    publish(isVoiceRecordingPaused_, value, &AppSettings::isVoiceRecordingPausedChanged);
}

void AppSettings::setVoiceRecordingStartDate(const std::optional<QDateTime>& value)
{
    publish(voiceRecordingStartDate_, value, &AppSettings::voiceRecordingStartDateChanged);
}

void AppSettings::setLectureTheme(LectureTheme value)
{
    publish(lectureTheme_, value, &AppSettings::lectureThemeChanged);
}

void AppSettings::setLectureToolsMinimized(bool value)
{
    publish(lectureToolsMinimized_, value, &AppSettings::lectureToolsMinimizedChanged);
}

void AppSettings::setLecturePresentationActive(bool value)
{
    publish(lecturePresentationActive_, value, &AppSettings::lecturePresentationActiveChanged);
}

void AppSettings::setMousePassThroughEnabled(bool value)
{
    publish(mousePassThroughEnabled_, value, &AppSettings::mousePassThroughEnabledChanged);
}

void AppSettings::setPresentationPointerEffect(PresentationPointerEffect value)
{
    publish(presentationPointerEffect_, value, &AppSettings::presentationPointerEffectChanged);
}

void AppSettings::setBlackboardPageCount(int value)
{
    publish(blackboardPageCount_, value, &AppSettings::blackboardPageCountChanged);
}

void AppSettings::setBlackboardPageIndex(int value)
{
    publish(blackboardPageIndex_, value, &AppSettings::blackboardPageIndexChanged);
}

void AppSettings::setBlackboardOverlayOpen(bool value)
{
    publish(blackboardOverlayOpen_, value, &AppSettings::blackboardOverlayOpenChanged);
}

void AppSettings::setLanguage(AppLanguage value)
{
    const AppLanguage previous = language_;
    publish(language_, value, &AppSettings::languageChanged);
    if (value == previous)
        return;
    // The localisation reads the first preferred language at every lookup, so every text looked
    // up from now on is in the new language.
    UserDefaults& defaults = *environment_.defaults;
    defaults.setValue(QString::fromLatin1(appleLanguagesKey), QStringList { rawValue(value) });
    defaults.sync();
}

SessionRecorder* AppSettings::sessionRecorder()
{
    if (!sessionRecorder_)
        sessionRecorder_ = new SessionRecorder(this, this);
    return sessionRecorder_;
}

// Loading and persistence

void AppSettings::load()
{
    const SettingsDefaults defaults(*environment_.defaults);
    autoZoom_->reload(defaults);
    capture_->reload(defaults);
    scrollCapture_->reload(defaults);
    webcam_->reload(defaults);
    annotation_->reload(defaults);
    session_->reload(defaults);
    liveOverlay_->reload(defaults);
    drawing_->reload(defaults);
    recording_->reload(defaults);
    lecture_->reload(defaults, migratedRecordQuorlinUI());
    setDrawNumberStampCounter(drawing_->drawNumberStampStartValue());
}

bool AppSettings::migratedRecordQuorlinUI()
{
    return LegacyDefaultsMigration::migratedBool(SettingsDefaults(*environment_.defaults),
        LectureSettings::recordQuorlinUIKey(), LectureSettings::legacyRecordQuorlinUIKeys(), false);
}

void AppSettings::setupPersistence()
{
    const SettingsDefaults defaults(*environment_.defaults);
    setupSessionPersistence(defaults);
    setupLiveOverlayPersistence(defaults);
    setupDrawingPersistence(defaults);
    setupRecordingPersistence(defaults);
    setupCapturePersistence(defaults);
    setupAnnotationPersistence(defaults);
    setupWebcamPersistence(defaults);
    setupScrollCapturePersistence(defaults);
    setupAutoZoomPersistence(defaults);
    setupLecturePersistence(defaults);

    // A new deck's page count becomes the page count (at least one page) and pulls the current
    // page back into range. The count the loader holds now is not applied.
    connect(slideDeckLoader_, &SlideDeckLoader::pageCountChanged, this, &AppSettings::applyDeckPageCount);
    connect(slideDeckLoader_, &SlideDeckLoader::objectWillChange, this, &AppSettings::objectWillChange);
    // The memos follow the deck, starting with the current one (even none).
    connect(slideDeckLoader_, &SlideDeckLoader::sourceURLChanged, sessionMemoStore_, &SessionMemoStore::bind);
    sessionMemoStore_->bind(slideDeckLoader_->sourceURL());
    connect(sessionMemoStore_, &SessionMemoStore::objectWillChange, this, &AppSettings::objectWillChange);
}

void AppSettings::applyDeckPageCount(int pageCount)
{
    const int count = std::max(pageCount, 1);
    if (blackboardPageCount_ != count)
        setBlackboardPageCount(count);
    if (blackboardPageIndex_ >= count)
        setBlackboardPageIndex(count - 1);
}

void AppSettings::clearSessionStorageBookmark()
{
    environment_.defaults->remove(SessionStorageLocation::bookmarkKey);
}

void AppSettings::setupSessionPersistence(SettingsDefaults defaults)
{
    session_->attachPersistence(defaults, [this] { clearSessionStorageBookmark(); });
    connect(session_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(session_, &SessionSettings::autoRecordSessionChanged, this, &AppSettings::autoRecordSessionChanged);
    connect(session_, &SessionSettings::sessionStoragePathChanged, this, &AppSettings::sessionStoragePathChanged);
}

void AppSettings::setupLiveOverlayPersistence(SettingsDefaults defaults)
{
    liveOverlay_->attachPersistence(defaults);
    connect(liveOverlay_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(liveOverlay_, &LiveOverlaySettings::cursorHaloEnabledChanged, this, &AppSettings::cursorHaloEnabledChanged);
    connect(
        liveOverlay_, &LiveOverlaySettings::laserPointerEnabledChanged, this, &AppSettings::laserPointerEnabledChanged);
    connect(
        liveOverlay_, &LiveOverlaySettings::clickEffectsEnabledChanged, this, &AppSettings::clickEffectsEnabledChanged);
    connect(liveOverlay_, &LiveOverlaySettings::keyDisplayEnabledChanged, this, &AppSettings::keyDisplayEnabledChanged);
    connect(liveOverlay_, &LiveOverlaySettings::spotlightRadiusChanged, this, &AppSettings::spotlightRadiusChanged);
    connect(liveOverlay_, &LiveOverlaySettings::dimOpacityChanged, this, &AppSettings::dimOpacityChanged);
    connect(liveOverlay_, &LiveOverlaySettings::haloColorChanged, this, &AppSettings::haloColorChanged);
    connect(liveOverlay_, &LiveOverlaySettings::haloRadiusChanged, this, &AppSettings::haloRadiusChanged);
    connect(liveOverlay_, &LiveOverlaySettings::haloOpacityChanged, this, &AppSettings::haloOpacityChanged);
    connect(liveOverlay_, &LiveOverlaySettings::leftClickColorChanged, this, &AppSettings::leftClickColorChanged);
    connect(liveOverlay_, &LiveOverlaySettings::rightClickColorChanged, this, &AppSettings::rightClickColorChanged);
    connect(liveOverlay_, &LiveOverlaySettings::clickEffectStyleChanged, this, &AppSettings::clickEffectStyleChanged);
    connect(
        liveOverlay_, &LiveOverlaySettings::clickEffectDurationChanged, this, &AppSettings::clickEffectDurationChanged);
    connect(liveOverlay_, &LiveOverlaySettings::keyDisplayOnlyModifiersChanged, this,
        &AppSettings::keyDisplayOnlyModifiersChanged);
    connect(
        liveOverlay_, &LiveOverlaySettings::keyDisplayPositionChanged, this, &AppSettings::keyDisplayPositionChanged);
    connect(liveOverlay_, &LiveOverlaySettings::zoomFactorChanged, this, &AppSettings::zoomFactorChanged);
    connect(liveOverlay_, &LiveOverlaySettings::zoomRadiusChanged, this, &AppSettings::zoomRadiusChanged);
}

void AppSettings::setupDrawingPersistence(SettingsDefaults defaults)
{
    drawing_->attachPersistence(defaults);
    connect(drawing_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(drawing_, &DrawingSettings::drawToolChanged, this, &AppSettings::drawToolChanged);
    connect(drawing_, &DrawingSettings::drawColorChanged, this, &AppSettings::drawColorChanged);
    connect(drawing_, &DrawingSettings::drawBackgroundColorChanged, this, &AppSettings::drawBackgroundColorChanged);
    connect(drawing_, &DrawingSettings::drawLineWidthChanged, this, &AppSettings::drawLineWidthChanged);
    connect(drawing_, &DrawingSettings::drawFilledChanged, this, &AppSettings::drawFilledChanged);
    connect(drawing_, &DrawingSettings::drawFillStyleChanged, this, &AppSettings::drawFillStyleChanged);
    connect(drawing_, &DrawingSettings::drawingToolbarIdleTransparencyEnabledChanged, this,
        &AppSettings::drawingToolbarIdleTransparencyEnabledChanged);
    connect(drawing_, &DrawingSettings::drawAutoFadeEnabledChanged, this, &AppSettings::drawAutoFadeEnabledChanged);
    connect(drawing_, &DrawingSettings::drawAutoFadeDurationChanged, this, &AppSettings::drawAutoFadeDurationChanged);
    connect(drawing_, &DrawingSettings::drawNumberStampStartValueChanged, this,
        &AppSettings::drawNumberStampStartValueChanged);
    connect(drawing_, &DrawingSettings::drawFontSizeChanged, this, &AppSettings::drawFontSizeChanged);
    connect(drawing_, &DrawingSettings::drawFontNameChanged, this, &AppSettings::drawFontNameChanged);
    connect(drawing_, &DrawingSettings::drawShapeRecognitionEnabledChanged, this,
        &AppSettings::drawShapeRecognitionEnabledChanged);
    connect(drawing_, &DrawingSettings::drawLineStyleChanged, this, &AppSettings::drawLineStyleChanged);
    connect(drawing_, &DrawingSettings::presentationLineStyleChanged, this, &AppSettings::presentationLineStyleChanged);
    connect(drawing_, &DrawingSettings::drawCornerRoundChanged, this, &AppSettings::drawCornerRoundChanged);
    connect(drawing_, &DrawingSettings::drawOpacityChanged, this, &AppSettings::drawOpacityChanged);
}

void AppSettings::setupRecordingPersistence(SettingsDefaults defaults)
{
    recording_->attachPersistence(defaults);
    connect(recording_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(recording_, &RecordingSettings::recordingDisplayIDChanged, this, &AppSettings::recordingDisplayIDChanged);
    connect(recording_, &RecordingSettings::recordingAudioDeviceUIDChanged, this,
        &AppSettings::recordingAudioDeviceUIDChanged);
    connect(recording_, &RecordingSettings::recordingRegionEnabledChanged, this,
        &AppSettings::recordingRegionEnabledChanged);
    connect(recording_, &RecordingSettings::recordingCountdownSecondsChanged, this,
        &AppSettings::recordingCountdownSecondsChanged);
    connect(recording_, &RecordingSettings::recordingAutoEnableEffectsChanged, this,
        &AppSettings::recordingAutoEnableEffectsChanged);
    connect(recording_, &RecordingSettings::recordingCaptureSystemAudioChanged, this,
        &AppSettings::recordingCaptureSystemAudioChanged);
    connect(recording_, &RecordingSettings::recordingMaxResolutionChanged, this,
        &AppSettings::recordingMaxResolutionChanged);
    connect(recording_, &RecordingSettings::recordingMaxFPSChanged, this, &AppSettings::recordingMaxFPSChanged);
    connect(
        recording_, &RecordingSettings::voiceRecordingQualityChanged, this, &AppSettings::voiceRecordingQualityChanged);
    connect(recording_, &RecordingSettings::voiceRecordingGainChanged, this, &AppSettings::voiceRecordingGainChanged);
    connect(recording_, &RecordingSettings::recordLectureToolsInRecordingChanged, this,
        &AppSettings::recordLectureToolsInRecordingChanged);
}

void AppSettings::setupCapturePersistence(SettingsDefaults defaults)
{
    capture_->attachPersistence(defaults);
    connect(capture_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(capture_, &CaptureSettings::screenshotDisplayIDChanged, this, &AppSettings::screenshotDisplayIDChanged);
    connect(capture_, &CaptureSettings::screenshotPostActionChanged, this, &AppSettings::screenshotPostActionChanged);
    connect(capture_, &CaptureSettings::screenshotNamingChanged, this, &AppSettings::screenshotNamingChanged);
}

void AppSettings::setupAnnotationPersistence(SettingsDefaults defaults)
{
    annotation_->attachPersistence(defaults);
    connect(annotation_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(annotation_, &AnnotationSettings::annotationToolChanged, this, &AppSettings::annotationToolChanged);
    connect(annotation_, &AnnotationSettings::annotationColorChanged, this, &AppSettings::annotationColorChanged);
    connect(
        annotation_, &AnnotationSettings::annotationLineWidthChanged, this, &AppSettings::annotationLineWidthChanged);
    connect(annotation_, &AnnotationSettings::annotationFontSizeChanged, this, &AppSettings::annotationFontSizeChanged);
    connect(
        annotation_, &AnnotationSettings::annotationBlurRadiusChanged, this, &AppSettings::annotationBlurRadiusChanged);
}

void AppSettings::setupWebcamPersistence(SettingsDefaults defaults)
{
    webcam_->attachPersistence(defaults);
    connect(webcam_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(webcam_, &WebcamSettings::webcamPIPEnabledChanged, this, &AppSettings::webcamPIPEnabledChanged);
    connect(webcam_, &WebcamSettings::webcamDeviceUIDChanged, this, &AppSettings::webcamDeviceUIDChanged);
    connect(webcam_, &WebcamSettings::webcamPIPCornerChanged, this, &AppSettings::webcamPIPCornerChanged);
    connect(webcam_, &WebcamSettings::webcamPIPShapeChanged, this, &AppSettings::webcamPIPShapeChanged);
}

void AppSettings::setupScrollCapturePersistence(SettingsDefaults defaults)
{
    scrollCapture_->attachPersistence(defaults);
    connect(scrollCapture_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(scrollCapture_, &ScrollCaptureSettings::scrollCaptureIntervalChanged, this,
        &AppSettings::scrollCaptureIntervalChanged);
    connect(scrollCapture_, &ScrollCaptureSettings::scrollCaptureOverlapChanged, this,
        &AppSettings::scrollCaptureOverlapChanged);
    connect(scrollCapture_, &ScrollCaptureSettings::scrollCaptureAutoScrollChanged, this,
        &AppSettings::scrollCaptureAutoScrollChanged);
    connect(scrollCapture_, &ScrollCaptureSettings::scrollCaptureAutoStepChanged, this,
        &AppSettings::scrollCaptureAutoStepChanged);
    connect(scrollCapture_, &ScrollCaptureSettings::scrollCaptureMaxFramesChanged, this,
        &AppSettings::scrollCaptureMaxFramesChanged);
}

void AppSettings::setupAutoZoomPersistence(SettingsDefaults defaults)
{
    autoZoom_->attachPersistence(defaults);
    connect(autoZoom_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(autoZoom_, &AutoZoomSettings::autoZoomEnabledChanged, this, &AppSettings::autoZoomEnabledChanged);
    connect(autoZoom_, &AutoZoomSettings::autoZoomFactorChanged, this, &AppSettings::autoZoomFactorChanged);
    connect(autoZoom_, &AutoZoomSettings::autoZoomHoldSecondsChanged, this, &AppSettings::autoZoomHoldSecondsChanged);
    connect(autoZoom_, &AutoZoomSettings::autoZoomTransitionSecondsChanged, this,
        &AppSettings::autoZoomTransitionSecondsChanged);
}

void AppSettings::setupLecturePersistence(SettingsDefaults defaults)
{
    lecture_->attachPersistence(defaults);
    connect(lecture_, &SettingsGroup::objectWillChange, this, &AppSettings::objectWillChange);
    connect(lecture_, &LectureSettings::recordQuorlinUIChanged, this, &AppSettings::recordQuorlinUIChanged);
    connect(lecture_, &LectureSettings::lectureChromeThemeChanged, this, &AppSettings::lectureChromeThemeChanged);
    connect(
        lecture_, &LectureSettings::lectureToolbarPositionChanged, this, &AppSettings::lectureToolbarPositionChanged);
    connect(lecture_, &LectureSettings::drawingToolDisplayIDChanged, this, &AppSettings::drawingToolDisplayIDChanged);
    connect(lecture_, &LectureSettings::presenterDisplayIDChanged, this, &AppSettings::presenterDisplayIDChanged);
    connect(lecture_, &LectureSettings::controlDisplayIDChanged, this, &AppSettings::controlDisplayIDChanged);
    connect(
        lecture_, &LectureSettings::slideDeckLetterboxStyleChanged, this, &AppSettings::slideDeckLetterboxStyleChanged);
    connect(lecture_, &LectureSettings::presentationStandbyTitleChanged, this,
        &AppSettings::presentationStandbyTitleChanged);
    connect(lecture_, &LectureSettings::presentationStandbyMessageChanged, this,
        &AppSettings::presentationStandbyMessageChanged);
    connect(lecture_, &LectureSettings::presentationStandbyFooterChanged, this,
        &AppSettings::presentationStandbyFooterChanged);
    connect(lecture_, &LectureSettings::presentationStandbyTitleSizeChanged, this,
        &AppSettings::presentationStandbyTitleSizeChanged);
    connect(lecture_, &LectureSettings::presentationStandbyMessageSizeChanged, this,
        &AppSettings::presentationStandbyMessageSizeChanged);
}

// Reset

const QStringList& AppSettings::resettablePreferenceKeys()
{
    static const QStringList keys = SessionSettings::preferenceKeys() + LiveOverlaySettings::preferenceKeys()
        + DrawingSettings::preferenceKeys() + RecordingSettings::preferenceKeys() + CaptureSettings::preferenceKeys()
        + AnnotationSettings::preferenceKeys() + WebcamSettings::preferenceKeys()
        + ScrollCaptureSettings::preferenceKeys() + AutoZoomSettings::preferenceKeys()
        + LectureSettings::preferenceKeys();
    return keys;
}

const QStringList& AppSettings::sessionFolderKeys()
{
    static const QStringList keys { QStringLiteral("sessionStoragePath"), SessionStorageLocation::bookmarkKey };
    return keys;
}

void AppSettings::resetPersistedPreferences()
{
    UserDefaults& defaults = *environment_.defaults;
    // The session folder stays: the sessions recorded into a chosen folder must not vanish from
    // the replay because the other preferences were reset.
    for (const QString& key : resettablePreferenceKeys()) {
        if (!sessionFolderKeys().contains(key))
            defaults.remove(key);
    }
    // The write-back stays attached, so every value the reload assigns is stored again.
    load();
}

// Session folder

std::optional<QUrl> AppSettings::resolveSessionStorageURL(const QString& rawPath)
{
    return SessionStorageLocation::resolve(rawPath, SettingsEnvironment::standardDocumentsFolder());
}

std::optional<QUrl> AppSettings::sessionStorageURL()
{
    const QString documents = environment_.documentsFolder ? environment_.documentsFolder() : QString();
    return SessionStorageLocation::resolve(sessionStoragePath(), documents);
}

void AppSettings::setSessionStorageURL(const QUrl& folder)
{
    // The path alone decides; a folder bookmark left by a former version must not outlive it.
    clearSessionStorageBookmark();
    // Stored absolute and canonical, so a relative path or a link cannot later mean another folder.
    const QFileInfo info(folder.toLocalFile());
    const QString canonical = info.canonicalFilePath();
    setSessionStoragePath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

void AppSettings::resetSessionStorageURL()
{
    clearSessionStorageBookmark();
    setSessionStoragePath(QString());
}

// Lecture mode

bool AppSettings::advanceLectureTheme(double minimumInterval)
{
    const double now = environment_.uptime();
    if (minimumInterval > now - lastLectureThemeAdvanceUptime_)
        return false;
    lastLectureThemeAdvanceUptime_ = now;

    LectureTheme nextTheme = LectureTheme::transparent;
    switch (lectureTheme_) {
    case LectureTheme::transparent:
        nextTheme = LectureTheme::blackboard;
        break;
    case LectureTheme::blackboard:
        nextTheme = LectureTheme::whiteboard;
        break;
    case LectureTheme::whiteboard:
        nextTheme = slideDeckLoader_->pageCount() >= 1 ? LectureTheme::slideDeck : LectureTheme::transparent;
        break;
    case LectureTheme::slideDeck:
        nextTheme = LectureTheme::transparent;
        break;
    }
    setLectureTheme(nextTheme);
    return true;
}

void AppSettings::resetPresentationStandbyText()
{
    setPresentationStandbyTitle(PresentationStandbyDefaults::title());
    setPresentationStandbyMessage(PresentationStandbyDefaults::message());
    setPresentationStandbyFooter(PresentationStandbyDefaults::footer());
    setPresentationStandbyTitleSize(PresentationStandbyDefaults::titleSize);
    setPresentationStandbyMessageSize(PresentationStandbyDefaults::messageSize);
}

bool AppSettings::isPresentationStandbyTemplateActive(const PresentationStandbyTemplate& standbyTemplate) const
{
    return PresentationStandbyDefaults::matches(
        standbyTemplate, presentationStandbyTitle(), presentationStandbyMessage(), presentationStandbyFooter());
}

void AppSettings::applyPresentationStandbyTemplate(const PresentationStandbyTemplate& standbyTemplate)
{
    setPresentationStandbyTitle(standbyTemplate.title);
    setPresentationStandbyMessage(standbyTemplate.message);
    setPresentationStandbyFooter(standbyTemplate.footer);
}

std::optional<LectureDisplayRole> AppSettings::lectureDisplayRole(quint32 displayID) const
{
    if (displayID == presenterDisplayID())
        return LectureDisplayRole::presenter;
    if (displayID == controlDisplayID())
        return LectureDisplayRole::control;
    return std::nullopt;
}

DrawLineStyle AppSettings::effectiveLineStyle() const
{
    return mode_ == OverlayMode::presentation ? presentationLineStyle() : drawLineStyle();
}

// Provider members

QMetaObject::Connection AppSettings::announceChanges(QObject* context, std::function<void()> handler)
{
    return connect(this, &AppSettings::objectWillChange, context, std::move(handler));
}

QMetaObject::Connection AppSettings::lectureBackdropStateDidChange(QObject* context, std::function<void()> handler)
{
    return announceChanges(context, std::move(handler));
}

QMetaObject::Connection AppSettings::liveShareStateDidChange(QObject* context, std::function<void()> handler)
{
    return announceChanges(context, std::move(handler));
}

QMetaObject::Connection AppSettings::thumbnailOverlayStateDidChange(QObject* context, std::function<void()> handler)
{
    return announceChanges(context, std::move(handler));
}

QMetaObject::Connection AppSettings::blackboardPageIndexPublisher(QObject* context, std::function<void(int)> handler)
{
    handler(blackboardPageIndex_);
    return connect(this, &AppSettings::blackboardPageIndexChanged, context, std::move(handler));
}

bool AppSettings::recordingSessionIsRecording()
{
    return sessionRecorder()->isRecording();
}

QList<RecordingHUDTimelineEvent> AppSettings::recordingHUDTimelineEvents()
{
    return hudTimelineEvents(sessionRecorder()->session());
}

QList<RecordingHUDTimelineEvent> AppSettings::hudTimelineEvents(const std::optional<LectureSession>& session)
{
    QList<RecordingHUDTimelineEvent> marks;
    if (!session)
        return marks;
    for (const SessionTimedEvent& timed : session->events) {
        switch (timed.event.kind) {
        case SessionEvent::Kind::slideChanged:
            marks.append({ timed.elapsedSeconds, RecordingHUDTimelineEventKind::slideChanged() });
            break;
        case SessionEvent::Kind::bookmark:
            marks.append(
                { timed.elapsedSeconds, RecordingHUDTimelineEventKind::bookmark(hudCategory(timed.event.category)) });
            break;
        default:
            break;
        }
    }
    return marks;
}
