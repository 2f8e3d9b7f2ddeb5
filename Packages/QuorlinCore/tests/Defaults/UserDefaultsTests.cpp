#include <QuorlinCore/Defaults/UserDefaults.h>

#include <ScratchFilesystem.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <tuple>
#include <vector>

namespace {

QString writeFile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("store.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// The kind a write failure is reported with (the handler runs under the store's lock, so the
// words are not looked up there).
QString failureName(SystemFailure failure)
{
    switch (failure) {
    case SystemFailure::notRegularFile:
        return QStringLiteral("notRegularFile");
    case SystemFailure::readOnly:
        return QStringLiteral("readOnly");
    case SystemFailure::diskFull:
        return QStringLiteral("diskFull");
    default:
        return QStringLiteral("other");
    }
}

}  // namespace

TEST(UserDefaults, TypedValuesSurviveARoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.json"));
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    {
        UserDefaults store(path);
        store.setValue(QStringLiteral("flag"), true);
        store.setValue(QStringLiteral("count"), 7);
        store.setValue(QStringLiteral("ratio"), 0.55);
        store.setValue(QStringLiteral("whole"), 2.0);
        store.setValue(QStringLiteral("name"), QStringLiteral("안녕"));
        store.setValue(QStringLiteral("list"), QStringList{QStringLiteral("ko"), QStringLiteral("en")});
        store.setValue(QStringLiteral("map"), QVariantMap{{QStringLiteral("a"), 1}});
        store.setValue(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
        store.setValue(QStringLiteral("when"), when);
        store.setValue(QStringLiteral("capturePanel.cardOrder.v1"), QStringLiteral("dotted"));
    }
    UserDefaults reopened(path);
    EXPECT_EQ(reopened.value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
    EXPECT_EQ(reopened.value(QStringLiteral("count")).toInt(), 7);
    EXPECT_EQ(reopened.value(QStringLiteral("ratio")).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(reopened.value(QStringLiteral("ratio")).toDouble(), 0.55);
    EXPECT_EQ(reopened.value(QStringLiteral("name")).toString(), QStringLiteral("안녕"));
    EXPECT_EQ(reopened.value(QStringLiteral("list")).toStringList(),
              (QStringList{QStringLiteral("ko"), QStringLiteral("en")}));
    EXPECT_EQ(reopened.value(QStringLiteral("map")).toMap().value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(reopened.value(QStringLiteral("blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reopened.value(QStringLiteral("when")).toDateTime(), when);
    EXPECT_EQ(reopened.value(QStringLiteral("capturePanel.cardOrder.v1")).toString(), QStringLiteral("dotted"));
    EXPECT_FALSE(reopened.value(QStringLiteral("missing")).isValid());
}

TEST(UserDefaults, HandWrittenFileReadsWithItsTypes)
{
    QTemporaryDir dir;
    const QString path = writeFile(
        dir, R"({"flag": true, "count": 7, "ratio": 0.5, "blob": {"$data": "AAH/"}, "plain": {"a": "b"}})");
    UserDefaults store(path);
    EXPECT_EQ(store.value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
    EXPECT_EQ(store.value(QStringLiteral("count")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(store.value(QStringLiteral("ratio")).typeId(), QMetaType::Double);
    EXPECT_EQ(store.value(QStringLiteral("blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(store.value(QStringLiteral("plain")).typeId(), QMetaType::QVariantMap);
}

TEST(UserDefaults, UnreadableFileIsKeptAsideNotLost)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "{ this is not json");
    {
        UserDefaults store(path);
        EXPECT_FALSE(store.contains(QStringLiteral("anything")));
        store.setValue(QStringLiteral("fresh"), 1);
    }
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("store.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ this is not json"));
    EXPECT_EQ(UserDefaults(path).value(QStringLiteral("fresh")).toInt(), 1);
}

TEST(UserDefaults, StandardDomainLivesInThePrivateConfigFolder)
{
    const QString file = UserDefaults::standard().fileName();
    EXPECT_TRUE(file.endsWith(QStringLiteral("/tarnel/quorlin.json"))) << file.toStdString();
    EXPECT_TRUE(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME"))) << file.toStdString();
    EXPECT_TRUE(UserDefaults::formerProduct().fileName().endsWith(QStringLiteral("/tarnel/vostik.json")));
}

TEST(UserDefaults, UnreadableFileIsMovedAsideOnlyOnce)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "{ broken");
    // Opened and only read, as the former product's store is at every start.
    for (int start = 0; start < 3; ++start) {
        UserDefaults store(path);
        EXPECT_FALSE(store.contains(QStringLiteral("anything")));
    }
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("store.json.unreadable-*")}).size(), 1);
}

TEST(UserDefaults, PathThatIsNotARegularFileIsNeverOpened)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
    };
    const Case cases[] = {
        {"fifo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"folder", [](const QString& p) { return QDir().mkpath(p); }},
        {"link to a device",
            [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("store%1.json").arg(index++));
        ASSERT_TRUE(c.make(path));
        auto opened = std::async(std::launch::async, [path] {
            UserDefaults store(path);
            store.setValue(QStringLiteral("fresh"), 1);
            return store.value(QStringLiteral("fresh")).toInt();
        });
        if (opened.wait_for(std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs))
            != std::future_status::ready) {
            // Let a blocked reader go before failing.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            FAIL() << "opening the store blocked";
        }
        EXPECT_EQ(opened.get(), 1);
        EXPECT_EQ(QDir(dir.path()).entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")},
                      QDir::AllEntries | QDir::System)
                      .size(),
            1);
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
}

TEST(UserDefaults, FifoThatCannotBeMovedAsideIsNeverOpenedAndValuesLiveInMemory)
{
    QuorlinTest::ScratchFilesystem scratch;
    if (!scratch.isMounted()) {
        GTEST_SKIP() << qPrintable(scratch.whyNotMounted());
    }
    const QString path = scratch.path() + QStringLiteral("/quorlin.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(scratch.makeReadOnly());
    QStringList reports;
    UserDefaults::setWriteFailureHandler(
        [&](const QString& file, SystemFailure failure) { reports << file + QStringLiteral(": ") + failureName(failure); });
    auto opened = std::async(std::launch::async, [path] {
        UserDefaults store(path);
        const bool fresh = store.allKeys().isEmpty();
        store.setValue(QStringLiteral("drawColor"), QStringLiteral("red"));
        store.setValues({ { QStringLiteral("drawLineWidth"), 4 }, { QStringLiteral("gone"), QVariant() } });
        store.remove(QStringLiteral("missing"));
        return std::tuple(fresh, store.isInMemoryOnly(), store.value(QStringLiteral("drawColor")).toString(),
            store.allKeys(), store.lastWriteSucceeded(), store.fileName());
    });
    if (opened.wait_for(std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs)) != std::future_status::ready) {
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        FAIL() << "opening the store blocked";
    }
    const auto [fresh, inMemory, colour, keys, saved, fileName] = opened.get();
    UserDefaults::setWriteFailureHandler(nullptr);
    EXPECT_TRUE(fresh);
    EXPECT_TRUE(inMemory);
    EXPECT_EQ(colour, QStringLiteral("red"));
    EXPECT_EQ(keys, QStringList({ QStringLiteral("drawColor"), QStringLiteral("drawLineWidth") }));
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileName, path);
    // Told once, whatever the number of changes; the FIFO is where it was.
    EXPECT_EQ(reports, QStringList { path + QStringLiteral(": notRegularFile") });
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(UserDefaults, AFileFarLargerThanSettingsIsKeptAsideUnread)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "{\"kept\": 1" + QByteArray(UserDefaults::maximumFileSize, ' ') + "}");
    UserDefaults store(path);
    EXPECT_FALSE(store.contains(QStringLiteral("kept")));
    EXPECT_EQ(QDir(dir.path()).entryList({ QStringLiteral("store.json.unreadable-*") }, QDir::Files).size(), 1);
}

TEST(UserDefaults, WriteFailureIsReportedOnceWithItsKindAndValuesStay)
{
    struct Case {
        const char* name;
        bool (QuorlinTest::ScratchFilesystem::*spoil)();
        QString reason;
    };
    const Case cases[] = {
        {"read-only folder", &QuorlinTest::ScratchFilesystem::makeReadOnly, QStringLiteral("readOnly")},
        {"full disk", &QuorlinTest::ScratchFilesystem::fill, QStringLiteral("diskFull")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorlinTest::ScratchFilesystem scratch(256 * 1024);
        if (!scratch.isMounted()) {
            GTEST_SKIP() << qPrintable(scratch.whyNotMounted());
        }
        const QString path = scratch.path() + QStringLiteral("/quorlin.json");
        QStringList reports;
        UserDefaults::setWriteFailureHandler(
            [&](const QString& file, SystemFailure failure) { reports << file + QStringLiteral(": ") + failureName(failure); });
        {
            UserDefaults store(path);
            store.setValue(QStringLiteral("kept"), 1);
            EXPECT_TRUE(store.lastWriteSucceeded());
            ASSERT_TRUE((scratch.*c.spoil)());

            store.setValue(QStringLiteral("penColor"), QStringLiteral("red"));
            store.setValue(QStringLiteral("penWidth"), 4);
            EXPECT_FALSE(store.lastWriteSucceeded());
            ASSERT_EQ(reports.size(), 1);
            EXPECT_EQ(reports.first(), path + QStringLiteral(": ") + c.reason);
            // Nothing else changes: the values hold for this run.
            EXPECT_EQ(store.value(QStringLiteral("penColor")).toString(), QStringLiteral("red"));
            EXPECT_EQ(store.value(QStringLiteral("kept")).toInt(), 1);
        }
        UserDefaults::setWriteFailureHandler(nullptr);
        // What was saved before is still there.
        EXPECT_EQ(UserDefaults(path).value(QStringLiteral("kept")).toInt(), 1);
    }
}

TEST(UserDefaults, SeveralValuesAreWrittenInOneGo)
{
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("store.json")));
    QVariantMap values;
    for (int i = 0; i < 2000; ++i)
        values.insert(QStringLiteral("key%1").arg(i), i);
    const quint64 before = UserDefaults::fileWritesSoFar();
    store.setValues(values);
    EXPECT_EQ(UserDefaults::fileWritesSoFar() - before, 1u);
    EXPECT_EQ(UserDefaults(store.fileName()).allKeys().size(), 2000);
}

// The cases of a test program share one process, in any order: what one case stores must be gone
// when the next begins, in memory and on disk, in both domains. Run in either order, the pair
// fails when a case finds the other's values.
namespace {

const QString leftByAnotherCase = QStringLiteral("drawing.tool");

std::vector<UserDefaults*> standardDomains()
{
    return { &UserDefaults::standard(), &UserDefaults::formerProduct() };
}

} // namespace

TEST(UserDefaultsBetweenCases, ACaseStoresValuesInBothDomains)
{
    for (UserDefaults* domain : standardDomains()) {
        EXPECT_FALSE(domain->contains(leftByAnotherCase)) << domain->fileName().toStdString();
        domain->setValue(leftByAnotherCase, QStringLiteral("selection"));
        ASSERT_TRUE(domain->lastWriteSucceeded());
        EXPECT_TRUE(QFileInfo::exists(domain->fileName()));
    }
}

TEST(UserDefaultsBetweenCases, EveryCaseStartsOnEmptyDomainsWithNoFiles)
{
    for (UserDefaults* domain : standardDomains()) {
        EXPECT_TRUE(domain->allKeys().isEmpty()) << domain->fileName().toStdString();
        EXPECT_FALSE(QFileInfo::exists(domain->fileName())) << domain->fileName().toStdString();
        domain->setValue(leftByAnotherCase, QStringLiteral("pen"));
    }
}
