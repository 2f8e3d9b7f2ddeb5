#include "SettingsHarness.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A value unlike the given one, for the property types the settings groups use; invalid for
// the enumerations, which the caller sets itself.
QVariant changedValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Double:
        // A little below the default, which keeps every setting inside the range it is held to.
        return value.toDouble() * 0.9 + 0.01;
    case QMetaType::Int:
        return value.toInt() + 3;
    case QMetaType::UInt:
        return value.toUInt() + 7;
    case QMetaType::QString:
        return value.toString() + QStringLiteral(" (edited)");
    case QMetaType::QColor:
        return QColor::fromRgb(10, 20, 30, 200);
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<std::optional<QString>>())
        return QVariant::fromValue(std::optional<QString>(QStringLiteral("device-1")));
    return {};
}

// The names of the stored settings: the keys that are also properties.
QStringList storedPropertyNames(const AppSettings& settings)
{
    QStringList names;
    for (const QString& key : AppSettings::resettablePreferenceKeys()) {
        if (settings.metaObject()->indexOfProperty(key.toUtf8().constData()) >= 0)
            names.append(key);
    }
    return names;
}

} // namespace

TEST(AppSettingsPersistence, EveryChangedSettingReadsBackAfterARestart)
{
    SettingsHarness harness;
    auto settings = harness.make();
    const QStringList names = storedPropertyNames(*settings);
    ASSERT_EQ(names.size(), 80);

    QStringList setBySelf;
    for (const QString& name : names) {
        const QByteArray property = name.toUtf8();
        const QVariant changed = changedValue(settings->property(property.constData()));
        if (changed.isValid())
            ASSERT_TRUE(settings->setProperty(property.constData(), changed)) << property.constData();
        else
            setBySelf.append(name);
    }
    settings->setScreenshotPostAction(ScreenshotPostAction::both);
    settings->setScreenshotNaming(ScreenshotNamingMode::timestamp);
    settings->setWebcamPIPCorner(WebcamPIPWindow::Corner::topLeft);
    settings->setWebcamPIPShape(WebcamPIPWindow::Shape::rounded);
    settings->setAnnotationTool(AnnotationTool::blur);
    settings->setClickEffectStyle(ClickEffectStyle::pobblePaw);
    settings->setKeyDisplayPosition(KeyDisplayPosition::topCenter);
    settings->setDrawTool(DrawingTool::spotlightBox);
    settings->setDrawFillStyle(DrawFillStyle::crossHatch);
    settings->setDrawLineStyle(DrawLineStyle::dashed);
    settings->setPresentationLineStyle(DrawLineStyle::dotted);
    settings->setRecordingMaxResolution(RecordingResolutionCap::hd);
    settings->setRecordingMaxFPS(RecordingFrameRate::fps25);
    settings->setVoiceRecordingQuality(VoiceRecordingQuality::studio);
    settings->setLectureChromeTheme(LectureChromeTheme::light);
    settings->setLectureToolbarPosition(LectureToolbarPosition::bottom);
    settings->setSlideDeckLetterboxStyle(LetterboxStyle::darkGradient);
    EXPECT_EQ(setBySelf.size(), 17) << setBySelf.join(QLatin1Char(' ')).toStdString();

    QVariantMap before;
    for (const QString& name : names)
        before.insert(name, settings->property(name.toUtf8().constData()));
    settings.reset();
    harness.restart();

    const auto reloaded = harness.make();
    SettingsHarness fresh;
    const auto defaults = fresh.make();
    for (const QString& name : names) {
        const QByteArray property = name.toUtf8();
        EXPECT_EQ(reloaded->property(property.constData()), before.value(name)) << property.constData();
        EXPECT_NE(defaults->property(property.constData()), before.value(name))
            << property.constData() << " was not changed by the test";
    }
}

TEST(AppSettingsPersistence, AnAssignmentAnnouncesFirstThenWritesTheKeyAtOnce)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    QStringList order;
    QObject::connect(settings.get(), &AppSettings::objectWillChange, [&] {
        order.append(harness.standard().contains(QStringLiteral("drawColor")) ? QStringLiteral("will (stored)")
                                                                              : QStringLiteral("will"));
    });
    QObject::connect(settings.get(), &AppSettings::drawColorChanged, [&](const QColor& colour) {
        order.append(harness.standard().contains(QStringLiteral("drawColor")) ? QStringLiteral("changed (stored)")
                                                                              : QStringLiteral("changed"));
        EXPECT_EQ(colour, QColor(Qt::blue));
    });
    settings->setDrawColor(Qt::blue);
    EXPECT_EQ(order, (QStringList { QStringLiteral("will"), QStringLiteral("changed (stored)") }));

    // The same value again is written again.
    harness.standard().remove(QStringLiteral("drawColor"));
    settings->setDrawColor(Qt::blue);
    EXPECT_TRUE(harness.standard().contains(QStringLiteral("drawColor")));
}

