#include <QuorlinCore/Defaults/UserDefaults.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

QString writeFile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("store.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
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
