// The video trim editor as a user meets it: a finished recording opened through the trim command,
// played and paused with the keyboard, IN dragged to the middle with the pointer, Return to save
// the cut, the GIF button, and Escape to close; and its preview while paused, which shows the
// frame at the playhead from the moment the recording loads, on the screen itself.
#include "../Settings/SettingsHarness.h"
#include "X11Keycodes.h"

#include <QuorlinApp/Capture/CaptureFileWindows.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimWindow.h>
#include <QuorlinRecordingKit/VideoTrim/TrimEditorModel.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimButton.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimInspector.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimTimelineView.h>

#include <ColourSecondsSource.h>
#include <PlatformModeScope.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The preview draws through OpenGL, which loads Mesa's driver; Mesa keeps a few allocations for
// the life of the driver and the driver is unloaded at exit, after which the leak checker cannot
// name it (nor take the suppression for it). Keeping the loaded driver resident lets it.
// The drivers are named first and kept after the walk: the walk holds the loader's list lock, and
// a dlopen inside it waits for the loader's lock, which a library being loaded on another thread
// (the player's plug-ins while it prerolls) holds while it waits for the list lock: each thread
// would wait for the other for ever.
void keepGraphicsDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

using namespace X11Test::Keycodes;

bool runFfmpeg(const QStringList& arguments)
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
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitCode() != 0)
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
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs))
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

bool waitForTrim(const std::function<bool()>& condition, int ms = QuorlinTest::loadedMachineCeilingMs)
{
    for (int waited = 0; waited < ms && !condition(); waited += 20)
        QTest::qWait(20);
    return condition();
}

QPoint centreOf(QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// The process-wide hooks a case of the editor sets: its alerts are collected ("title|text") and
// captures go to `downloads`. The hooks read these members: they go with them, also when a check
// stops the case early.
struct EditorHooks {
    QStringList alerts;
    QTemporaryDir downloads;

    EditorHooks()
    {
        QuorlinModalRouter::setRunAlert([this](QMessageBox& box) {
            alerts << box.text() + QLatin1Char('|') + box.informativeText();
            return 0;
        });
        CaptureStorage::setLocationsProvider([this] { return CaptureStorage::Locations { downloads.path(), {} }; });
    }
    ~EditorHooks()
    {
        QuorlinModalRouter::setRunAlert(nullptr);
        CaptureStorage::setLocationsProvider({});
    }
    EditorHooks(const EditorHooks&) = delete;
    EditorHooks& operator=(const EditorHooks&) = delete;
};

} // namespace

