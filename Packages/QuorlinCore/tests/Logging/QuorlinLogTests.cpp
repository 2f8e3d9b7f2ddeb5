#include <QuorlinCore/Logging/QuorlinLog.h>

#include <gtest/gtest.h>

#include <QStringList>

TEST(QuorlinLog, OutsideTextCannotForgeALineOrHideItsEnd)
{
    struct Case {
        const char* name;
        QString text;
        QString quoted;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("/home/ana/Week 3.pdf"), QStringLiteral("\"/home/ana/Week 3.pdf\"")},
        {"newline starting a forged line", QStringLiteral("/tmp/a\nQuorlin: quit requested"),
            QStringLiteral("\"/tmp/a\\nQuorlin: quit requested\"")},
        {"quote and backslash", QStringLiteral("a\"b\\c"), QStringLiteral("\"a\\\"b\\\\c\"")},
        {"escape sequence", QStringLiteral("x\x1b[2Jy"), QStringLiteral("\"x\\u{1b}[2Jy\"")},
        {"right-to-left override", QStringLiteral("cat") + QChar(0x202e) + QStringLiteral("fdp.exe"),
            QStringLiteral("\"cat\\u{202e}fdp.exe\"")},
        {"isolate", QChar(0x2066) + QStringLiteral("x"), QStringLiteral("\"\\u{2066}x\"")},
        {"Hangul stays", QStringLiteral("강의 1.pdf"), QStringLiteral("\"강의 1.pdf\"")},
    };
    QStringList lines;
    const QuorlinLogSink previous = setQuorlinLogSink([&](const QString& line) { lines << line; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quorlinQuoted(c.text), c.quoted);
        lines.clear();
        // Even an unquoted line stays one line.
        quorlinLog(QStringLiteral("Quorlin: path=") + c.text);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(lines.first().contains(QLatin1Char('\n')));
        EXPECT_FALSE(lines.first().contains(QChar(0x202e)));
    }
    setQuorlinLogSink(previous);
}
