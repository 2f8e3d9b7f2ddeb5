#include "SettingsHarness.h"

#include <QuorlinApp/Settings/DrawingSettings.h>

#include <QuorlinCore/Localization/L.h>

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

TEST(AppSettingsLoad, FirstStartOnAnEmptyStoreWritesOnlyTheFlagAndTheMicrophoneMarker)
{
    SettingsHarness harness;
    const auto settings = harness.make();

    QStringList written = harness.standard().allKeys();
    written.sort();
    EXPECT_EQ(written,
        (QStringList {
            QStringLiteral("quorlinLegacyDefaultsMigrated"), QStringLiteral("recordingAudioDeviceInitialized") }));

    // Live state.
    EXPECT_EQ(settings->mode(), OverlayMode::none);
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::transparent);
    EXPECT_EQ(settings->presentationPointerEffect(), PresentationPointerEffect::none);
    EXPECT_EQ(settings->blackboardPageCount(), 1);
    EXPECT_EQ(settings->blackboardPageIndex(), 0);
    EXPECT_EQ(settings->drawNumberStampCounter(), 1);
    EXPECT_FALSE(settings->recordingStartDate());

    // One property of every kind from every group.
    EXPECT_FALSE(settings->autoZoomEnabled());
    EXPECT_DOUBLE_EQ(settings->autoZoomFactor(), 1.8);
    EXPECT_DOUBLE_EQ(settings->autoZoomTransitionSeconds(), 0.35);
    EXPECT_EQ(settings->screenshotDisplayID(), 42u);
    EXPECT_EQ(settings->screenshotPostAction(), ScreenshotPostAction::annotate);
    EXPECT_EQ(settings->screenshotNaming(), ScreenshotNamingMode::withApp);
    EXPECT_DOUBLE_EQ(settings->scrollCaptureInterval(), 0.8);
    EXPECT_EQ(settings->scrollCaptureAutoStep(), 6);
    EXPECT_EQ(settings->scrollCaptureMaxFrames(), 80);
    EXPECT_FALSE(settings->webcamPIPEnabled());
    EXPECT_FALSE(settings->webcamDeviceUID());
    EXPECT_EQ(settings->webcamPIPCorner(), WebcamPIPWindow::Corner::bottomRight);
    EXPECT_EQ(settings->webcamPIPShape(), WebcamPIPWindow::Shape::circle);
    EXPECT_EQ(settings->annotationTool(), AnnotationTool::arrow);
    EXPECT_EQ(settings->annotationColor(), QColor::fromRgb(255, 59, 48));
    EXPECT_DOUBLE_EQ(settings->annotationBlurRadius(), 15.0);
    EXPECT_FALSE(settings->autoRecordSession());
    EXPECT_EQ(settings->sessionStoragePath(), QString());
    EXPECT_TRUE(settings->cursorHaloEnabled());
    EXPECT_FALSE(settings->laserPointerEnabled());
    EXPECT_TRUE(settings->clickEffectsEnabled());
    EXPECT_TRUE(settings->keyDisplayEnabled());
    EXPECT_DOUBLE_EQ(settings->spotlightRadius(), 130.0);
    EXPECT_DOUBLE_EQ(settings->dimOpacity(), 0.55);
    EXPECT_EQ(settings->haloColor(), QColor::fromRgb(255, 204, 0));
    EXPECT_EQ(settings->rightClickColor(), QColor::fromRgb(255, 45, 85));
    EXPECT_EQ(settings->clickEffectStyle(), ClickEffectStyle::ring);
    EXPECT_EQ(settings->keyDisplayPosition(), KeyDisplayPosition::bottomCenter);
    EXPECT_DOUBLE_EQ(settings->zoomFactor(), 2.5);
    EXPECT_DOUBLE_EQ(settings->zoomRadius(), 140.0);
    EXPECT_EQ(settings->drawTool(), DrawingTool::brush);
    EXPECT_EQ(settings->drawColor(), DrawingSettings::defaultDrawColor());
    EXPECT_EQ(settings->drawBackgroundColor(), DrawingSettings::defaultDrawBackgroundColor());
    EXPECT_EQ(settings->drawFillStyle(), DrawFillStyle::solid);
    EXPECT_TRUE(settings->drawingToolbarIdleTransparencyEnabled());
    EXPECT_DOUBLE_EQ(settings->drawAutoFadeDuration(), 5.0);
    EXPECT_DOUBLE_EQ(settings->drawFontSize(), 24.0);
    EXPECT_EQ(settings->drawLineStyle(), DrawLineStyle::solid);
    EXPECT_TRUE(settings->drawCornerRound());
    EXPECT_DOUBLE_EQ(settings->drawOpacity(), 1.0);
    EXPECT_EQ(settings->recordingDisplayID(), 42u);
    EXPECT_FALSE(settings->recordingAudioDeviceUID());
    EXPECT_EQ(settings->recordingCountdownSeconds(), 3);
    EXPECT_EQ(settings->recordingMaxResolution(), RecordingResolutionCap::qhd2k);
    EXPECT_EQ(settings->recordingMaxFPS(), RecordingFrameRate::fps60);
    EXPECT_EQ(settings->voiceRecordingQuality(), VoiceRecordingQuality::high);
    EXPECT_DOUBLE_EQ(settings->voiceRecordingGain(), 1.0);
    EXPECT_TRUE(settings->recordLectureToolsInRecording());
    EXPECT_FALSE(settings->recordQuorlinUI());
    EXPECT_EQ(settings->lectureChromeTheme(), LectureChromeTheme::dark);
    EXPECT_EQ(settings->lectureToolbarPosition(), LectureToolbarPosition::top);
    EXPECT_EQ(settings->presenterDisplayID(), 0u);
    EXPECT_EQ(settings->slideDeckLetterboxStyle(), LetterboxStyle::black);
    EXPECT_EQ(settings->presentationStandbyTitle(),
        L::t(QStringLiteral("발표 대기 중"), QStringLiteral("Presentation standby"), QString()));
    EXPECT_EQ(settings->presentationStandbyFooter(), QStringLiteral("Quorlin"));
    EXPECT_DOUBLE_EQ(settings->presentationStandbyTitleSize(), 34.0);
    EXPECT_DOUBLE_EQ(settings->presentationStandbyMessageSize(), 16.0);
}

