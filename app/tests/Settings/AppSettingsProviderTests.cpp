#include "SettingsHarness.h"

#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <gtest/gtest.h>

TEST(AppSettingsProviders, AWriteThroughAnInterfaceIsStoredAndAnnounced)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    QObject context;
    int backdrop = 0, liveShare = 0, overview = 0;
    settings->lectureBackdropStateDidChange(&context, [&] { ++backdrop; });
    settings->liveShareStateDidChange(&context, [&] { ++liveShare; });
    settings->thumbnailOverlayStateDidChange(&context, [&] { ++overview; });

    AnnotationEditorSettingsProviding& editor = *settings;
    editor.setAnnotationLineWidth(9.0);
    EXPECT_DOUBLE_EQ(harness.standard().value(QStringLiteral("annotationLineWidth")).toDouble(), 9.0);
    EXPECT_DOUBLE_EQ(settings->annotationLineWidth(), 9.0);
    EXPECT_EQ(backdrop, 1);
    EXPECT_EQ(liveShare, 1);
    EXPECT_EQ(overview, 1);

    ScrollCaptureSettingsProviding& scrolling = *settings;
    scrolling.setScrollCaptureMaxFrames(120);
    RecordingTrimSettingsProviding& trim = *settings;
    trim.setAutoZoomFactor(3.0);
    WebcamPIPSettingsProviding& webcam = *settings;
    webcam.setWebcamPIPEnabled(true);
    DrawFontPanelSettingsProviding& fonts = *settings;
    fonts.setDrawFontName(QStringLiteral("DejaVuSans"));
    EXPECT_EQ(harness.standard().value(QStringLiteral("scrollCaptureMaxFrames")).toInt(), 120);
    EXPECT_DOUBLE_EQ(harness.standard().value(QStringLiteral("autoZoomFactor")).toDouble(), 3.0);
    EXPECT_EQ(harness.standard().value(QStringLiteral("webcamPIPEnabled")), QVariant(true));
    EXPECT_EQ(harness.standard().value(QStringLiteral("drawFontName")).toString(), QStringLiteral("DejaVuSans"));
    EXPECT_EQ(backdrop, 5);
}

TEST(AppSettingsProviders, ThePageOverviewSetsTheCountAlone)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    settings->setBlackboardPageCount(10);
    settings->setBlackboardPageIndex(8);
    ThumbnailOverlaySettingsProviding& overview = *settings;
    overview.setBlackboardPageCount(3);
    EXPECT_EQ(settings->blackboardPageCount(), 3);
    EXPECT_EQ(settings->blackboardPageIndex(), 8);
}

TEST(AppSettingsProviders, ThePageIndexPublisherStartsWithTheCurrentPageAndRepeatsValues)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    settings->setBlackboardPageIndex(2);
    QList<int> received;
    QObject context;
    SessionRecorderSettingsProviding& recorderSettings = *settings;
    recorderSettings.blackboardPageIndexPublisher(&context, [&](int index) { received.append(index); });
    settings->setBlackboardPageIndex(3);
    settings->setBlackboardPageIndex(3);
    EXPECT_EQ(received, (QList<int> { 2, 3, 3 }));
}

TEST(AppSettingsProviders, ObjectsAreAlwaysTheSameInstances)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    LiveShareSettingsProviding& liveShare = *settings;
    SlideThumbnailRenderSettingsProviding& thumbnails = *settings;
    EXPECT_EQ(liveShare.slideDeckLoader(), thumbnails.slideDeckLoader());
    EXPECT_EQ(liveShare.blackboardPagesStore(), thumbnails.blackboardPagesStore());
    EXPECT_NE(settings->blackboardPagesStore(), nullptr);
    SessionRecorder* recorder = settings->sessionRecorder();
    EXPECT_EQ(settings->sessionRecorder(), recorder);
}