TEST(AppSettingsPersistence, VoiceGainIsClampedOnlyInTheStore)
{
    struct Case {
        double assigned, stored;
    };
    const Case cases[] = { { 10.0, 4.0 }, { 0.2, 0.5 }, { 2.5, 2.5 }, { std::nan(""), 1.0 }, { INFINITY, 1.0 } };
    SettingsHarness harness;
    const auto settings = harness.make();
    for (const Case& c : cases) {
        settings->setVoiceRecordingGain(c.assigned);
        if (std::isnan(c.assigned))
            EXPECT_TRUE(std::isnan(settings->voiceRecordingGain()));
        else
            EXPECT_EQ(settings->voiceRecordingGain(), c.assigned);
        EXPECT_DOUBLE_EQ(harness.standard().value(QStringLiteral("voiceRecordingGain")).toDouble(), c.stored);
    }
}

TEST(AppSettingsPersistence, NoDeviceRemovesItsKey)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    settings->setWebcamDeviceUID(QStringLiteral("cam-2"));
    EXPECT_EQ(harness.standard().value(QStringLiteral("webcamDeviceUID")).toString(), QStringLiteral("cam-2"));
    settings->setWebcamDeviceUID(std::nullopt);
    EXPECT_FALSE(harness.standard().contains(QStringLiteral("webcamDeviceUID")));
}

TEST(AppSettingsPersistence, TheEffectsARecordingSwitchedOnAreStillKnownAfterACrash)
{
    // Stored before the recording switches the effects on: a process that is killed then finds
    // them at its next start. Anything else under the key is no snapshot.
    SettingsHarness harness;
    const RecordingSettings::EffectsSnapshot before { false, true, false };
    {
        const auto settings = harness.make();
        EXPECT_FALSE(settings->recordingEffectsToRestore());
        settings->setRecordingEffectsToRestore(before);
        settings->setKeyDisplayEnabled(true);
    }
    harness.restart();
    {
        const auto settings = harness.make();
        EXPECT_EQ(settings->recordingEffectsToRestore(), before);
        EXPECT_TRUE(settings->keyDisplayEnabled());
        settings->setRecordingEffectsToRestore(std::nullopt);
        EXPECT_FALSE(harness.standard().contains(QStringLiteral("recordingEffectsToRestore")));
    }
    for (const char* stored :
        { R"({"recordingEffectsToRestore": true})",
            R"({"recordingEffectsToRestore": {"cursorHaloEnabled": true, "clickEffectsEnabled": 1}})",
            R"({"recordingEffectsToRestore": {"cursorHaloEnabled": true, "clickEffectsEnabled": true, "keyDisplayEnabled": "no"}})" }) {
        SCOPED_TRACE(stored);
        harness.writeStandardFile(stored);
        EXPECT_FALSE(harness.make()->recordingEffectsToRestore());
    }
    EXPECT_FALSE(RecordingSettings::preferenceKeys().contains(QStringLiteral("recordingEffectsToRestore")))
        << "a reset of the preferences during a recording would lose the teacher's effects";
}

TEST(AppSettingsPersistence, LanguageIsWrittenOnlyWhenItChanges)
{
    SettingsHarness harness;
    harness.writeStandardFile(R"({"AppleLanguages": ["en-GB"]})");
    const auto settings = harness.make();
    EXPECT_EQ(settings->language(), AppLanguage::english);
    // Start-up found the same language and wrote nothing.
    EXPECT_EQ(harness.standard().value(QStringLiteral("AppleLanguages")).toStringList(),
        QStringList { QStringLiteral("en-GB") });

    QSignalSpy changes(settings.get(), &AppSettings::languageChanged);
    settings->setLanguage(AppLanguage::khmer);
    EXPECT_EQ(harness.standard().value(QStringLiteral("AppleLanguages")).toStringList(),
        QStringList { QStringLiteral("km") });

    harness.standard().remove(QStringLiteral("AppleLanguages"));
    settings->setLanguage(AppLanguage::khmer);
    EXPECT_FALSE(harness.standard().contains(QStringLiteral("AppleLanguages")));
    EXPECT_EQ(changes.size(), 2);
}

