#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinLectureKit/Memos/SessionMemoStore.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class SessionMemoStoreTest : public ::testing::Test {
protected:
    QJsonObject storedFor(const QString& path) const
    {
        return QJsonDocument::fromJson(defaults.value(SessionMemoStore::key(path)).toByteArray()).object();
    }
    QTimer* saveTimer() { return store.findChild<QTimer*>(); }

    QTemporaryDir dir;
    UserDefaults defaults { dir.filePath("defaults.json") };
    SessionMemoStore store { nullptr, &defaults };
};

TEST_F(SessionMemoStoreTest, KeysAreStableHashesOfThePath)
{
    EXPECT_EQ(SessionMemoStore::key("/tmp/deck.pdf"), "sessionMemo.56140c1b286c0f99");
}

TEST_F(SessionMemoStoreTest, RebindingSavesAtOnceAndLoadsTheOtherDeck)
{
    store.bind(QUrl::fromLocalFile("/tmp/a.pdf"));
    store.setMemo("first", 0);
    store.setMemo("fourth", 3);
    store.setMemo(" ", 5);
    store.setMemo("", 5);
    EXPECT_EQ(store.memo(3), "fourth");
    EXPECT_EQ(store.memo(9), "");
    EXPECT_FALSE(defaults.contains(SessionMemoStore::key("/tmp/a.pdf"))); // not before the delay
    store.bind(QUrl::fromLocalFile("/tmp/b.pdf"));
    EXPECT_EQ(storedFor("/tmp/a.pdf"), (QJsonObject { { "0", "first" }, { "3", "fourth" } }));
    EXPECT_FALSE(defaults.value(SessionMemoStore::key("/tmp/a.pdf")).toByteArray().contains(' '));
    EXPECT_TRUE(store.memos().isEmpty());
    EXPECT_FALSE(saveTimer()->isActive());

    // The same path through another URL shares the memos.
    store.bind(QUrl(QStringLiteral("file:///tmp/a.pdf")));
    EXPECT_EQ(store.memo(0), "first");
    store.bind(std::nullopt);
    EXPECT_TRUE(store.memos().isEmpty());
    EXPECT_EQ(store.memo(0), "");
    store.setMemo("unbound", 1); // never stored
    store.bind(QUrl::fromLocalFile("/tmp/a.pdf"));
    EXPECT_EQ(store.memo(1), "");
}

TEST_F(SessionMemoStoreTest, ABurstOfEditsIsOneDelayedSave)
{
    store.bind(QUrl::fromLocalFile("/tmp/a.pdf"));
    for (int i = 0; i < 10; ++i) {
        store.setMemo(QString::number(i), 2);
        ASSERT_TRUE(saveTimer()->isActive());
        EXPECT_EQ(saveTimer()->interval(), 500);
        EXPECT_FALSE(defaults.contains(SessionMemoStore::key("/tmp/a.pdf")));
    }
    // The timer fires (invoked here rather than waited for): one write of the last text.
    const quint64 writes = UserDefaults::fileWritesSoFar();
    ASSERT_TRUE(QMetaObject::invokeMethod(saveTimer(), "timeout", Qt::DirectConnection));
    EXPECT_EQ(storedFor("/tmp/a.pdf"), (QJsonObject { { "2", "9" } }));
    EXPECT_LE(UserDefaults::fileWritesSoFar() - writes, 1u);

    // Emptying the only memo removes the deck's key entirely.
    store.setMemo("", 2);
    ASSERT_TRUE(QMetaObject::invokeMethod(saveTimer(), "timeout", Qt::DirectConnection));
    EXPECT_FALSE(defaults.contains(SessionMemoStore::key("/tmp/a.pdf")));
}

TEST_F(SessionMemoStoreTest, OnlyDecimalPageNamesLoad)
{
    defaults.setValue(
        SessionMemoStore::key("/tmp/c.pdf"), QByteArray(R"({"+2":"two","x":"no","":"none","-1":"minus"})"));
    store.bind(QUrl::fromLocalFile("/tmp/c.pdf"));
    EXPECT_EQ(store.memos(), (QMap<qint64, QString> { { 2, "two" }, { -1, "minus" } }));
    store.bind(std::nullopt);
    EXPECT_EQ(storedFor("/tmp/c.pdf"), (QJsonObject { { "2", "two" }, { "-1", "minus" } }));

    // Anything but an object of strings loads as no memos.
    defaults.setValue(SessionMemoStore::key("/tmp/d.pdf"), QByteArray(R"({"1":3})"));
    store.bind(QUrl::fromLocalFile("/tmp/d.pdf"));
    EXPECT_TRUE(store.memos().isEmpty());
}

} // namespace