TEST(AppSettingsProviders, TheHUDShowsNothingBeforeTheFirstSession)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    RecordingHUDStateProviding& hud = *settings;
    EXPECT_FALSE(hud.recordingSessionIsRecording());
    EXPECT_TRUE(hud.recordingHUDTimelineEvents().isEmpty());
    EXPECT_FALSE(hud.recordingStartDate());
    settings->setRecordingStartDate(QDateTime::fromSecsSinceEpoch(1700000000));
    settings->setIsRecordingPaused(true);
    EXPECT_EQ(hud.recordingStartDate(), QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_TRUE(hud.isRecordingPaused());
}

TEST(AppSettingsProviders, TheHUDMarksAreTheSessionsSlideChangesAndBookmarks)
{
    LectureSession session;
    session.events = {
        { 0.0, SessionEvent::slideChanged(0) },
        { 3.0, SessionEvent::drawingAdded(0, {}) },
        { 5.0, SessionEvent::bookmark(QStringLiteral("Intro"), SessionBookmarkCategory::chapter) },
        { 7.0, SessionEvent::timer(SessionEvent::Kind::timerPaused) },
        { 9.0, SessionEvent::bookmark(QString(), std::nullopt) },
    };
    const QList<RecordingHUDTimelineEvent> expected {
        { 0.0, RecordingHUDTimelineEventKind::slideChanged() },
        { 5.0, RecordingHUDTimelineEventKind::bookmark(RecordingHUDBookmarkCategory::chapter) },
        { 9.0, RecordingHUDTimelineEventKind::bookmark(std::nullopt) },
    };
    EXPECT_EQ(AppSettings::hudTimelineEvents(session), expected);
    EXPECT_TRUE(AppSettings::hudTimelineEvents(std::nullopt).isEmpty());

    // Every category maps to the HUD's case of the same name.
    const QList<RecordingHUDBookmarkCategory> hudCategories { RecordingHUDBookmarkCategory::note,
        RecordingHUDBookmarkCategory::important, RecordingHUDBookmarkCategory::question,
        RecordingHUDBookmarkCategory::conclusion, RecordingHUDBookmarkCategory::chapter };
    const QList<SessionBookmarkCategory> categories = allCases<SessionBookmarkCategory>();
    for (qsizetype i = 0; i < categories.size(); ++i) {
        LectureSession one;
        one.events = { { 1.0, SessionEvent::bookmark(QString(), categories.at(i)) } };
        EXPECT_EQ(AppSettings::hudTimelineEvents(one).at(0).kind.category, hudCategories.at(i));
    }
}

TEST(AppSettingsProviders, SlideDeckThemeIsOnlyTheSlideDeck)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    settings->slideDeckLoader()->setPageCount(4);
    for (const LectureTheme theme : allCases<LectureTheme>()) {
        settings->setLectureTheme(theme);
        EXPECT_EQ(settings->isSlideDeckTheme(), theme == LectureTheme::slideDeck);
        EXPECT_EQ(settings->lectureBackdropTheme(), theme);
    }
}

TEST(AppSettingsProviders, ThePointerOverlayAndMagnifierReadTheLiveOverlayGroup)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    settings->setSpotlightRadius(200.0);
    settings->setHaloColor(Qt::cyan);
    settings->setClickEffectStyle(ClickEffectStyle::pobblePaw);
    settings->setZoomFactor(3.5);
    const OverlaySettingsProviding& overlay = *settings;
    const ZoomSettingsProviding& zoom = *settings;
    EXPECT_DOUBLE_EQ(overlay.spotlightRadius(), 200.0);
    EXPECT_EQ(overlay.haloColor(), QColor(Qt::cyan));
    EXPECT_EQ(overlay.clickEffectStyle(), ClickEffectStyle::pobblePaw);
    EXPECT_DOUBLE_EQ(overlay.clickEffectDuration(), 0.6);
    EXPECT_DOUBLE_EQ(zoom.zoomFactor(), 3.5);
    EXPECT_DOUBLE_EQ(zoom.zoomRadius(), 140.0);
}
