// The test command's check that each file compiles on its own (scripts/check-includes.py), run on
// a small tree of its own: a git history, a compile_commands.json and a file that does not compile
// alone. The check must never pass a file it did not parse.

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString& folder, const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs * 2))
        return {};
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAll()) };
}

bool writeTreeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// A project tree with the check's script, a header chain src/Top.cpp -> Middle.h -> Deep.h behind
// another file in a batch, and a compile_commands.json as CMake writes it.
class IncludeCheckTree {
public:
    IncludeCheckTree()
    {
        const QString source = QStringLiteral(QUORLIN_SOURCE_DIR "/scripts/check-includes.py");
        ok_ = folder_.isValid() && QDir().mkpath(path(QStringLiteral("scripts")))
            && QFile::copy(source, path(QStringLiteral("scripts/check-includes.py")))
            && writeTreeFile(path(QStringLiteral("src/Deep.h")), "#pragma once\n#include <string>\n")
            && writeTreeFile(path(QStringLiteral("src/Middle.h")), "#pragma once\n#include \"Deep.h\"\n")
            && writeTreeFile(path(QStringLiteral("src/Top.cpp")),
                "#include \"Middle.h\"\nstd::string top() { return \"top\"; }\n")
            && writeTreeFile(path(QStringLiteral("src/Other.cpp")), "int other() { return 1; }\n")
            && writeCompileCommands() && git({ QStringLiteral("init"), QStringLiteral("-q") })
            && git({ QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("t@example.invalid") })
            && git({ QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("T") })
            && commitAll(QStringLiteral("start"), 48);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.remove(QStringLiteral("QUORLIN_INCLUDE_CHECK_ALL"));
        environment_.insert(QStringLiteral("QUORLIN_INCLUDE_CHECK_CACHE"), cacheFolder_.path());
    }

    bool isValid() const { return ok_ && cacheFolder_.isValid(); }
    QString path(const QString& name) const { return folder_.filePath(name); }
    QString root() const { return folder_.path(); }

    bool git(const QStringList& arguments, const QString& in = {},
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) const
    {
        return runTool(in.isEmpty() ? root() : in, QStringLiteral("git"), arguments, environment).exitCode == 0;
    }

    // A commit made `hoursAgo` before now: the check trusts what landed before the newest
    // submission (the commits of its last few hours).
    bool commitAll(const QString& message, int hoursAgo = 0) const
    {
        QProcessEnvironment dated = QProcessEnvironment::systemEnvironment();
        const QString when = QString::number(QDateTime::currentSecsSinceEpoch() - qint64(hoursAgo) * 3600) + QStringLiteral(" +0000");
        dated.insert(QStringLiteral("GIT_AUTHOR_DATE"), when);
        dated.insert(QStringLiteral("GIT_COMMITTER_DATE"), when);
        return git({ QStringLiteral("add"), QStringLiteral("-A") })
            && git({ QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                       message },
                {}, dated);
    }

    // The check over the tree at FOLDER (this tree, or a clone of it with its own build folder).
    ToolRun check(const QString& folder) const
    {
        return runTool(folder, QStringLiteral("python3"),
            { QStringLiteral("scripts/check-includes.py"), QStringLiteral("build"), QStringLiteral("-j"),
                QStringLiteral("2") },
            environment_);
    }

    // One batch of a unity build, as CMake writes it: the file first in it compiles alone, the
    // second one behind it.
    bool writeCompileCommands(const QString& folder = {}) const
    {
        const QByteArray base = QFile::encodeName(folder.isEmpty() ? root() : folder);
        const QByteArray batch = base + "/build/Unity/unity_0_cxx.cxx";
        return writeTreeFile(QFile::decodeName(batch),
                   "#include \"" + base + "/src/Other.cpp\"\n#include \"" + base + "/src/Top.cpp\"\n")
            && writeTreeFile(QFile::decodeName(base + "/build/compile_commands.json"),
                "[{\"directory\": \"" + base + "/build\", \"command\": \"/usr/bin/c++ -std=c++20 -I" + base
                    + "/src -o x.o -c " + batch + "\", \"file\": \"" + batch + "\"}]");
    }

private:
    QTemporaryDir folder_;
    QTemporaryDir cacheFolder_;
    QProcessEnvironment environment_;
    bool ok_ = false;
};

} // namespace

