// The video trim editor as a user meets it: a finished recording opened through the trim command,
// played and paused with the keyboard, IN dragged to the middle with the pointer, Return to save
// the cut, the GIF button, and Escape to close.
#include "../Settings/SettingsHarness.h"

#include <QuorlinApp/Capture/CaptureFileWindows.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimWindow.h>
#include <QuorlinRecordingKit/VideoTrim/TrimEditorModel.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimButton.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimInspector.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimTimelineView.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

namespace {

// The preview draws through OpenGL, which loads Mesa's driver; Mesa keeps a few allocations for
// the life of the driver and the driver is unloaded at exit, after which the leak checker cannot
// name it (nor take the suppression for it). Keeping the loaded driver resident lets it.
void keepGraphicsDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

constexpr int returnKey = 36;
constexpr int escapeKey = 9;
constexpr int spaceKey = 65;

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

QJsonObject videoStream(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
            QStringLiteral("-print_format"), QStringLiteral("json"), QStringLiteral("-show_streams"), path });
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput())
        .object()
        .value(QStringLiteral("streams"))
        .toArray()
        .first()
        .toObject();
}

// The picture of `path` at `seconds`, 16 × 16, as RGB bytes.
QByteArray thumbnail(const QString& path, double seconds)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QString::number(seconds, 'f', 4),
            QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
            QStringLiteral("scale=16:16"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
            QStringLiteral("rgb24"), QStringLiteral("-") });
    if (!process.waitForFinished(30000))
        return {};
    return process.readAllStandardOutput();
}

double meanDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.isEmpty() || a.size() != b.size())
        return 255;
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += std::abs(int(quint8(a[i])) - int(quint8(b[i])));
    return sum / double(a.size());
}

bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    for (int waited = 0; waited < ms && !condition(); waited += 20)
        QTest::qWait(20);
    return condition();
}

QPoint centreOf(QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

TEST(VideoTrimX11, AFinishedRecordingIsCutFromTheMiddleAndSavedAsMp4AndGif)
{
    QUORLIN_REQUIRE_X11();
    Platform::setUseFakes(false);
    QStringList alerts;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        alerts << box.text() + QLatin1Char('|') + box.informativeText();
        return 0;
    });
    QTemporaryDir folder;
    QTemporaryDir downloads;
    CaptureStorage::setLocationsProvider([&] { return CaptureStorage::Locations { downloads.path(), {} }; });

    // A recording with a moving picture and a tone, as the recorder leaves it.
    const QString recording = folder.filePath(QStringLiteral("Quorlin Recording 2026-12-13 01.00.00.mp4"));
    ASSERT_TRUE(ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=s=640x360:r=30:d=8"), QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=f=440:d=8"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("30"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
        recording }));

    SettingsHarness harness;
    const auto settings = harness.make();
    CaptureFileWindows files(*settings, *settings);
    files.openTrim(QUrl::fromLocalFile(recording));
    ASSERT_EQ(files.videoTrimWindows().size(), 1);
    RecordingTrimWindow* window = files.videoTrimWindows().first();
    EXPECT_EQ(window->windowTitle(), QFileInfo(recording).fileName());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    TrimEditorModel& model = window->model();
    ASSERT_TRUE(waitFor([&] { return model.duration() > 7.5; })) << "the player reports the length";
    keepGraphicsDriversLoaded();

    // Space plays, Space pauses, twice.
    for (int round = 0; round < 2; ++round) {
        const double before = model.currentTime();
        ASSERT_TRUE(X11Test::typeKeyCombination({}, spaceKey));
        ASSERT_TRUE(waitFor([&] { return model.isPlaying() && model.currentTime() > before + 0.3; }))
            << model.currentTime();
        ASSERT_TRUE(X11Test::typeKeyCombination({}, spaceKey));
        ASSERT_TRUE(waitFor([&] { return !model.isPlaying(); }));
    }

    // IN from the start of the bar to its middle, as a hand drags it.
    VideoTrimTimelineView* timeline = window->timeline();
    const QRect bar = timeline->barRect();
    const QPoint grab = timeline->mapToGlobal(QPoint(bar.left() + 24, bar.top() + 50));
    const QPoint middle = timeline->mapToGlobal(QPoint(bar.left() + bar.width() / 2, bar.top() + 50));
    ASSERT_TRUE(X11Test::movePointerTo(grab.x(), grab.y()));
    ASSERT_TRUE(X11Test::pressButton(1));
    for (int step = 1; step <= 10; ++step) {
        ASSERT_TRUE(X11Test::movePointerTo(grab.x() + (middle.x() - grab.x()) * step / 10, grab.y()));
        QTest::qWait(15);
    }
    ASSERT_TRUE(X11Test::releaseButton(1));
    ASSERT_TRUE(waitFor([&] { return std::abs(model.trimIn() - 4) < 0.1; })) << model.trimIn();
    const double trimIn = model.trimIn();

    // Return saves the cut into the capture folder; the result alert names it.
    ASSERT_TRUE(X11Test::movePointerTo(centreOf(window).x(), centreOf(window).y()));
    ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
    const QString saved = QDir(CaptureStorage::defaultCaptureDirectory())
                              .filePath(QStringLiteral("Quorlin Recording 2026-12-13 01.00.00 (trimmed).mp4"));
    ASSERT_TRUE(waitFor(
        [&] { return !model.isExporting() && model.exportMessage().has_value() && QFileInfo::exists(saved); }, 60000))
        << model.exportMessage().value_or(QString()).toStdString();
    EXPECT_EQ(model.exportMessage(), QStringLiteral("Saved: ") + QFileInfo(saved).fileName());
    const QJsonObject stream = videoStream(saved);
    EXPECT_NEAR(stream.value(QStringLiteral("duration")).toString().toDouble(), 8 - trimIn, 0.05);
    // Its first frame is the recording's picture at IN.
    EXPECT_LT(meanDifference(thumbnail(saved, 0), thumbnail(recording, trimIn)), 6.0);
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.last().startsWith(QStringLiteral("Save Complete|"))) << alerts.last().toStdString();

    // The GIF button writes the GIF beside it; a second cut replaces the first file.
    ASSERT_TRUE(X11Test::movePointerTo(
        centreOf(window->inspector()->gifButton()).x(), centreOf(window->inspector()->gifButton()).y()));
    ASSERT_TRUE(X11Test::clickButton(1));
    const QString gif = QDir(CaptureStorage::defaultCaptureDirectory())
                            .filePath(QStringLiteral("Quorlin Recording 2026-12-13 01.00.00.gif"));
    ASSERT_TRUE(waitFor([&] { return !model.isExporting() && QFileInfo::exists(gif); }, 60000))
        << model.exportMessage().value_or(QString()).toStdString();
    ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
    ASSERT_TRUE(waitFor([&] { return model.isExporting(); }, 5000)
        || model.exportMessage()->startsWith(QStringLiteral("Saved")));
    ASSERT_TRUE(waitFor([&] { return !model.isExporting(); }, 60000));
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the cut and the GIF";

    // Escape closes the editor, which leaves the list.
    ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
    ASSERT_TRUE(waitFor([&] { return files.videoTrimWindows().isEmpty(); }));
    QuorlinTest::waitForThreadsToSettle();
    QuorlinModalRouter::setRunAlert(nullptr);
    CaptureStorage::setLocationsProvider({});
}
