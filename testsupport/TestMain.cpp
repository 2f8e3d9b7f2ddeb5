// Shared main of every package's test executable.
//
// ctest runs each test case in a process of its own, so the Qt platform is chosen per run: a run
// whose filter selects X11 cases (a positive pattern naming "X11") uses the xcb platform when an X
// display is present, all others the offscreen platform; "-*X11*" runs everything else offscreen. Every process gets a
// private, empty XDG config and data folder so that no test reads or writes the user's settings, and the interface
// language is English.
#include <gtest/gtest.h>

#include <QuorlinPlatform/Platform/PlatformMode.h>

#include "X11TestInput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <optional>
#include <string>

namespace {

std::string describe(std::optional<bool> forced)
{
    return forced ? (*forced ? "the fakes" : "the Linux implementation") : "the environment's choice";
}

// What a case leaves behind for the later cases of its process (a test that passes alone and fails
// after another). A case that forces the platform layer's choice between fakes and the Linux
// implementation and leaves it so fails, and the choice goes back for the next case
// (QuorlinTest::PlatformModeScope puts it back).
class CaseLeftovers : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        atStart_ = Platform::forcedUseFakes();
        cpuAtStart_ = processorSeconds();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // What the case cost the machine here: this process and the programs it started and waited
        // for (the application under test among them). The test runner plans the next run by it.
        fprintf(stderr, "QuorlinTest: processor time of the case: %.3f s\n", processorSeconds() - cpuAtStart_);
        // QUORLIN_TEST_REPORT_WINDOWS=1 names the windows a case leaves on the screen, where they
        // may cover what a later case of the process looks at.
        if (qEnvironmentVariableIsSet("QUORLIN_TEST_REPORT_WINDOWS")) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QStringList shown;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible())
                    shown << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('/')
                            + widget->objectName() + QLatin1Char('/') + widget->windowTitle();
            }
            if (!shown.isEmpty())
                fprintf(stderr, "QuorlinTest: windows shown after the case: %s\n", qPrintable(shown.join(QLatin1String(", "))));
        }
        // A case that stopped between a press and its release (a failed assertion in the middle
        // of a drag) leaves the button or key down on the X server the later cases share: every
        // click of theirs would be a drag.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QStringList held = X11Test::releaseHeldInput();
            if (!held.isEmpty())
                fprintf(stderr, "QuorlinTest: let go of input held down after the case: %s\n",
                    qPrintable(held.join(QLatin1String(", "))));
        }
        const std::optional<bool> now = Platform::forcedUseFakes();
        if (now == atStart_)
            return;
        ADD_FAILURE() << "the case left the platform layer on " << describe(now) << " (it was on "
                      << describe(atStart_) << "): use QuorlinTest::PlatformModeScope";
        Platform::setUseFakes(atStart_);
    }

private:
    static double processorSeconds()
    {
        double seconds = 0;
        for (const int who : { RUSAGE_SELF, RUSAGE_CHILDREN }) {
            rusage usage {};
            if (getrusage(who, &usage) == 0)
                seconds += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
                    + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
        return seconds;
    }

    std::optional<bool> atStart_;
    double cpuAtStart_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Appended last, so that at a case's end it runs before the printer reports the case.
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseLeftovers);

    const std::string filter = GTEST_FLAG_GET(filter);
    const std::string positive = filter.substr(0, filter.find('-'));
    const bool wantsX11 = positive.find("X11") != std::string::npos && qEnvironmentVariableIsSet("DISPLAY");
    if (!qEnvironmentVariableIsSet("QUORLIN_TEST_KEEP_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", wantsX11 ? "xcb" : "offscreen");

    // Texts read in English unless a test picks another language (the application's own default,
    // with no language at all, is Korean).
    qputenv("LANGUAGE", "en");

    QTemporaryDir privateHome;
    if (!privateHome.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", (privateHome.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (privateHome.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (privateHome.path() + "/cache").toUtf8());
    // Temporary files and folders too, those of the applications a test launches among them: the
    // process ends without running static destructors (below), so a temporary folder kept for the
    // whole process would otherwise stay behind in the system's folder after every run. Others may
    // pass through it, as through the system's folder (a test that checks files as another user).
    QTemporaryDir privateTemp;
    if (!privateTemp.isValid()
        || !QFile::setPermissions(privateTemp.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return 2;
    qputenv("TMPDIR", QFile::encodeName(privateTemp.path()));
    // GStreamer's list of its plugins (Qt Multimedia's backend) is a cache of what the installed
    // plugins offer, built by scanning every one of them: about 4 s of CPU on each first use in an
    // empty cache folder, that is in every test process (the applications it launches share its
    // cache folder). One list beside the test executables serves them all; GStreamer scans again
    // by itself when a plugin changes, and replaces the file whole.
    if (!qEnvironmentVariableIsSet("GST_REGISTRY_1_0")) {
        char executable[4096];
        const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
        if (length > 0) {
            executable[length] = '\0';
            const QString folder = QFileInfo(QFile::decodeName(executable)).absolutePath();
            qputenv("GST_REGISTRY_1_0", QFile::encodeName(folder + QStringLiteral("/gstreamer-registry.bin")));
        }
    }
    // The Documents folder (where sessions are saved by default) is private too.
    QDir().mkpath(privateHome.path() + "/config");
    QDir().mkpath(privateHome.path() + "/Documents");
    QFile dirs(privateHome.path() + "/config/user-dirs.dirs");
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(privateHome.path()) + "/Documents\"\n");
    dirs.close();

    // Mesa's software OpenGL driver (the trim editor's preview) keeps its screen and context records
    // for the life of the driver, which the leak checker's suppressions name. Once the driver is
    // unloaded at exit, the checker can no longer tell whose they are: keep it loaded.
    for (const char* driver :
        { "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so" }) {
        if (dlopen(driver, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE))
            break;
    }

    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        status = RUN_ALL_TESTS();
    }
    privateHome.remove();
    privateTemp.remove();
    fflush(stdout);
    fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs here, while the threads the media libraries leave behind (GStreamer's
    // streaming threads, PulseAudio's main loops) sit idle. Run from exit, it would meet them
    // while the libraries' own exit handlers take them down, and the checker's tracer can crash
    // on a thread that is halfway gone. Nothing of ours runs after this point, so the process
    // ends without those handlers.
    if (__lsan_do_recoverable_leak_check() != 0 && status == 0)
        status = 23;
#endif
    _exit(status);
}