TEST(VideoTrimX11, AFinishedRecordingIsCutFromTheMiddleAndSavedAsMp4AndGif)
{
    QUORLIN_REQUIRE_X11();
    const QuorlinTest::PlatformModeScope realPlatform(false);
    EditorHooks hooks;
    QStringList& alerts = hooks.alerts;
    const QTemporaryDir& downloads = hooks.downloads;
    QTemporaryDir folder;

    // A recording with a moving picture and a tone, as the recorder leaves it.
    const QString recording = folder.filePath(QStringLiteral("Quorlin Recording 2026-12-13 01.00.00.mp4"));
    ASSERT_TRUE(runFfmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, QuorlinTest::loadedMachineCeilingMs));
    TrimEditorModel& model = window->model();
    ASSERT_TRUE(waitForTrim([&] { return model.duration() > 7.5; })) << "the player reports the length";
    keepGraphicsDriversLoaded();

    // Space plays, Space pauses, twice. A machine too busy to decode in time lets the player
    // skip ahead, up to the end where the editor stops by itself: such a play still counts as
    // started, and the pause is tried again on the next play.
    int pauses = 0;
    for (int round = 0; pauses < 2 && round < 6; ++round) {
        const double before = model.currentTime();
        // The furthest the playhead went while playing tells a playback that never started from
        // one that ran to the end between two looks.
        double furthest = before;
        const QMetaObject::Connection watch = QObject::connect(&model, &CutEditorModel::currentTimeChanged, &model,
            [&] {
                if (model.isPlaying())
                    furthest = std::max(furthest, model.currentTime());
            });
        const auto unwatch = qScopeGuard([&] { QObject::disconnect(watch); });
        ASSERT_TRUE(X11Test::typeKeyCombination({}, spaceKey));
        ASSERT_TRUE(waitForTrim([&] { return furthest > before + 0.3; }))
            << "playing: " << model.isPlaying() << ", playhead at " << model.currentTime() << " s, from " << before
            << " s (round " << round << ")";
        if (!model.isPlaying())
            continue;
        ASSERT_TRUE(X11Test::typeKeyCombination({}, spaceKey));
        ASSERT_TRUE(waitForTrim([&] { return !model.isPlaying(); }));
        ++pauses;
    }
    ASSERT_EQ(pauses, 2) << "Space never found the editor playing to pause it";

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
    ASSERT_TRUE(waitForTrim([&] { return std::abs(model.trimIn() - 4) < 0.1; })) << model.trimIn();
    const double trimIn = model.trimIn();

    // Return saves the cut into the capture folder; the result alert names it.
    ASSERT_TRUE(X11Test::movePointerTo(centreOf(window).x(), centreOf(window).y()));
    ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
    const QString saved = QDir(CaptureStorage::defaultCaptureDirectory())
                              .filePath(QStringLiteral("Quorlin Recording 2026-12-13 01.00.00 (trimmed).mp4"));
    ASSERT_TRUE(waitForTrim(
        [&] { return !model.isExporting() && model.exportMessage().has_value() && QFileInfo::exists(saved); }, 60000))
        << model.exportMessage().value_or(QString()).toStdString();
    EXPECT_EQ(model.exportMessage(), QStringLiteral("Saved: ") + QFileInfo(saved).fileName());
    const QJsonObject stream = videoStream(saved);
    EXPECT_NEAR(stream.value(QStringLiteral("duration")).toString().toDouble(), 8 - trimIn, 0.05);
    // Its first frame is the recording's picture at IN.
    EXPECT_LT(meanDifference(thumbnail(saved, 0), thumbnail(recording, trimIn)), 6.0);
    ASSERT_TRUE(waitForTrim([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.last().startsWith(QStringLiteral("Save Complete|"))) << alerts.last().toStdString();

    // The GIF button writes the GIF beside it; a second cut replaces the first file.
    ASSERT_TRUE(X11Test::movePointerTo(
        centreOf(window->inspector()->gifButton()).x(), centreOf(window->inspector()->gifButton()).y()));
    ASSERT_TRUE(X11Test::clickButton(1));
    const QString gif = QDir(CaptureStorage::defaultCaptureDirectory())
                            .filePath(QStringLiteral("Quorlin Recording 2026-12-13 01.00.00.gif"));
    ASSERT_TRUE(waitForTrim([&] { return !model.isExporting() && QFileInfo::exists(gif); }, 60000))
        << model.exportMessage().value_or(QString()).toStdString();
    ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
    ASSERT_TRUE(
        waitForTrim([&] { return model.isExporting(); }) || model.exportMessage()->startsWith(QStringLiteral("Saved")));
    ASSERT_TRUE(waitForTrim([&] { return !model.isExporting(); }, 60000));
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the cut and the GIF";

    // Escape closes the editor, which leaves the list.
    ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
    ASSERT_TRUE(waitForTrim([&] { return files.videoTrimWindows().isEmpty(); }));
    QuorlinTest::waitForThreadsToSettle();
}

namespace {

// The colour that second `k` of the preview fixture shows.
QColor secondColour(int k)
{
    return QColor((k * 25) % 256, 255 - (k * 25) % 256, (k * 70 + 30) % 256);
}

// Ten seconds of one flat colour per second, key frames every three seconds.
bool makeColourSeconds(const QString& path)
{
    return runFfmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        ColourSecondsSource::filter(640, 360, 10),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=10"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
        QStringLiteral("-g"), QStringLiteral("90"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), path });
}

// The mean colour of a 9 × 9 patch of the screen around `point`, as the X server shows it.
QColor screenColourAt(const QPoint& point)
{
    const QImage patch = QGuiApplication::primaryScreen()->grabWindow(0, point.x() - 4, point.y() - 4, 9, 9).toImage();
    if (patch.isNull())
        return {};
    int r = 0, g = 0, b = 0;
    for (int y = 0; y < patch.height(); ++y) {
        for (int x = 0; x < patch.width(); ++x) {
            const QColor c = patch.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    }
    const int n = patch.width() * patch.height();
    return QColor(r / n, g / n, b / n);
}

bool nearColour(const QColor& a, const QColor& b)
{
    return a.isValid() && std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16
        && std::abs(a.blue() - b.blue()) <= 16;
}

} // namespace