TEST(AppSettingsPersistence, ResetRemovesExactlyThePreferenceKeysAndStoresTheDefaultsAgain)
{
    const QStringList& keys = AppSettings::resettablePreferenceKeys();
    ASSERT_EQ(keys.size(), 84);
    ASSERT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 84);

    SettingsHarness harness;
    harness.writeStandardFile(R"({
        "AppleLanguages": ["ko"],
        "capturePanel.cardOrder.v1": ["recent", "lecture"],
        "drawingToolbar.savedOrigin": {"x": 10, "y": 20},
        "sessionStorageBookmark": {"$data": "AAH/"},
        "recordTovanUI": true,
        "recordVostikUI": false,
        "recordingAudioDeviceInitialized": true,
        "recordingAudioDeviceUID": "mic-1",
        "webcamDeviceUID": "cam-1"
    })");
    const auto settings = harness.make();
    settings->setSpotlightRadius(99.0);
    settings->setDrawTool(DrawingTool::eraser);
    settings->setSessionStoragePath(QStringLiteral("/srv/talks"));
    settings->setLanguage(AppLanguage::english);
    settings->setMode(OverlayMode::draw);
    ASSERT_TRUE(settings->recordQuorlinUI());

    settings->resetPersistedPreferences();

    EXPECT_DOUBLE_EQ(settings->spotlightRadius(), 130.0);
    EXPECT_EQ(settings->drawTool(), DrawingTool::brush);
    EXPECT_FALSE(settings->recordQuorlinUI());
    EXPECT_FALSE(settings->webcamDeviceUID());
    EXPECT_FALSE(settings->recordingAudioDeviceUID());
    // Live state and the language stay.
    EXPECT_EQ(settings->mode(), OverlayMode::draw);
    EXPECT_EQ(settings->language(), AppLanguage::english);

    harness.restart();
    UserDefaults& store = harness.standard();
    const QStringList absent { QStringLiteral("recordTovanUI"),
        QStringLiteral("recordVostikUI"), QStringLiteral("webcamDeviceUID"),
        QStringLiteral("recordingAudioDeviceUID") };
    for (const QString& key : keys)
        EXPECT_EQ(store.contains(key), !absent.contains(key)) << key.toStdString();
    EXPECT_EQ(store.value(QStringLiteral("recordQuorlinUI")), QVariant(false));
    // The session folder stays, so the sessions recorded there stay in the replay.
    EXPECT_EQ(store.value(QStringLiteral("sessionStoragePath")).toString(), QStringLiteral("/srv/talks"));
    EXPECT_TRUE(store.contains(QStringLiteral("sessionStorageBookmark")));
    EXPECT_DOUBLE_EQ(store.value(QStringLiteral("spotlightRadius")).toDouble(), 130.0);
    EXPECT_EQ(store.value(QStringLiteral("drawTool")).toString(), QStringLiteral("brush"));
    EXPECT_EQ(store.value(QStringLiteral("screenshotDisplayID")).toLongLong(), 42);
    EXPECT_EQ(store.value(QStringLiteral("recordingMaxFPS")).toInt(), 60);
    EXPECT_EQ(store.value(QStringLiteral("recordingAudioDeviceInitialized")), QVariant(true));
    EXPECT_EQ(store.value(QStringLiteral("AppleLanguages")).toStringList(), QStringList { QStringLiteral("en") });
    EXPECT_EQ(store.value(QStringLiteral("capturePanel.cardOrder.v1")).toStringList(),
        (QStringList { QStringLiteral("recent"), QStringLiteral("lecture") }));
    EXPECT_TRUE(store.contains(QStringLiteral("drawingToolbar.savedOrigin")));
    EXPECT_EQ(store.value(QStringLiteral("quorlinLegacyDefaultsMigrated")), QVariant(true));

    // The next start loads the stored defaults, colours included.
    const auto relaunched = harness.make();
    EXPECT_EQ(relaunched->haloColor(), QColor::fromRgb(255, 204, 0));
    EXPECT_EQ(relaunched->drawColor(), DrawingSettings::defaultDrawColor());
}

// The application's own settings (the standard store) as a case of a test program finds them:
// what it would find alone, whatever cases ran before it in the process. Each case of the pair
// checks that, then leaves its own choice behind for the other.
namespace {

void startsOnTheDefaultToolAndLeaves(DrawingTool left)
{
    SettingsHarness empty;
    const DrawingTool defaultTool = empty.make()->drawTool();
    ASSERT_NE(left, defaultTool);
    {
        AppSettings settings;
        EXPECT_EQ(settings.drawTool(), defaultTool);
        settings.setDrawTool(left);
    }
    EXPECT_EQ(AppSettings().drawTool(), left);
}

} // namespace

TEST(AppSettingsBetweenCases, ACaseLeavesTheSelectionToolChosen)
{
    startsOnTheDefaultToolAndLeaves(DrawingTool::select);
}

TEST(AppSettingsBetweenCases, AnotherCaseLeavesTheEraserChosen)
{
    startsOnTheDefaultToolAndLeaves(DrawingTool::eraser);
}
