// The choice of presenter and control displays, and the mirror's life cycle over its backend.
#include <QuorlinLectureKit/Displays/DisplayRoleResolver.h>
#include <QuorlinLectureKit/Displays/LiveMirrorController.h>

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace {

constexpr quint32 laptopID = 1;
constexpr quint32 projectorID = 2;
constexpr quint32 A = 10;
constexpr quint32 B = 11;
constexpr quint32 C = 12;

DisplayRoleCandidate builtInScreen(quint32 id)
{
    return { id, true };
}
DisplayRoleCandidate externalScreen(quint32 id)
{
    return { id, false };
}

} // namespace

TEST(DisplayRoleResolver, DefaultPairs)
{
    struct Case {
        const char* name;
        QList<DisplayRoleCandidate> displays;
        DisplayRolePair expected;
    };
    const Case cases[] = {
        { "none", {}, { 0, 0 } },
        { "one screen", { externalScreen(A) }, { A, A } },
        { "laptop first", { builtInScreen(laptopID), externalScreen(projectorID) }, { projectorID, laptopID } },
        { "projector first", { externalScreen(projectorID), builtInScreen(laptopID) }, { projectorID, laptopID } },
        { "two externals", { externalScreen(A), externalScreen(B) }, { B, A } },
        { "three externals", { externalScreen(A), externalScreen(B), externalScreen(C) }, { B, A } },
        { "two built-in panels", { builtInScreen(A), builtInScreen(B) }, { B, A } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayRoleResolver::defaultPair(c.displays), c.expected) << c.name;
}

TEST(DisplayRoleResolver, StoredChoiceWhereItStillHolds)
{
    struct Case {
        const char* name;
        QList<DisplayRoleCandidate> displays;
        quint32 presenter;
        quint32 control;
        DisplayRolePair expected;
    };
    const QList<DisplayRoleCandidate> two { externalScreen(A), externalScreen(B) };
    const QList<DisplayRoleCandidate> three { externalScreen(A), externalScreen(B), externalScreen(C) };
    const Case cases[] = {
        { "stored pair kept", three, C, B, { C, B } },
        { "nothing stored", two, 0, 0, { B, A } },
        { "presenter gone, control valid", three, 99, C, { B, C } },
        // The default presenter collides with the stored control: the control moves to the first
        // other display.
        { "stale presenter collides with the control", two, 99, B, { B, A } },
        { "control gone", three, C, 99, { C, A } },
        { "both the same: no choice", two, A, A, { B, A } },
        { "projector plugged back in after the laptop alone", { builtInScreen(laptopID), externalScreen(projectorID) }, laptopID,
            laptopID, { projectorID, laptopID } },
        { "one screen whatever is stored", { externalScreen(A) }, B, C, { A, A } },
        { "one screen, its own id stored apart", { externalScreen(A) }, A, 0, { A, A } },
        { "laptop, stored roles swapped", { builtInScreen(laptopID), externalScreen(projectorID) }, laptopID, projectorID,
            { laptopID, projectorID } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayRoleResolver::resolve(c.displays, c.presenter, c.control), c.expected) << c.name;
}

namespace {

class RecordingBackend : public LiveMirrorBackend {
public:
    bool startMirror(quint32 presenter, quint32 source) override
    {
        calls << QStringLiteral("start %1<-%2").arg(presenter).arg(source);
        return startSucceeds;
    }
    bool stopMirror(quint32 presenter) override
    {
        calls << QStringLiteral("stop %1").arg(presenter);
        return stopSucceeds;
    }
    QStringList calls;
    bool startSucceeds = true;
    bool stopSucceeds = true;
};

class LogCapture {
public:
    LogCapture()
        : previous_(setQuorlinLogSink([this](const QString& line) { lines << line; }))
    {
    }
    ~LogCapture() { setQuorlinLogSink(previous_); }
    QStringList lines;

private:
    QuorlinLogSink previous_;
};

} // namespace

TEST(LiveMirrorController, BackendCallsAndLogLines)
{
    LogCapture log;
    auto backend = std::make_shared<RecordingBackend>();

    LiveMirrorController same(A, A, backend);
    same.start();
    same.stop();
    EXPECT_FALSE(same.isActive());
    EXPECT_TRUE(backend->calls.isEmpty()) << "equal displays never reach the backend";

    LiveMirrorController mirror(B, A, backend);
    mirror.stop();
    EXPECT_TRUE(backend->calls.isEmpty()) << "stopping an inactive mirror does nothing";
    mirror.start();
    mirror.start();
    EXPECT_TRUE(mirror.isActive());
    mirror.invalidate();
    mirror.stop();
    EXPECT_FALSE(mirror.isActive());
    EXPECT_EQ(backend->calls, QStringList({ QStringLiteral("start 11<-10"), QStringLiteral("stop 11") }));
    EXPECT_TRUE(log.lines.isEmpty());

    backend->calls.clear();
    backend->startSucceeds = false;
    mirror.start();
    EXPECT_FALSE(mirror.isActive());
    backend->startSucceeds = true;
    mirror.start();
    EXPECT_TRUE(mirror.isActive()) << "a failed start is retried by the next start";
    backend->stopSucceeds = false;
    mirror.stop();
    EXPECT_FALSE(mirror.isActive());
    EXPECT_EQ(backend->calls,
        QStringList({ QStringLiteral("start 11<-10"), QStringLiteral("start 11<-10"), QStringLiteral("stop 11") }));
    EXPECT_EQ(log.lines,
        QStringList({ QStringLiteral("Quorlin LiveMirror: 시스템 미러링 활성화 실패"),
            QStringLiteral("Quorlin LiveMirror: 시스템 미러링 해제 실패") }));
}
