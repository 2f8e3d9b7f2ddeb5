#include <QuorlinApp/Settings/SettingsDefaults.h>

#include <QuorlinCaptureKit/Screenshot/ScreenshotPostAction.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A store over a hand-written JSON file, so that values arrive exactly as a file holds them.
struct StoredFile {
    explicit StoredFile(const QByteArray& json)
    {
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(json);
        file.close();
        store = std::make_unique<UserDefaults>(path);
    }
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> store;
};

const QString key = QStringLiteral("k");

} // namespace

TEST(SettingsDefaults, BooleanReadsOnlyBooleansAndZeroOrOne)
{
    struct Case {
        const char* json;
        bool expected; // read with the fallback true
    };
    const Case cases[] = {
        { R"({"k": false})", false },
        { R"({"k": 0})", false },
        { R"({"k": 1})", true },
        { R"({"k": 0.0})", false },
        { R"({"k": "NO"})", true },
        { R"({"k": "YES"})", true },
        { R"({"k": 2})", true },
        { R"({"k": -1})", true },
        { R"({"k": 0.5})", true },
        { R"({"k": [false]})", true },
        { R"({"k": {}})", true },
        { R"({})", true },
    };
    for (const Case& c : cases) {
        StoredFile file(c.json);
        EXPECT_EQ(SettingsDefaults(*file.store).boolValue(key, true), c.expected) << c.json;
    }
}

TEST(SettingsDefaults, NumbersReadOnlyWhenTheyConvertWithoutLoss)
{
    struct Case {
        const char* json;
        int integer; // fallback 6
        double real; // fallback 0.25
        quint32 display; // fallback 77
    };
    const Case cases[] = {
        { R"({"k": 12})", 12, 12.0, 12 },
        { R"({"k": 12.0})", 12, 12.0, 12 },
        { R"({"k": 7.5})", 6, 7.5, 77 },
        { R"({"k": -1})", -1, -1.0, 77 },
        { R"({"k": 4294967295})", 6, 4294967295.0, 4294967295u },
        { R"({"k": 4294967296})", 6, 4294967296.0, 77 },
        { R"({"k": 9007199254740993})", 6, 0.25, 77 },
        { R"({"k": true})", 6, 0.25, 77 },
        { R"({"k": "30"})", 6, 0.25, 77 },
        { R"({"k": null})", 6, 0.25, 77 },
    };
    for (const Case& c : cases) {
        StoredFile file(c.json);
        const SettingsDefaults defaults(*file.store);
        EXPECT_EQ(defaults.integerValue(key, 6), c.integer) << c.json;
        EXPECT_EQ(defaults.doubleValue(key, 0.25), c.real) << c.json;
        EXPECT_EQ(defaults.displayIDValue(key, 77), c.display) << c.json;
    }
}

TEST(SettingsDefaults, TextAndEnumerationReads)
{
    struct Case {
        const char* json;
        std::optional<QString> text;
        ScreenshotPostAction action; // fallback annotate
    };
    const Case cases[] = {
        { R"({"k": "pin"})", QStringLiteral("pin"), ScreenshotPostAction::pin },
        { R"({"k": "OCR"})", QStringLiteral("OCR"), ScreenshotPostAction::annotate },
        { R"({"k": ""})", QString(), ScreenshotPostAction::annotate },
        { R"({"k": " pin"})", QStringLiteral(" pin"), ScreenshotPostAction::annotate },
        { R"({"k": 30})", QStringLiteral("30"), ScreenshotPostAction::annotate },
        { R"({"k": 30.5})", QStringLiteral("30.5"), ScreenshotPostAction::annotate },
        { R"({"k": true})", std::nullopt, ScreenshotPostAction::annotate },
        { R"({"k": ["pin"]})", std::nullopt, ScreenshotPostAction::annotate },
        { R"({})", std::nullopt, ScreenshotPostAction::annotate },
    };
    for (const Case& c : cases) {
        StoredFile file(c.json);
        const SettingsDefaults defaults(*file.store);
        EXPECT_EQ(defaults.optionalStringValue(key), c.text) << c.json;
        EXPECT_EQ(defaults.enumValue(key, ScreenshotPostAction::annotate), c.action) << c.json;
    }
}

TEST(SettingsDefaults, ColoursRoundTripAndBadColoursReadAsTheFallback)
{
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("s.json")));
    SettingsDefaults defaults(store);
    const QColor colour = QColor::fromRgbF(0.105f, 0.105f, 0.11f, 0.5f);
    defaults.setColor(key, colour);
    EXPECT_EQ(defaults.colorValue(key, Qt::red), colour);
    EXPECT_EQ(UserDefaults(dir.filePath(QStringLiteral("s.json"))).value(key).typeId(), QMetaType::QVariantMap);

    const char* bad[] = {
        R"({"k": {"$data": "AAH/"}})",
        R"({"k": "#ff0000"})",
        R"({"k": {"red": 1, "green": 0, "blue": 0}})",
        R"({"k": {"red": 1.5, "green": 0, "blue": 0, "alpha": 1}})",
        R"({"k": {"red": "1", "green": 0, "blue": 0, "alpha": 1}})",
    };
    for (const char* json : bad) {
        StoredFile file(json);
        EXPECT_EQ(SettingsDefaults(*file.store).colorValue(key, Qt::green), QColor(Qt::green)) << json;
    }
    StoredFile whole(R"({"k": {"red": 1, "green": 0, "blue": 0, "alpha": 1}})");
    EXPECT_EQ(SettingsDefaults(*whole.store).colorValue(key, Qt::green), QColor(Qt::red));
}

TEST(SettingsDefaults, OptionalTextWithNoValueRemovesTheKey)
{
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("s.json")));
    SettingsDefaults defaults(store);
    defaults.setOptionalString(key, QStringLiteral("cam-1"));
    EXPECT_EQ(store.value(key).toString(), QStringLiteral("cam-1"));
    defaults.setOptionalString(key, std::nullopt);
    EXPECT_FALSE(store.contains(key));
}