// Each stored value alone, read through the settings object.
TEST(AppSettingsLoad, StoredValuesOfTheWrongKindReadAsTheDefault)
{
    using Check = std::function<void(AppSettings&)>;
    struct Case {
        const char* json;
        Check check;
    };
    const Case cases[] = {
        { R"({"autoZoomEnabled": "YES"})", [](AppSettings& s) { EXPECT_FALSE(s.autoZoomEnabled()); } },
        { R"({"autoZoomEnabled": 2})", [](AppSettings& s) { EXPECT_FALSE(s.autoZoomEnabled()); } },
        { R"({"autoZoomEnabled": 1})", [](AppSettings& s) { EXPECT_TRUE(s.autoZoomEnabled()); } },
        { R"({"scrollCaptureAutoStep": 7.5})", [](AppSettings& s) { EXPECT_EQ(s.scrollCaptureAutoStep(), 6); } },
        { R"({"scrollCaptureAutoStep": 12.0})", [](AppSettings& s) { EXPECT_EQ(s.scrollCaptureAutoStep(), 12); } },
        { R"({"recordingMaxFPS": 30})",
            [](AppSettings& s) { EXPECT_EQ(s.recordingMaxFPS(), RecordingFrameRate::fps30); } },
        { R"({"recordingMaxFPS": 50})",
            [](AppSettings& s) { EXPECT_EQ(s.recordingMaxFPS(), RecordingFrameRate::fps60); } },
        { R"({"recordingMaxFPS": 30.5})",
            [](AppSettings& s) { EXPECT_EQ(s.recordingMaxFPS(), RecordingFrameRate::fps60); } },
        { R"({"recordingMaxFPS": "30"})",
            [](AppSettings& s) { EXPECT_EQ(s.recordingMaxFPS(), RecordingFrameRate::fps60); } },
        { R"({"voiceRecordingGain": 0.1})", [](AppSettings& s) { EXPECT_DOUBLE_EQ(s.voiceRecordingGain(), 0.5); } },
        { R"({"voiceRecordingGain": 9})", [](AppSettings& s) { EXPECT_DOUBLE_EQ(s.voiceRecordingGain(), 4.0); } },
        { R"({"voiceRecordingGain": 2.5})", [](AppSettings& s) { EXPECT_DOUBLE_EQ(s.voiceRecordingGain(), 2.5); } },
        { R"({"recordingMaxResolution": "4k"})",
            [](AppSettings& s) { EXPECT_EQ(s.recordingMaxResolution(), RecordingResolutionCap::qhd2k); } },
        { R"({"screenshotPostAction": "OCR"})",
            [](AppSettings& s) { EXPECT_EQ(s.screenshotPostAction(), ScreenshotPostAction::annotate); } },
        { R"({"screenshotNaming": ""})",
            [](AppSettings& s) { EXPECT_EQ(s.screenshotNaming(), ScreenshotNamingMode::withApp); } },
        { R"({"screenshotNaming": "timestamp"})",
            [](AppSettings& s) { EXPECT_EQ(s.screenshotNaming(), ScreenshotNamingMode::timestamp); } },
        { R"({"webcamPIPShape": "Rounded"})",
            [](AppSettings& s) { EXPECT_EQ(s.webcamPIPShape(), WebcamPIPWindow::Shape::circle); } },
        { R"({"screenshotDisplayID": -1})", [](AppSettings& s) { EXPECT_EQ(s.screenshotDisplayID(), 42u); } },
        { R"({"screenshotDisplayID": "7"})", [](AppSettings& s) { EXPECT_EQ(s.screenshotDisplayID(), 42u); } },
        { R"({"presenterDisplayID": -1})", [](AppSettings& s) { EXPECT_EQ(s.presenterDisplayID(), 0u); } },
        { R"({"presenterDisplayID": 4294967295})",
            [](AppSettings& s) { EXPECT_EQ(s.presenterDisplayID(), 4294967295u); } },
        { R"({"annotationColor": {"$data": "AAH/"}})",
            [](AppSettings& s) { EXPECT_EQ(s.annotationColor(), QColor::fromRgb(255, 59, 48)); } },
        { R"({"clickEffectStyle": "Ring"})",
            [](AppSettings& s) { EXPECT_EQ(s.clickEffectStyle(), ClickEffectStyle::ring); } },
        { R"({"clickEffectStyle": "pobblePaw"})",
            [](AppSettings& s) { EXPECT_EQ(s.clickEffectStyle(), ClickEffectStyle::pobblePaw); } },
        { R"({"keyDisplayPosition": "topLeft"})",
            [](AppSettings& s) { EXPECT_EQ(s.keyDisplayPosition(), KeyDisplayPosition::bottomCenter); } },
        { R"({"drawTool": "pen"})", [](AppSettings& s) { EXPECT_EQ(s.drawTool(), DrawingTool::brush); } },
        { R"({"drawFillStyle": "zigzag"})",
            [](AppSettings& s) { EXPECT_EQ(s.drawFillStyle(), DrawFillStyle::solid); } },
        { R"({"drawLineStyle": "Dashed"})",
            [](AppSettings& s) { EXPECT_EQ(s.drawLineStyle(), DrawLineStyle::solid); } },
        { R"({"drawNumberStampStartValue": 3.0})",
            [](AppSettings& s) {
                EXPECT_EQ(s.drawNumberStampStartValue(), 3);
                EXPECT_EQ(s.drawNumberStampCounter(), 3);
            } },
        { R"({"drawNumberStampStartValue": 2.5})",
            [](AppSettings& s) { EXPECT_EQ(s.drawNumberStampStartValue(), 1); } },
        { R"({"lectureChromeTheme": "Light"})",
            [](AppSettings& s) { EXPECT_EQ(s.lectureChromeTheme(), LectureChromeTheme::dark); } },
        { R"({"slideDeckLetterboxStyle": "darkGradient"})",
            [](AppSettings& s) { EXPECT_EQ(s.slideDeckLetterboxStyle(), LetterboxStyle::darkGradient); } },
        { R"({"sessionStoragePath": 12})",
            [](AppSettings& s) { EXPECT_EQ(s.sessionStoragePath(), QStringLiteral("12")); } },
        { R"({"spotlightRadius": [130]})", [](AppSettings& s) { EXPECT_DOUBLE_EQ(s.spotlightRadius(), 130.0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SettingsHarness harness;
        harness.writeStandardFile(c.json);
        const auto settings = harness.make();
        c.check(*settings);
    }
}

TEST(AppSettingsLoad, NumbersOutOfRangeAreHeldToTheirRange)
{
    // What a hand-edited or hostile file can hold; every number lands where the code that uses it
    // can compute (a magnifier radius of 1e308 overflowed the loupe's integer geometry).
    SettingsHarness harness;
    harness.writeStandardFile(R"({"zoomRadius": 1e308, "zoomFactor": -1e308, "spotlightRadius": 1e300,
        "dimOpacity": 12, "haloRadius": -5, "haloOpacity": 0, "clickEffectDuration": 1e9,
        "scrollCaptureInterval": 0, "scrollCaptureOverlap": 9, "scrollCaptureAutoStep": 2147483647,
        "scrollCaptureMaxFrames": -2147483648, "autoZoomFactor": 1e308, "autoZoomHoldSeconds": -1,
        "autoZoomTransitionSeconds": 1e308, "presentationStandbyTitleSize": 1e308,
        "presentationStandbyMessageSize": 0, "annotationLineWidth": 1e308, "annotationFontSize": -1,
        "annotationBlurRadius": 1e308, "drawLineWidth": 1e308, "drawAutoFadeDuration": 1e308,
        "drawNumberStampStartValue": 2000000000, "drawFontSize": 1e308, "drawOpacity": 7,
        "recordingCountdownSeconds": 100000})");
    const auto settings = harness.make();
    struct Case {
        const char* name;
        double value;
        double expected;
    };
    const Case cases[] = {
        { "zoomRadius", settings->zoomRadius(), 300 },
        { "zoomFactor", settings->zoomFactor(), 1.5 },
        { "spotlightRadius", settings->spotlightRadius(), 400 },
        { "dimOpacity", settings->dimOpacity(), 0.9 },
        { "haloRadius", settings->haloRadius(), 10 },
        { "haloOpacity", settings->haloOpacity(), 0.1 },
        { "clickEffectDuration", settings->clickEffectDuration(), 2.0 },
        { "scrollCaptureInterval", settings->scrollCaptureInterval(), 0.3 },
        { "scrollCaptureOverlap", settings->scrollCaptureOverlap(), 0.4 },
        { "scrollCaptureAutoStep", double(settings->scrollCaptureAutoStep()), 12 },
        { "scrollCaptureMaxFrames", double(settings->scrollCaptureMaxFrames()), 20 },
        { "autoZoomFactor", settings->autoZoomFactor(), 3.0 },
        { "autoZoomHoldSeconds", settings->autoZoomHoldSeconds(), 0.5 },
        { "autoZoomTransitionSeconds", settings->autoZoomTransitionSeconds(), 2.0 },
        { "presentationStandbyTitleSize", settings->presentationStandbyTitleSize(), 96 },
        { "presentationStandbyMessageSize", settings->presentationStandbyMessageSize(), 10 },
        { "annotationLineWidth", settings->annotationLineWidth(), 50 },
        { "annotationFontSize", settings->annotationFontSize(), 6 },
        { "annotationBlurRadius", settings->annotationBlurRadius(), 100 },
        { "drawLineWidth", settings->drawLineWidth(), 100 },
        { "drawAutoFadeDuration", settings->drawAutoFadeDuration(), 30 },
        { "drawNumberStampStartValue", double(settings->drawNumberStampStartValue()), 99 },
        { "drawFontSize", settings->drawFontSize(), 72 },
        { "drawOpacity", settings->drawOpacity(), 1 },
        { "recordingCountdownSeconds", double(settings->recordingCountdownSeconds()), 10 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.value, c.expected) << c.name;
}

TEST(AppSettingsLoad, AWrongValueIsLeftStoredAndTheOtherKeysStillLoad)
{
    SettingsHarness harness;
    harness.writeStandardFile(
        R"({"spotlightRadius": "big", "zoomFactor": 3, "annotationColor": {"$data": "AAH/"}, "capturePanel.cardOrder.v1": ["record"]})");
    {
        const auto settings = harness.make();
        EXPECT_DOUBLE_EQ(settings->spotlightRadius(), 130.0);
        EXPECT_DOUBLE_EQ(settings->zoomFactor(), 3.0);
    }
    harness.restart();
    EXPECT_EQ(harness.standard().value(QStringLiteral("spotlightRadius")).toString(), QStringLiteral("big"));
    EXPECT_EQ(harness.standard().value(QStringLiteral("annotationColor")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(harness.standard().value(QStringLiteral("capturePanel.cardOrder.v1")).toStringList(),
        QStringList { QStringLiteral("record") });
    // Nothing but the two start-up markers was added: defaults are not written out.
    EXPECT_EQ(harness.standard().allKeys().size(), 6);
}

TEST(AppSettingsLoad, AnUnreadableFileLoadsTheDefaultsAndIsKeptAside)
{
    SettingsHarness harness;
    harness.writeStandardFile("{ \"spotlightRadius\": 200, oops");
    {
        const auto settings = harness.make();
        EXPECT_DOUBLE_EQ(settings->spotlightRadius(), 130.0);
        settings->setSpotlightRadius(150.0);
    }
    const QStringList aside = QDir(harness.folder()).entryList({ QStringLiteral("quorlin.json.unreadable-*") });
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(harness.folder()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ \"spotlightRadius\": 200, oops"));
    harness.restart();
    EXPECT_DOUBLE_EQ(harness.make()->spotlightRadius(), 150.0);
}

TEST(AppSettingsLoad, HaloAndLaserNeverLoadBothOn)
{
    struct Case {
        const char* json;
        bool halo, laser;
    };
    const Case cases[] = {
        { R"({"cursorHaloEnabled": true, "laserPointerEnabled": true})", true, false },
        { R"({"cursorHaloEnabled": false, "laserPointerEnabled": true})", false, true },
        { R"({"laserPointerEnabled": true})", true, false },
        { R"({"cursorHaloEnabled": false})", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SettingsHarness harness;
        harness.writeStandardFile(c.json);
        const auto settings = harness.make();
        EXPECT_EQ(settings->cursorHaloEnabled(), c.halo);
        EXPECT_EQ(settings->laserPointerEnabled(), c.laser);
    }
    // The stored laser value stays until the laser pointer is next assigned.
    SettingsHarness harness;
    harness.writeStandardFile(R"({"cursorHaloEnabled": true, "laserPointerEnabled": true})");
    harness.make();
    EXPECT_EQ(harness.standard().value(QStringLiteral("laserPointerEnabled")), QVariant(true));
}

TEST(AppSettingsLoad, TheMicrophoneIsTrustedOnlyOnceTheMarkerIsSet)
{
    SettingsHarness harness;
    harness.writeStandardFile(R"({"recordingAudioDeviceUID": "mic-7"})");
    EXPECT_FALSE(harness.make()->recordingAudioDeviceUID());
    EXPECT_EQ(harness.standard().value(QStringLiteral("recordingAudioDeviceInitialized")), QVariant(true));
    EXPECT_EQ(harness.standard().value(QStringLiteral("recordingAudioDeviceUID")).toString(), QStringLiteral("mic-7"));

    harness.restart();
    EXPECT_EQ(harness.make()->recordingAudioDeviceUID(), QStringLiteral("mic-7"));
}

TEST(AppSettingsLoad, FormerProductValuesAreCopiedOnceAndLoaded)
{
    SettingsHarness harness;
    harness.former().setValue(QStringLiteral("drawTool"), QStringLiteral("line"));
    harness.former().setValue(QStringLiteral("spotlightRadius"), 150);
    harness.standard().setValue(QStringLiteral("spotlightRadius"), 200);
    {
        const auto settings = harness.make();
        EXPECT_EQ(settings->drawTool(), DrawingTool::line);
        EXPECT_DOUBLE_EQ(settings->spotlightRadius(), 200.0);
    }
    // Once done, later changes of the former store are not copied.
    harness.former().setValue(QStringLiteral("zoomFactor"), 4);
    harness.restart();
    EXPECT_DOUBLE_EQ(harness.make()->zoomFactor(), 2.5);
}

TEST(AppSettingsLoad, TheRecordFlagComesFromItsFormerNames)
{
    struct Case {
        const char* json;
        bool loaded;
        QVariant storedAfter;
    };
    const Case cases[] = {
        { R"({"recordTovanUI": true})", true, true },
        { R"({"recordQuorlinUI": false, "recordTovanUI": true})", false, false },
        { R"({"recordTovanUI": "yes", "recordVostikUI": true})", true, true },
        { R"({})", false, QVariant() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SettingsHarness harness;
        harness.writeStandardFile(c.json);
        EXPECT_EQ(harness.make()->recordQuorlinUI(), c.loaded);
        EXPECT_EQ(harness.standard().value(QStringLiteral("recordQuorlinUI")), c.storedAfter);
    }
}

TEST(AppSettingsLoad, MissingStandbyTextsFollowTheLanguageOfTheLoad)
{
    // The localisation reads the language of the standard store at every lookup.
    UserDefaults& standard = UserDefaults::standard();
    const QVariant before = standard.value(QStringLiteral("AppleLanguages"));
    struct Case {
        const char* code;
        QString title, message;
    };
    const Case cases[] = {
        { "en", QStringLiteral("Presentation standby"), QStringLiteral("The lecture will begin shortly.") },
        { "ko", QStringLiteral("발표 대기 중"), QStringLiteral("잠시 후 강의가 시작됩니다.") },
        { "km", QStringLiteral("Presentation standby"), QStringLiteral("The lecture will begin shortly.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        standard.setValue(QStringLiteral("AppleLanguages"), QStringList { QString::fromLatin1(c.code) });
        SettingsHarness harness;
        const auto settings = harness.make();
        EXPECT_EQ(settings->presentationStandbyTitle(), c.title);
        EXPECT_EQ(settings->presentationStandbyMessage(), c.message);
        EXPECT_EQ(settings->presentationStandbyFooter(), QStringLiteral("Quorlin"));
        EXPECT_FALSE(harness.standard().contains(QStringLiteral("presentationStandbyTitle")));
    }
    standard.setValue(QStringLiteral("AppleLanguages"), before);
}