TEST(IncludeCheck, AShallowCloneParsesWhatItCannotVouchFor)
{
    IncludeCheckTree tree;
    ASSERT_TRUE(tree.isValid());
    // An old fault: the header two levels down lost its include a day before the newest
    // submission.
    ASSERT_TRUE(writeTreeFile(tree.path(QStringLiteral("src/Deep.h")), "#pragma once\n"));
    ASSERT_TRUE(tree.commitAll(QStringLiteral("the fault"), 24));
    for (int commit = 0; commit < 40; ++commit)
        ASSERT_TRUE(tree.commitAll(QStringLiteral("later %1").arg(commit)));

    // A full history vouches for what landed before its newest submission (the clone keeps its
    // own cache folder apart, so each case starts cold).
    const struct {
        const char* name;
        QStringList cloneOptions;
        int exitCode;
    } cases[] = {
        { "a clone with its history", {}, 0 },
        { "a clone of depth 1", { QStringLiteral("--depth"), QStringLiteral("1") }, 1 },
        { "a clone of depth 20, which cannot date the newest submission's start", { QStringLiteral("--depth"), QStringLiteral("20") }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IncludeCheckTree fresh; // only for its empty cache folder and environment
        ASSERT_TRUE(fresh.isValid());
        QTemporaryDir cloneParent;
        const QString clone = cloneParent.filePath(QStringLiteral("clone"));
        ASSERT_TRUE(fresh.git(QStringList { QStringLiteral("clone"), QStringLiteral("-q") } + c.cloneOptions
                + QStringList { QStringLiteral("file://") + tree.root(), clone },
            cloneParent.path()));
        ASSERT_TRUE(fresh.writeCompileCommands(clone));
        const ToolRun run = fresh.check(clone);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.output);
        EXPECT_EQ(run.output.contains(QLatin1String("src/Top.cpp does not compile on its own")), c.exitCode != 0)
            << qPrintable(run.output);
    }
}

TEST(IncludeCheck, AChangedHeaderTwoLevelsDownChecksTheFilesThatReachIt)
{
    IncludeCheckTree tree;
    ASSERT_TRUE(tree.isValid());
    // Two machines: one that passed the tree before (a warm cache), one that never ran the check
    // and trusts what the newest submission did not touch.
    for (int commit = 0; commit < 40; ++commit)
        ASSERT_TRUE(tree.commitAll(QStringLiteral("later %1").arg(commit), 30 - commit / 2));
    ToolRun run = tree.check(tree.root());
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QLatin1String("0 of 1 files checked"))) << qPrintable(run.output);

    ASSERT_TRUE(writeTreeFile(tree.path(QStringLiteral("src/Deep.h")), "#pragma once\n"));
    ASSERT_TRUE(tree.commitAll(QStringLiteral("the fault")));
    run = tree.check(tree.root());
    EXPECT_EQ(run.exitCode, 1) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QLatin1String("src/Top.cpp does not compile on its own"))) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QLatin1String("1 of 1 files checked"))) << qPrintable(run.output);

    IncludeCheckTree cold;
    ASSERT_TRUE(cold.isValid());
    QTemporaryDir cloneParent;
    const QString clone = cloneParent.filePath(QStringLiteral("clone"));
    ASSERT_TRUE(cold.git({ QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("file://") + tree.root(), clone },
        cloneParent.path()));
    ASSERT_TRUE(cold.writeCompileCommands(clone));
    run = cold.check(clone);
    EXPECT_EQ(run.exitCode, 1) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QLatin1String("src/Top.cpp does not compile on its own"))) << qPrintable(run.output);
}
