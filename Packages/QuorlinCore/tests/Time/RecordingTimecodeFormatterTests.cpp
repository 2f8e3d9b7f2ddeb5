#include <QuorlinCore/Time/RecordingTimecodeFormatter.h>

#include <gtest/gtest.h>

#include <QTimeZone>

TEST(RecordingTimecodeFormatter, ElapsedSeconds)
{
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},     {59, "00:59"},       {90, "01:30"},        {3599, "59:59"},
        {3600, "1:00:00"}, {3725, "1:02:05"},  {36000, "10:00:00"}, {-5, "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingTimecodeFormatter::string(c.seconds), QLatin1String(c.text)) << c.seconds;
}

TEST(RecordingTimecodeFormatter, StartDateTruncatesTowardZero)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    const struct {
        std::optional<QDateTime> start;
        const char* text;
    } cases[] = {
        {std::nullopt, "00:00"},
        {QDateTime(), "00:00"},
        {now.addMSecs(-90'900), "01:30"},
        {now.addMSecs(-500), "00:00"},
        {now.addMSecs(500), "00:00"},
        {now.addSecs(60), "00:00"},
        {now.addMSecs(-3'600'999), "1:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingTimecodeFormatter::string(c.start, now), QLatin1String(c.text))
            << (c.start ? c.start->toString(Qt::ISODateWithMs).toStdString() : "none");
}