TEST(VideoTrimX11, ThePausedPreviewShowsTheFrameAtThePlayheadEachTimeTheEditorOpens)
{
    QUORLIN_REQUIRE_X11();
    const QuorlinTest::PlatformModeScope realPlatform(false);
    QTemporaryDir folder;
    const QString recording = folder.filePath(QStringLiteral("Quorlin Recording 2026-12-13 02.00.00.mp4"));
    ASSERT_TRUE(makeColourSeconds(recording));
    SettingsHarness harness;
    const auto settings = harness.make();
    CaptureFileWindows files(*settings, *settings);

    // Each opening: a click on the track, then the playhead dragged by hand, never a Play.
    const struct {
        double clickAt;
        double dragTo;
    } rounds[] = { { 3.5, 7.5 }, { 8.5, 1.5 } };
    for (const auto& round : rounds) {
        files.openTrim(QUrl::fromLocalFile(recording));
        ASSERT_EQ(files.videoTrimWindows().size(), 1);
        RecordingTrimWindow* window = files.videoTrimWindows().first();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, QuorlinTest::loadedMachineCeilingMs));
        TrimEditorModel& model = window->model();
        QWidget* preview = window->preview();
        // The preview's centre and a point left of the transport capsule, inside the fitted
        // picture, where the preview is now (the window may still be placed or sized after it
        // became active).
        const auto centreOfPreview = [&] { return preview->mapToGlobal(preview->rect().center()); };
        const auto asideOfPreview = [&] {
            return preview->mapToGlobal(
                QPoint(preview->width() / 2 - preview->height() * 16 / 9 / 4, preview->height() / 3));
        };
        const auto previewShows = [&](int second) {
            return waitForTrim([&] {
                return nearColour(screenColourAt(centreOfPreview()), secondColour(second))
                    && nearColour(screenColourAt(asideOfPreview()), secondColour(second));
            });
        };

        const auto keepScreenshot = [&](const char* step) {
            const QRect frame = window->frameGeometry();
            QGuiApplication::primaryScreen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(QStringLiteral(QUORLIN_BINARY_DIR "/video-trim-paused-x11-%1-%2.png")
                          .arg(&round - rounds)
                          .arg(QLatin1String(step)));
        };

        // The first frame as soon as the recording loads.
        EXPECT_TRUE(previewShows(0)) << screenColourAt(centreOfPreview()).name().toStdString();
        keepScreenshot("opened");
        ASSERT_TRUE(waitForTrim([&] { return model.duration() > 9.5; })) << "the player reports the length";
        EXPECT_FALSE(model.isPlaying());

        // A click on the track seeks there; the preview follows while paused. The points are taken
        // where the track is at each use, once the window has stopped being placed and sized.
        VideoTrimTimelineView* timeline = window->timeline();
        QRect placed;
        ASSERT_TRUE(waitForTrim([&] {
            QTest::qWait(200);
            const QRect now(timeline->mapToGlobal(QPoint(0, 0)), timeline->size());
            return now == std::exchange(placed, now) && timeline->isVisible();
        }));
        const auto pointAt = [&](double seconds) {
            const QRect bar = timeline->barRect();
            return timeline->mapToGlobal(
                QPoint(bar.left() + int(std::lround(bar.width() * seconds / model.duration())), bar.top() + 60));
        };
        const QPoint clicked = pointAt(round.clickAt);
        ASSERT_TRUE(X11Test::movePointerTo(clicked.x(), clicked.y()));
        ASSERT_TRUE(X11Test::clickButton(1));
        ASSERT_TRUE(waitForTrim([&] { return std::abs(model.currentTime() - round.clickAt) < 0.2; }))
            << model.currentTime();
        EXPECT_TRUE(previewShows(int(round.clickAt))) << screenColourAt(centreOfPreview()).name().toStdString();

        // The playhead dragged across seconds, taken where it is now: the frame where it is let go.
        const QPoint from = pointAt(model.currentTime());
        const QPoint to = pointAt(round.dragTo);
        ASSERT_TRUE(X11Test::movePointerTo(from.x(), from.y()));
        ASSERT_TRUE(X11Test::pressButton(1));
        for (int step = 1; step <= 12; ++step) {
            ASSERT_TRUE(X11Test::movePointerTo(from.x() + (to.x() - from.x()) * step / 12, from.y()));
            QTest::qWait(15);
        }
        ASSERT_TRUE(X11Test::releaseButton(1));
        ASSERT_TRUE(waitForTrim([&] { return std::abs(model.currentTime() - round.dragTo) < 0.2; }))
            << model.currentTime();
        EXPECT_TRUE(previewShows(int(round.dragTo))) << screenColourAt(centreOfPreview()).name().toStdString();
        EXPECT_FALSE(model.isPlaying());
        keepScreenshot("scrubbed");

        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        ASSERT_TRUE(waitForTrim([&] { return files.videoTrimWindows().isEmpty(); }));
    }
    QuorlinTest::waitForThreadsToSettle();
}

