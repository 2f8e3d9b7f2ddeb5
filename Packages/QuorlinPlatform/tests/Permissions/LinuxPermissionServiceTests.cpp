#include <QuorlinPlatform/Permissions/LinuxPermissionService.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <optional>

using namespace std::chrono_literals;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

bool soundServerRuns()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFile::exists(runtime + QStringLiteral("/pulse/native"));
}

} // namespace

TEST(LinuxPermissionService, MicrophoneIsTheTestServersVirtualMicrophone)
{
    if (!soundServerRuns())
        GTEST_SKIP() << "needs the PulseAudio server of scripts/test.sh";
    LinuxPermissionService service;
    EXPECT_TRUE(service.hasMicrophoneAccess());
}

TEST(LinuxPermissionService, NoMicrophoneWithoutASoundServerAndNoWait)
{
    QTemporaryDir folder;
    ScopedEnvironment server("PULSE_SERVER", "unix:" + QFile::encodeName(folder.filePath("no-such-socket")));
    // Far below its timeout (a busy machine may still take seconds): no wait for an answer that
    // cannot come.
    const std::chrono::milliseconds timeout(2 * QuorlinTest::loadedMachineCeilingMs);
    LinuxPermissionService service(QStringLiteral("/dev"), timeout);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(service.hasMicrophoneAccess());
    EXPECT_LT(elapsed.elapsed(), QuorlinTest::loadedMachineCeilingMs);
}

TEST(LinuxPermissionService, SilentSoundServerCostsOnlyTheTimeout)
{
    // A socket that accepts connections but never answers, like a hung server.
    QTemporaryDir folder;
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(folder.filePath(QStringLiteral("native"))));
    ScopedEnvironment server("PULSE_SERVER", "unix:" + QFile::encodeName(silent.fullServerName()));
    LinuxPermissionService service(QStringLiteral("/dev"), 300ms);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(service.hasMicrophoneAccess());
    EXPECT_GE(elapsed.elapsed(), 250);
    // It gives up: no hang (a busy machine may be slow to get here again).
    EXPECT_LT(elapsed.elapsed(), QuorlinTest::loadedMachineCeilingMs);
}

TEST(LinuxPermissionService, CameraIsAVideoDeviceThatOpens)
{
    const struct {
        const char* name;
        const char* entries; // "f:" a readable file, "l:" a dangling link
        bool granted;
    } cases[] = {
        { "no devices", "", false },
        { "a device that opens", "f:video0", true },
        { "a stale device node", "l:video0", false },
        { "a stale node before a good one", "l:video0 f:video1", true },
        { "only other devices", "f:video-extra f:vbi0 f:media0", false },
    };
    for (const auto& c : cases) {
        QTemporaryDir devices;
        for (const QString& entry : QString::fromLatin1(c.entries).split(u' ', Qt::SkipEmptyParts)) {
            const QString path = devices.filePath(entry.mid(2));
            if (entry.startsWith(QLatin1String("f:"))) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            } else {
                ASSERT_TRUE(QFile::link(devices.filePath(QStringLiteral("gone")), path));
            }
        }
        EXPECT_EQ(LinuxPermissionService(devices.path()).hasCameraAccess(), c.granted) << c.name;
    }
}

TEST(LinuxPermissionService, NoScreenAccessWithoutAnXDisplay)
{
    ScopedEnvironment display("DISPLAY", ":987654");
    EXPECT_FALSE(LinuxPermissionService().hasScreenRecordingAccess());
}

TEST(LinuxPermissionServiceX11, ScreenAccessWhenTheXDisplayOpens)
{
    QUORLIN_REQUIRE_X11();
    EXPECT_TRUE(LinuxPermissionService().hasScreenRecordingAccess());
}

// Input and screen access are probes of the X server: the test server offers XTest, XInput2 and
// its root window; a display that does not answer offers nothing.
TEST(LinuxPermissionServiceX11, InputAndScreenFollowTheXServer)
{
    QUORLIN_REQUIRE_X11();
    LinuxPermissionService service;
    EXPECT_TRUE(service.hasAccessibilityAccess());
    EXPECT_TRUE(service.hasScreenRecordingAccess());
    ScopedEnvironment display("DISPLAY", ":4093");
    EXPECT_FALSE(service.hasAccessibilityAccess());
    EXPECT_FALSE(service.hasScreenRecordingAccess());
}
