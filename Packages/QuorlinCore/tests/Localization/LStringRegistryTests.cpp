#include "Support/LanguageScope.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/LStringRegistry.h>

#include <HostileFiles.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

// Runs the main-thread work the registry queued.
void drainMainQueue()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

std::optional<LStringRegistry::Entry> entryFor(const QString& ko)
{
    for (const LStringRegistry::Entry& entry : LStringRegistry::shared().entries()) {
        if (entry.ko == ko)
            return entry;
    }
    return std::nullopt;
}

// Looks the text up once and returns the entry the registry recorded for it.
LStringRegistry::Entry registered(const QString& ko, const QString& en, const QString& km = QString())
{
    L::t(ko, en, km);
    drainMainQueue();
    return entryFor(ko).value_or(LStringRegistry::Entry{});
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QJsonArray readArray(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

}  // namespace

TEST(LStringRegistry, ManyThreadsRegisterOneEntryAndTheFirstTripleIsKept)
{
    LanguageScope scope;
    const QString ko = QStringLiteral("동시에 찾은 글");
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&ko] {
            for (int n = 0; n < 200; ++n)
                L::t(ko, QStringLiteral("Looked up at once"));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    L::t(ko, QStringLiteral("Another English text"), QStringLiteral("km"));
    drainMainQueue();

    int matches = 0;
    for (const LStringRegistry::Entry& entry : LStringRegistry::shared().entries())
        matches += entry.ko == ko ? 1 : 0;
    EXPECT_EQ(matches, 1);
    const LStringRegistry::Entry entry = entryFor(ko).value();
    EXPECT_EQ(entry.id, ko);
    EXPECT_EQ(entry.en, QStringLiteral("Looked up at once"));
    EXPECT_TRUE(entry.km.isEmpty());
}

TEST(LStringRegistry, SetOverrideTrimsAndRemovesEmptyTexts)
{
    LanguageScope scope;
    LStringRegistry& registry = LStringRegistry::shared();
    const LStringRegistry::Entry entry = registered(QStringLiteral("열기"), QStringLiteral("Open"));
    const QString key = QStringLiteral("langOverride.en.") + entry.hash();
    QSignalSpy willChange(&registry, &LStringRegistry::willChange);

    registry.setOverride(entry, AppLanguage::english, QStringLiteral("  Open file \n"));
    EXPECT_EQ(UserDefaults::standard().value(key).toString(), QStringLiteral("Open file"));
    EXPECT_EQ(registry.override(entry, AppLanguage::english), QStringLiteral("Open file"));
    EXPECT_FALSE(registry.override(entry, AppLanguage::japanese).has_value());
    scope.setPreferred({"en"});
    EXPECT_EQ(L::t(entry.ko, entry.en), QStringLiteral("Open file"));

    registry.setOverride(entry, AppLanguage::english, QStringLiteral("   \n"));
    EXPECT_FALSE(UserDefaults::standard().contains(key));
    EXPECT_EQ(L::t(entry.ko, entry.en), QStringLiteral("Open"));

    drainMainQueue();
    EXPECT_EQ(willChange.count(), 2);
}

TEST(LStringRegistry, CountAndClearCoverEveryLanguage)
{
    LanguageScope scope;
    LStringRegistry& registry = LStringRegistry::shared();
    const LStringRegistry::Entry entry = registered(QStringLiteral("닫기"), QStringLiteral("Close"));
    UserDefaults::standard().setValue(QStringLiteral("unrelated"), 1);
    registry.setOverride(entry, AppLanguage::english, QStringLiteral("Shut"));
    registry.setOverride(entry, AppLanguage::japanese, QStringLiteral("閉じる"));
    registry.setOverride(entry, AppLanguage::khmer, QStringLiteral("បិទ"));
    EXPECT_EQ(registry.overrideCount(), 3);

    registry.clearAllOverrides();
    EXPECT_EQ(registry.overrideCount(), 0);
    EXPECT_TRUE(UserDefaults::standard().contains(QStringLiteral("unrelated")));
    UserDefaults::standard().remove(QStringLiteral("unrelated"));
}

TEST(LStringRegistry, TemplateCarriesOverridesElseTheBuiltInText)
{
    LanguageScope scope;
    LStringRegistry& registry = LStringRegistry::shared();
    const LStringRegistry::Entry withKhmer =
        registered(QStringLiteral("템플릿 하나"), QStringLiteral("Template one"), QStringLiteral("គំរូ"));
    const LStringRegistry::Entry withoutKhmer = registered(QStringLiteral("템플릿 둘"), QStringLiteral("Template two"));
    registry.setOverride(withoutKhmer, AppLanguage::japanese, QStringLiteral("テンプレート"));

    QTemporaryDir dir;
    const struct {
        AppLanguage language;
        QString first;
        QString second;
    } cases[] = {
        {AppLanguage::english, withKhmer.en, withoutKhmer.en},
        {AppLanguage::khmer, withKhmer.km, withoutKhmer.en},
        {AppLanguage::japanese, QString(), QStringLiteral("テンプレート")},
        {AppLanguage::chinese, QString(), QString()},
        {AppLanguage::korean, withKhmer.ko, withoutKhmer.ko},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(rawValue(c.language) + QStringLiteral(".json"));
        ASSERT_TRUE(registry.exportTemplate(c.language, path));
        QHash<QString, QJsonObject> byKorean;
        for (const QJsonValue& value : readArray(path))
            byKorean.insert(value.toObject().value(QStringLiteral("ko")).toString(), value.toObject());
        const QJsonObject first = byKorean.value(withKhmer.ko);
        const QJsonObject second = byKorean.value(withoutKhmer.ko);
        EXPECT_EQ(first.size(), c.language == AppLanguage::korean ? 1 : 2);
        EXPECT_EQ(first.value(rawValue(c.language)).toString(), c.first) << rawValue(c.language).toStdString();
        EXPECT_EQ(second.value(rawValue(c.language)).toString(), c.second) << rawValue(c.language).toStdString();
    }
    EXPECT_FALSE(registry.exportTemplate(AppLanguage::english, dir.filePath(QStringLiteral("missing/x.json"))));
}

TEST(LStringRegistry, ImportStoresTextsOfRegisteredEntries)
{
    LanguageScope scope;
    LStringRegistry& registry = LStringRegistry::shared();
    const LStringRegistry::Entry entry = registered(QStringLiteral("가져오기"), QStringLiteral("Import"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("km.json"));
    writeFile(path, R"([
        {"ko": "가져오기", "km": "នាំចូល"},
        {"ko": "등록되지 않은 글", "km": "x"},
        {"km": "no Korean"},
        {"ko": "가져오기"},
        {"ko": "가져오기", "km": ""}
    ])");
    EXPECT_EQ(registry.importKmTranslations(path), 1);
    EXPECT_EQ(registry.override(entry, AppLanguage::khmer), QStringLiteral("នាំចូល"));
    EXPECT_EQ(registry.overrideCount(), 1);

    // A round trip through export gives the same file back.
    const QString exported = dir.filePath(QStringLiteral("again.json"));
    ASSERT_TRUE(registry.exportKmTemplate(exported));
    registry.clearAllOverrides();
    EXPECT_GE(registry.importKmTranslations(exported), 1);
    EXPECT_EQ(registry.override(entry, AppLanguage::khmer), QStringLiteral("នាំចូល"));
}

TEST(LStringRegistry, MalformedOrUnmatchedTemplatesImportNothing)
{
    LanguageScope scope;
    LStringRegistry& registry = LStringRegistry::shared();
    registered(QStringLiteral("형식"), QStringLiteral("Shape"));
    QTemporaryDir dir;
    const QByteArray files[] = {
        "not json",
        R"({"ko": "형식", "en": "x"})",
        R"([{"ko": "형식", "en": 5}])",
        R"([{"ko": "형식", "en": "Form"}, "text"])",
        R"([{"en": "Form"}, {"ko": "없는 글", "en": "Form"}])",
    };
    for (const QByteArray& bytes : files) {
        const QString path = dir.filePath(QStringLiteral("t.json"));
        writeFile(path, bytes);
        EXPECT_EQ(registry.importTranslations(AppLanguage::english, path), 0) << bytes.constData();
    }
    EXPECT_EQ(registry.importTranslations(AppLanguage::english, dir.filePath(QStringLiteral("absent.json"))), 0);
    // Not regular files, and a file past the size: nothing is imported, and nothing waits.
    for (const QuorlinTest::HostileFile& hostile :
        QuorlinTest::hostileFiles(LStringRegistry::maximumTranslationFileBytes + 1)) {
        SCOPED_TRACE(hostile.name);
        QTemporaryDir each;
        const QString path = each.filePath(QStringLiteral("t.json"));
        ASSERT_TRUE(hostile.make(path));
        int imported = -1;
        EXPECT_TRUE(QuorlinTest::returnsWithin(
            [&] { imported = registry.importTranslations(AppLanguage::english, path); }, path));
        EXPECT_EQ(imported, 0);
    }
    EXPECT_EQ(registry.overrideCount(), 0);
}