// A FIFO where the recording's click sidecar belongs, as a hostile folder may hold: the auto-zoom
// export is refused at once in words (nothing opens the FIFO), and a long export then running
// stops when Escape closes the editor, leaving nothing in the capture folder.
TEST(VideoTrimX11, AFifoSidecarNeverHoldsTheEditorAndEscapeClosesItMidExport)
{
    QUORLIN_REQUIRE_X11();
    const QuorlinTest::PlatformModeScope realPlatform(false);
    EditorHooks hooks;
    QStringList& alerts = hooks.alerts;
    const QTemporaryDir& downloads = hooks.downloads;
    QTemporaryDir folder;
    // Long enough that its export runs for a good while.
    const QString recording = folder.filePath(QStringLiteral("Quorlin Recording 2026-12-13 03.00.00.mp4"));
    ASSERT_TRUE(runFfmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=s=1280x720:r=30:d=90"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        recording }));
    const QString sidecar = folder.filePath(QStringLiteral("Quorlin Recording 2026-12-13 03.00.00.clicks.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sidecar).constData(), 0600), 0);
    // Lets a reader that waits in the FIFO's open go, so that a failing case ends; and tells
    // whether one was waiting.
    const auto fifoHadAReader = [&sidecar] {
        const int writer = ::open(QFile::encodeName(sidecar).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0)
            return false;
        ::close(writer);
        return true;
    };
    const auto releaseFifo = qScopeGuard([&] { fifoHadAReader(); });

    SettingsHarness harness;
    const auto settings = harness.make();
    CaptureFileWindows files(*settings, *settings);
    files.openTrim(QUrl::fromLocalFile(recording));
    ASSERT_EQ(files.videoTrimWindows().size(), 1);
    RecordingTrimWindow* window = files.videoTrimWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, QuorlinTest::loadedMachineCeilingMs));
    TrimEditorModel& model = window->model();
    ASSERT_TRUE(waitForTrim([&] { return model.duration() > 89; }));
    keepGraphicsDriversLoaded();
    ASSERT_TRUE(model.autoZoomAvailable()) << "a file is there under the sidecar's name";
    model.setAutoZoomOn(true);

    ASSERT_TRUE(X11Test::movePointerTo(centreOf(window).x(), centreOf(window).y()));
    ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
    ASSERT_TRUE(waitForTrim([&] { return !alerts.isEmpty(); })) << "the auto-zoom export never ended";
    EXPECT_EQ(alerts.last(), QStringLiteral("Save Failed|Auto zoom failed: The recording has no clicks to zoom on."));
    EXPECT_FALSE(model.isExporting());
    EXPECT_FALSE(fifoHadAReader()) << "something opened the FIFO";

    // A plain cut of the whole recording: Escape while it runs closes the editor and stops it.
    model.setAutoZoomOn(false);
    ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
    ASSERT_TRUE(waitForTrim([&] { return model.isExporting(); }));
    ASSERT_TRUE(window->cancelExportButton()->isVisible()) << "the running export offers its Cancel";
    ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
    ASSERT_TRUE(waitForTrim([&] { return files.videoTrimWindows().isEmpty(); })) << "Escape did not close the editor";
    ASSERT_TRUE(waitForTrim([&] { return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }))
        << QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(alerts.size(), 1) << "a stopped export says nothing";
    QuorlinTest::waitForThreadsToSettle();
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing is written after";
}
