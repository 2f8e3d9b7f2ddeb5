#include <QuorlinCaptureKit/Screenshot/ScreenshotFileName.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

const QDateTime march7(QDate(2025, 3, 7), QTime(14, 5, 9, 123));

} // namespace

TEST(ScreenshotFileName, TimestampHasMillisecondsAndDotsBetweenTimeFields)
{
    EXPECT_EQ(ScreenshotFileName::timestamp(march7), QStringLiteral("2025-03-07 14.05.09.123"));
    EXPECT_EQ(ScreenshotFileName::timestamp(QDateTime(QDate(2025, 12, 31), QTime(0, 0, 0, 7))),
        QStringLiteral("2025-12-31 00.00.00.007"));
}

TEST(ScreenshotFileName, NamesByModeAndApplication)
{
    struct Case {
        const char* label;
        bool includeAppName;
        std::optional<QString> appName;
        QString expected;
    };
    const Case cases[] = {
        { "timestamp mode ignores a name", false, QStringLiteral("Editor"),
            QStringLiteral("Quorlin Shot 2025-03-07 14.05.09.123.png") },
        { "with the application", true, QStringLiteral("Editor"),
            QStringLiteral("Quorlin Shot - Editor - 2025-03-07 14.05.09.123.png") },
        { "reserved characters", true, QStringLiteral("A/B: C?"),
            QStringLiteral("Quorlin Shot - A-B- C- - 2025-03-07 14.05.09.123.png") },
        { "no application", true, std::nullopt, QStringLiteral("Quorlin Shot 2025-03-07 14.05.09.123.png") },
        { "blank application", true, QStringLiteral("  \n "),
            QStringLiteral("Quorlin Shot 2025-03-07 14.05.09.123.png") },
        { "padded application", true, QStringLiteral("  Editor \n"),
            QStringLiteral("Quorlin Shot - Editor - 2025-03-07 14.05.09.123.png") },
        // A window title that would make the name read as another file type.
        { "right-to-left override", true, QStringLiteral("Invoice") + QChar(0x202e) + QStringLiteral("gnp.exe"),
            QStringLiteral("Quorlin Shot - Invoicegnp.exe - 2025-03-07 14.05.09.123.png") },
        { "every embedding, isolate and mark", true,
            QStringLiteral("\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069\u200e\u200f\u061cEditor"),
            QStringLiteral("Quorlin Shot - Editor - 2025-03-07 14.05.09.123.png") },
        { "only bidirectional controls", true, QStringLiteral("\u202e\u2066"),
            QStringLiteral("Quorlin Shot - App - 2025-03-07 14.05.09.123.png") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotFileName::make(march7, c.includeAppName, c.appName), c.expected) << c.label;
}

TEST(ScreenshotFileName, SanitizingReplacesSeparatorsAndControlCharacters)
{
    struct Case {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        { QStringLiteral("A/B: C?"), QStringLiteral("A-B- C-") },
        { QStringLiteral("a\\b*c|d\"e<f>g"), QStringLiteral("a-b-c-d-e-f-g") },
        { QStringLiteral("../../etc/passwd"), QStringLiteral("..-..-etc-passwd") },
        { QString::fromUtf16(u"tab\there\nnul\0end\u0085c1", 19), QStringLiteral("tab-here-nul-end-c1") },
        { QStringLiteral("<b>Bold</b>"), QStringLiteral("-b-Bold--b-") },
        { QStringLiteral("   "), QStringLiteral("App") },
        { QString(), QStringLiteral("App") },
        { QStringLiteral("한글 앱"), QStringLiteral("한글 앱") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotFileName::sanitizedFilename(c.name), c.expected) << c.name.toStdString();
}

TEST(ScreenshotFileName, LongNamesAreCutToEightyBytesOnACharacterBoundary)
{
    // 30 Hangul syllables of three bytes each: 26 fit into 80 bytes.
    const QString hangul = QString(30, QChar(0xAC00));
    const QString cut = ScreenshotFileName::sanitizedFilename(hangul);
    EXPECT_EQ(cut, QString(26, QChar(0xAC00)));
    EXPECT_LE(cut.toUtf8().size(), ScreenshotFileName::maximumAppNameBytes);

    // An emoji (four bytes, two UTF-16 units) is never split in half.
    const QString emoji = QString(79, QLatin1Char('a')) + QString::fromUtf16(u"\U0001F600");
    EXPECT_EQ(ScreenshotFileName::sanitizedFilename(emoji), QString(79, QLatin1Char('a')));

    // A space left at the cut is trimmed as well.
    const QString spaced = QString(79, QLatin1Char('b')) + QStringLiteral(" tail");
    EXPECT_EQ(ScreenshotFileName::sanitizedFilename(spaced), QString(79, QLatin1Char('b')));

    // One character with a hundred combining marks does not fit at all: the name becomes "App".
    const QString stacked = QStringLiteral("e") + QString(100, QChar(0x0301));
    EXPECT_EQ(ScreenshotFileName::sanitizedFilename(stacked), QStringLiteral("App"));

    // The whole file name stays well under the 255 bytes a file system allows.
    const QString longest = ScreenshotFileName::make(march7, true, QString(500, QChar(0xAC00)));
    EXPECT_LT(longest.toUtf8().size(), 140);
}
