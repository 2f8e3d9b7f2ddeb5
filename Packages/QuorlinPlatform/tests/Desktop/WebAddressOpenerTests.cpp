// A web address goes to the first program of the desktop that takes it: xdg-open, then the
// system's web browser alternatives. Each gets the address as its one argument, without a shell;
// one that fails is followed by the next, one that keeps running has taken it, and without any
// the caller hears that nothing opened the address. The programs here are small scripts on a PATH
// of the test's own.
#include <QuorlinPlatform/Desktop/WebAddressOpener.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace {

// One program on the test's PATH: it writes how many arguments it got and each of them, one a
// line between brackets, to `record` (when given), waits `seconds`, and ends with `status`.
struct Program {
    const char* name;
    int status = 0;
    bool records = false;
    int seconds = 0;
};

bool writeProgram(const QString& folder, const Program& program)
{
    QString script = QStringLiteral("#!/bin/sh\n");
    if (program.records) {
        script += QStringLiteral("{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '%1'\n")
                      .arg(QDir(folder).filePath(QString::fromLatin1(program.name) + QStringLiteral(".args")));
    }
    if (program.seconds > 0)
        script += QStringLiteral("/bin/sleep %1\n").arg(program.seconds);
    script += QStringLiteral("exit %1\n").arg(program.status);
    QFile file(QDir(folder).filePath(QString::fromLatin1(program.name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString recorded(const QString& folder, const char* program)
{
    QFile file(QDir(folder).filePath(QString::fromLatin1(program) + QStringLiteral(".args")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// PATH is the given folder alone while the object lives.
class PathScope {
public:
    explicit PathScope(const QString& folder)
        : old_(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~PathScope() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

// Opens the address and waits for the answer, which must come once and after open() returned.
std::optional<bool> openAndWait(const QUrl& url, int verdictMs = WebAddressOpener::defaultVerdictMs)
{
    std::optional<bool> answer;
    int answers = 0;
    bool returned = false;
    WebAddressOpener::open(
        url,
        [&](bool opened) {
            EXPECT_TRUE(returned) << "answered before open() returned";
            ++answers;
            answer = opened;
        },
        WebAddressOpener::defaultPrograms(), verdictMs);
    returned = true;
    QuorlinTest::waitUntil([&] { return answers > 0; });
    // A second answer would come on the next turns.
    QuorlinTest::waitUntil([] { return false; }, 200);
    EXPECT_LE(answers, 1);
    return answer;
}

} // namespace

TEST(WebAddressOpener, TheFirstProgramThatTakesTheAddressGetsItAsItsOneArgument)
{
    // What a shell would split or run stays in the one argument.
    const QUrl deck(QStringLiteral("https://example.org/lesson deck?page=2&from=$(id);x|y"));
    const QString sent = deck.toString(QUrl::FullyEncoded);
    const struct Case {
        const char* name;
        QList<Program> programs;
        bool opened;
        // The program that got the address, none when none did.
        const char* receiver;
    } cases[] = {
        { "xdg-open takes it", { { "xdg-open", 0, true }, { "x-www-browser", 0, true } }, true, "xdg-open" },
        { "xdg-open finds no browser; the system's browser takes it",
            { { "xdg-open", 4, true }, { "x-www-browser", 0, true } }, true, "x-www-browser" },
        { "no xdg-open; the GNOME alternative takes it", { { "gnome-www-browser", 0, true } }, true,
            "gnome-www-browser" },
        { "only sensible-browser takes it",
            { { "xdg-open", 3 }, { "x-www-browser", 1 }, { "gnome-www-browser", 127 }, { "sensible-browser", 0, true } },
            true, "sensible-browser" },
        { "every program fails", { { "xdg-open", 4 }, { "x-www-browser", 1 }, { "sensible-browser", 2 } }, false,
            nullptr },
        { "no program at all", {}, false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const Program& program : c.programs)
            ASSERT_TRUE(writeProgram(folder.path(), program));
        std::optional<bool> opened;
        {
            const PathScope path(folder.path());
            opened = openAndWait(deck);
        }
        ASSERT_TRUE(opened.has_value()) << "no answer";
        EXPECT_EQ(*opened, c.opened);
        // Each program up to the one that took it got the address, as one argument; none after.
        bool reached = false;
        for (const Program& program : c.programs) {
            if (program.records) {
                EXPECT_EQ(recorded(folder.path(), program.name),
                    reached ? QString() : QStringLiteral("argc=1\n[%1]\n").arg(sent))
                    << program.name;
            }
            reached = reached || (c.receiver && QByteArray(program.name) == c.receiver);
        }
    }
}

// xdg-open keeps a browser it starts in the foreground: still running after the verdict, it has
// taken the address, and the next program is never tried.
TEST(WebAddressOpener, AnOpenerStillRunningHasTakenTheAddress)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeProgram(folder.path(), { "xdg-open", 0, true, 3 }));
    ASSERT_TRUE(writeProgram(folder.path(), { "x-www-browser", 0, true }));
    const PathScope path(folder.path());
    const std::optional<bool> opened = openAndWait(QUrl(QStringLiteral("http://example.org/")), 300);
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(*opened);
    EXPECT_EQ(recorded(folder.path(), "x-www-browser"), QString());
}

// Only a web address with a host goes to a browser: nothing is started for another kind.
TEST(WebAddressOpener, OnlyWebAddressesAreHandedOn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeProgram(folder.path(), { "xdg-open", 0, true }));
    const PathScope path(folder.path());
    for (const char* address : { "file:///etc/passwd", "ftp://example.org/x", "https://", "--help" }) {
        SCOPED_TRACE(address);
        const std::optional<bool> opened = openAndWait(QUrl(QString::fromLatin1(address)));
        ASSERT_TRUE(opened.has_value());
        EXPECT_FALSE(*opened);
        EXPECT_EQ(recorded(folder.path(), "xdg-open"), QString());
    }
}
