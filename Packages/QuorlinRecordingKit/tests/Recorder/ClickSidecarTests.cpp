#include <QuorlinRecordingKit/Recorder/ClickSidecar.h>

#include <HostileFiles.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>
#include <string>

TEST(ClickSidecar, KeysAreWrittenInTheirFixedOrder)
{
    ClicksSidecar sidecar;
    sidecar.videoFile = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09.mp4");
    sidecar.videoScale = 2;
    sidecar.videoScaleX = 2;
    sidecar.videoScaleY = 2;
    sidecar.clicks = { ClickEvent { 1.5, 200, 200, true } };
    const QString json = QString::fromUtf8(sidecar.encode());
    QStringList order;
    for (const char* key : { "\"clicks\"", "\"isLeft\"", "\"t\"", "\"x\"", "\"y\"", "\"version\"", "\"videoFile\"",
             "\"videoScale\"", "\"videoScaleX\"", "\"videoScaleY\"" })
        order.append(QString::number(json.indexOf(QLatin1String(key))));
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1].toInt(), order[i].toInt()) << json.toStdString();
    EXPECT_EQ(ClicksSidecar::decode(sidecar.encode()), sidecar);
    EXPECT_EQ(ClicksSidecar::sidecarPath(QStringLiteral("/tmp/a b.mp4")), QStringLiteral("/tmp/a b.clicks.json"));
}

TEST(ClickSidecar, DecodingIsStrict)
{
    struct Case {
        const char* json;
        bool readable;
    } cases[] = {
        { R"({"clicks":[],"version":1,"videoFile":"a.mp4","videoScale":2})", true },
        { R"({"clicks":[],"version":1,"videoFile":"a.mp4","videoScale":2,"videoScaleX":null,"extra":3})", true },
        { R"({"clicks":[{"t":1,"x":2,"y":3,"isLeft":true,"more":1}],"version":1,"videoFile":"a.mp4","videoScale":2})",
            true },
        { R"({"clicks":[],"version":1,"videoFile":"a.mp4"})", false },
        { R"({"clicks":[{"t":1,"x":2,"y":3}],"version":1,"videoFile":"a.mp4","videoScale":2})", false },
        { R"({"clicks":[{"t":"1","x":2,"y":3,"isLeft":true}],"version":1,"videoFile":"a.mp4","videoScale":2})", false },
        { R"({"clicks":[],"version":1.5,"videoFile":"a.mp4","videoScale":2})", false },
        { R"({"clicks":[],"version":1,"videoFile":"a.mp4","videoScale":2,"videoScaleY":"2"})", false },
        { R"([1,2])", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClicksSidecar::decode(QByteArray(c.json)).has_value(), c.readable) << c.json;
    const auto partial = ClicksSidecar::decode(R"({"clicks":[],"version":1,"videoFile":"a.mp4","videoScale":2})");
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->videoScaleX);
    EXPECT_FALSE(partial->videoScaleY);
}

TEST(ClickSidecar, OnlyARegularFileWithinTheSizeIsReadAndNothingWaits)
{
    for (const QuorlinTest::HostileFile& hostile : QuorlinTest::hostileFiles(ClicksSidecar::maximumFileBytes + 1)) {
        SCOPED_TRACE(hostile.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lesson.clicks.json"));
        ASSERT_TRUE(hostile.make(path));
        std::optional<ClicksSidecar> read = ClicksSidecar {};
        EXPECT_TRUE(QuorlinTest::returnsWithin([&] { read = ClicksSidecar::load(path); }, path));
        EXPECT_FALSE(read.has_value());
    }
}
