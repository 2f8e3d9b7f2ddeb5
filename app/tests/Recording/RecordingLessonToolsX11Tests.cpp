// "Include lesson annotations" as a teacher meets it: the lesson tools shown while a recording
// runs are in its video — the pointer's halo, click rings, key captions, the spotlight, the
// magnifier and the ink of drawing mode — whether they came before the recording started or after
// it; with the setting off none of them is, and our other windows (the HUD, the border, toasts,
// the drawing tool bars) never are. A recording starts as from Alt+Shift+R: of the whole display,
// or of a region dragged in the area selector (which puts the pointer's tools away while it is
// up). The application runs in the test process on the desktop's real input; every recorded MP4
// is decoded and each tool looked for in its frames, over a desktop window of another client in
// four plain colours.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Capture/CaptureCommands.h>
#include <QuorlinApp/Capture/RegionSelectorPresenter.h>
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/Recording/RecordingCommands.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"
#include "App/DesktopProbe.h"
#include "X11Keycodes.h"

#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinRecordingKit/Recorder/ScreenRecordingManager.h>

#include <ForeignX11Window.h>
#include <PlatformModeScope.h>
#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

using namespace X11Test::Keycodes;

enum class LessonTool { halo, clickRings, keyCaptions, spotlight, magnifier, drawing };

const std::vector<LessonTool> everyLessonTool { LessonTool::halo, LessonTool::clickRings, LessonTool::keyCaptions,
    LessonTool::spotlight, LessonTool::magnifier, LessonTool::drawing };

const char* lessonToolName(LessonTool tool)
{
    switch (tool) {
    case LessonTool::halo:
        return "halo";
    case LessonTool::clickRings:
        return "click rings";
    case LessonTool::keyCaptions:
        return "key captions";
    case LessonTool::spotlight:
        return "spotlight";
    case LessonTool::magnifier:
        return "magnifier";
    case LessonTool::drawing:
        return "drawing";
    }
    return "";
}

// The desktop beneath, a quadrant each: none of them near the tools' colours, white or black.
const QList<QColor> lessonDesktopColours { QColor(70, 130, 200), QColor(200, 120, 60), QColor(90, 170, 90),
    QColor(160, 90, 170) };
// A small picture on the desktop that the magnifier looks at, away from the middle of the display
// (where the "Ready!" bubble shows as a recording starts), in four colours of its own.
const QList<QColor> lessonPictureColours { QColor(40, 60, 120), QColor(120, 40, 40), QColor(40, 110, 60),
    QColor(220, 160, 200) };
const QColor lessonHaloColour(255, 0, 255);
const QColor lessonClickColour(255, 204, 0);
const QColor lessonInkColour(0, 200, 255);

bool colourWithin(QRgb pixel, const QColor& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Where each tool shows on the display (Qt's coordinates, the display's top-left at 0,0) and how a
// frame tells that it does. The pointer's own arrow lies right of and below its hot spot: the
// places looked at around the pointer lie left of or above it.
class LessonStage {
public:
    explicit LessonStage(const QRect& display)
        : display_(display)
        , recorded_(display)
        , centre_(display.width() / 2, display.height() / 2)
    {
    }

    // The part of the display the video shows.
    void setRecorded(const QRect& region) { recorded_ = region; }
    // The region a teacher drags: all of the display but a margin along its edges.
    QRect draggedRegion() const { return display_.adjusted(8, 8, -8, -8); }

    QPoint halo() const { return point(0.25, 0.30); }
    QPoint click() const { return point(0.25, 0.70); }
    QPoint spotlight() const { return point(0.60, 0.30); }
    QRect picture() const { return QRect(point(0.78, 0.35) - QPoint(150, 150), QSize(300, 300)); }
    // Near the picture's corner of its four colours: magnified, the colour of its bottom-right
    // quadrant reaches over the corner into the other three.
    QPoint magnifier() const { return picture().center() + QPoint(40, 40); }
    QPoint inkFrom() const { return point(0.60, 0.72); }
    QPoint inkTo() const { return point(0.83, 0.72); }
    // Where the pointer waits while no tool needs it: clear of every place looked at.
    QPoint rest() const { return point(0.08, 0.50); }

    // The desktop's own colour at a point.
    QColor desktopAt(const QPoint& p) const
    {
        const int column = p.x() < centre_.x() ? 0 : 1;
        const int row = p.y() < centre_.y() ? 0 : 1;
        return lessonDesktopColours.at(row * 2 + column);
    }

    bool shows(LessonTool tool, const QImage& frame) const
    {
        switch (tool) {
        case LessonTool::halo:
            return countAround(frame, halo(), 34, [](QRgb p) { return colourWithin(p, lessonHaloColour, 70); }) >= 20;
        case LessonTool::clickRings:
            return countAround(frame, click(), 80, [](QRgb p) {
                return qRed(p) > 170 && qGreen(p) > 140 && qBlue(p) < 110 && qRed(p) - qBlue(p) > 100;
            }) >= 15;
        case LessonTool::keyCaptions: {
            // A dark capsule with a white letter, 60 points above the bottom edge, in the middle.
            const QRect box(centre_.x() - 120, display_.height() - 150, 240, 110);
            const int white
                = count(frame, box, [](QRgb p) { return qRed(p) > 215 && qGreen(p) > 215 && qBlue(p) > 215; });
            const int dark = count(frame, box, [](QRgb p) { return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90; });
            return white >= 12 && dark >= 200;
        }
        case LessonTool::spotlight: {
            // Far from the pointer the display is dimmed.
            for (const QPoint& p : { point(0.10, 0.10), point(0.10, 0.90), point(0.90, 0.60) }) {
                const QRgb seen = frame.pixel(inFrame(frame, p));
                const QColor bare = desktopAt(p);
                if (qRed(seen) + qGreen(seen) + qBlue(seen) > 0.7 * (bare.red() + bare.green() + bare.blue()))
                    return false;
            }
            return true;
        }
        case LessonTool::magnifier: {
            const QColor magnified = lessonPictureColours.at(3);
            int shown = 0;
            for (const QPoint& offset : { QPoint(-70, -70), QPoint(-70, 0), QPoint(0, -70) })
                shown += colourWithin(frame.pixel(inFrame(frame, magnifier() + offset)), magnified, 40) ? 1 : 0;
            return shown >= 2;
        }
        case LessonTool::drawing: {
            int inked = 0;
            for (int step = 1; step <= 9; ++step) {
                const QPoint p = inkFrom() + (inkTo() - inkFrom()) * step / 10;
                inked += colourWithin(frame.pixel(inFrame(frame, p)), lessonInkColour, 60) ? 1 : 0;
            }
            return inked >= 6;
        }
        }
        return false;
    }

private:
    QPoint point(double x, double y) const { return QPoint(int(display_.width() * x), int(display_.height() * y)); }
    QPoint inFrame(const QImage& frame, const QPoint& p) const
    {
        const QPoint in = p - recorded_.topLeft();
        return QPoint(std::clamp(in.x() * frame.width() / recorded_.width(), 0, frame.width() - 1),
            std::clamp(in.y() * frame.height() / recorded_.height(), 0, frame.height() - 1));
    }
    int count(const QImage& frame, const QRect& box, const std::function<bool(QRgb)>& is) const
    {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                n += is(frame.pixel(inFrame(frame, QPoint(x, y)))) ? 1 : 0;
        }
        return n;
    }
    // Around `centre`, without the quarter below and right of it (the pointer's arrow).
    int countAround(const QImage& frame, const QPoint& centre, int reach, const std::function<bool(QRgb)>& is) const
    {
        return count(frame, QRect(centre - QPoint(reach, reach), QSize(2 * reach, reach)), is)
            + count(frame, QRect(centre - QPoint(reach, 0), QSize(reach, reach)), is);
    }

    QRect display_;
    QRect recorded_;
    QPoint centre_;
};

struct LessonToolsCase {
    const char* name;
    bool includeLessonTools;
    // A region dragged in the area selector; else the whole display.
    bool region;
    // Shown before the recording starts (in this order), taken away a moment after it started.
    std::vector<LessonTool> before;
    // Then shown one after another while the recording runs, each for a moment.
    std::vector<LessonTool> after;
};

class RecordingLessonToolsX11 : public ::testing::TestWithParam<LessonToolsCase> { };

// The pointer comes to `p` as a hand brings it: the last moves are relative ones, which the
// desktop's input reports to the application.
void bringPointerAsAHandTo(const QPoint& p)
{
    X11Test::movePointerTo(p.x() - 6, p.y() - 6);
    for (int step = 0; step < 3; ++step) {
        QTest::qWait(30);
        X11Test::movePointerBy(2, 2);
    }
    QTest::qWait(100);
}

// Button 1 pressed at `from`, the pointer taken to `to` in even steps, released there.
void dragWithTheButtonHeld(const QPoint& from, const QPoint& to)
{
    X11Test::movePointerTo(from.x(), from.y());
    QTest::qWait(60);
    X11Test::pressButton(1);
    for (int step = 1; step <= 16; ++step) {
        const QPoint p = from + (to - from) * step / 16;
        X11Test::movePointerTo(p.x(), p.y());
        QTest::qWait(20);
    }
    X11Test::releaseButton(1);
}

class LessonTeacher {
public:
    LessonTeacher(AppSettings& settings, const LessonStage& stage)
        : settings_(settings)
        , stage_(stage)
    {
    }

    void show(LessonTool tool)
    {
        switch (tool) {
        case LessonTool::halo:
            settings_.setCursorHaloEnabled(true);
            bringPointerAsAHandTo(stage_.halo());
            break;
        case LessonTool::clickRings:
            settings_.setClickEffectsEnabled(true);
            bringPointerAsAHandTo(stage_.click());
            for (int click = 0; click < 2; ++click) {
                X11Test::clickButton(1);
                QTest::qWait(600);
            }
            break;
        case LessonTool::keyCaptions:
            settings_.setKeyDisplayEnabled(true);
            for (int key = 0; key < 2; ++key) {
                X11Test::typeKeyCombination({}, xKey);
                QTest::qWait(600);
            }
            break;
        case LessonTool::spotlight:
            bringPointerAsAHandTo(stage_.spotlight());
            settings_.setMode(OverlayMode::spotlight);
            break;
        case LessonTool::magnifier:
            bringPointerAsAHandTo(stage_.magnifier());
            settings_.setMode(OverlayMode::zoom);
            break;
        case LessonTool::drawing: {
            settings_.setMode(OverlayMode::draw);
            QTest::qWait(500);
            dragWithTheButtonHeld(stage_.inkFrom(), stage_.inkTo());
            bringPointerAsAHandTo(stage_.rest());
            break;
        }
        }
    }

    void hide(LessonTool tool)
    {
        switch (tool) {
        case LessonTool::halo:
            settings_.setCursorHaloEnabled(false);
            break;
        case LessonTool::clickRings:
            settings_.setClickEffectsEnabled(false);
            break;
        case LessonTool::keyCaptions:
            settings_.setKeyDisplayEnabled(false);
            break;
        case LessonTool::spotlight:
        case LessonTool::magnifier:
        case LessonTool::drawing:
            settings_.setMode(OverlayMode::none);
            break;
        }
        bringPointerAsAHandTo(stage_.rest());
        // The tool's last picture leaves the screen.
        QTest::qWait(400);
    }

private:
    AppSettings& settings_;
    const LessonStage& stage_;
};

} // namespace

TEST_P(RecordingLessonToolsX11, TheVideoShowsTheLessonToolsExactlyWhenTheSettingSaysSo)
{
    QUORLIN_REQUIRE_X11();
    const LessonToolsCase& c = GetParam();
    const QuorlinTest::PlatformModeScope realPlatform(false);
    UserDefaults::standard().clear();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect display = screen->geometry();
    ASSERT_EQ(display.topLeft(), QPoint(0, 0));
    LessonStage stage(display);

    ForeignX11Window desktop(display, lessonDesktopColours);
    ASSERT_TRUE(desktop.isValid());
    desktop.lower();
    const ForeignX11Window picture(stage.picture(), lessonPictureColours);
    ASSERT_TRUE(picture.isValid());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return X11Test::colourNear(X11Test::screenPixel(stage.rest()), stage.desktopAt(stage.rest()), 12); }));

    QTemporaryDir downloads;
    ASSERT_TRUE(downloads.isValid());
    CaptureStorage::setLocationsProvider([&] { return CaptureStorage::Locations { downloads.path(), {} }; });
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setLanguage(AppLanguage::english);
    // The default countdown of 3 s: longer than a pointer overlay with nothing to draw stays on
    // the screen, so that the recording starts with none of them shown.
    settings.setRecordingCountdownSeconds(3);
    settings.setRecordingAudioDeviceUID(std::nullopt);
    settings.setRecordingCaptureSystemAudio(false);
    settings.setRecordingMaxFPS(RecordingFrameRate::fps15);
    settings.setRecordingAutoEnableEffects(false);
    settings.setRecordLectureToolsInRecording(c.includeLessonTools);
    settings.setRecordQuorlinUI(false);
    settings.setCursorHaloEnabled(false);
    settings.setClickEffectsEnabled(false);
    settings.setKeyDisplayEnabled(false);
    settings.setKeyDisplayOnlyModifiers(false);
    settings.setHaloColor(lessonHaloColour);
    settings.setHaloOpacity(0.85);
    settings.setLeftClickColor(lessonClickColour);
    settings.setClickEffectDuration(1.5);
    settings.setDrawColor(lessonInkColour);
    settings.setDrawLineWidth(8);
    QStringList finished;
    RecordingCommands& recording = delegate.recordingCommands();
    recording.hooks.openTrim = [&](const QString& path) { finished << path; };
    // The launch shows the capture panel a few times in its first seconds; the teacher puts it
    // away (while up it holds the keyboard).
    QTest::qWait(4000);
    delegate.capturePanelHost()->hideCapturePanel();
    bringPointerAsAHandTo(stage.rest());

    LessonTeacher teacher(settings, stage);
    for (LessonTool tool : c.before)
        teacher.show(tool);
    QTest::qWait(300);
    // Alt+Shift+R.
    settings.setRecordingRegionEnabled(c.region);
    recording.toggleRecording(false);
    if (c.region) {
        RegionSelectorPresenter& selector = delegate.captureCommands().regionSelector();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return selector.regionSelectorWindows().size() == 1; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(
            selector.regionSelectorWindows().first(), QuorlinTest::loadedMachineCeilingMs));
        // Its grab of the pointer follows the window's mapping.
        QTest::qWait(400);
        const QRect region = stage.draggedRegion();
        dragWithTheButtonHeld(region.topLeft(), region.bottomRight());
        stage.setRecorded(region);
    }
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.isRecording(); }));
    // The video begins with the capture's first look at the screen, which stands for the screen
    // from the start on: on a busy machine it comes seconds after the start, and a tool taken away
    // before it is rightly in no frame.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recording.recorder().hasFirstPicture(); }));
    QTest::qWait(1500);
    for (auto it = c.before.rbegin(); it != c.before.rend(); ++it)
        teacher.hide(*it);
    for (LessonTool tool : c.after) {
        teacher.show(tool);
        QTest::qWait(1200);
        teacher.hide(tool);
    }
    QTest::qWait(500);
    recording.stopRecording();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.size() == 1; }, 60000));

    const auto probed = MediaProbe::probe(finished.first());
    ASSERT_TRUE(probed);
    const auto video = MediaProbe::streams(*probed, QStringLiteral("video"));
    ASSERT_EQ(video.size(), 1);
    const QSize size(video[0].value(QStringLiteral("width")).toInt(), video[0].value(QStringLiteral("height")).toInt());
    const QList<QImage> frames = decodedFrames(finished.first(), size);
    ASSERT_GE(frames.size(), 4);
    std::vector<LessonTool> shown = c.before;
    shown.insert(shown.end(), c.after.begin(), c.after.end());
    for (LessonTool tool : shown) {
        qsizetype showing = 0;
        qsizetype first = -1;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            if (stage.shows(tool, frames[i])) {
                ++showing;
                if (first < 0)
                    first = i;
            }
        }
        if (c.includeLessonTools) {
            EXPECT_GT(showing, 0) << lessonToolName(tool) << " is in none of the " << frames.size() << " frames of "
                                  << qPrintable(finished.first());
        } else {
            EXPECT_EQ(showing, 0) << lessonToolName(tool) << " is in " << showing << " of the " << frames.size()
                                  << " frames, the first at " << first << ", of " << qPrintable(finished.first());
        }
        // Shown before the start, a tool is in the video from its first frame on.
        if (c.includeLessonTools && std::find(c.before.begin(), c.before.end(), tool) != c.before.end()) {
            EXPECT_EQ(first, 0) << lessonToolName(tool) << " shown before the start";
        }
        if (::testing::Test::HasFailure()) {
            const qsizetype keep = first >= 0 ? first : frames.size() / 2;
            frames[keep].save(QStringLiteral(QUORLIN_BINARY_DIR "/recording-lesson-tools-%1-%2.png")
                                  .arg(QLatin1String(c.name))
                                  .arg(int(tool)));
        }
    }

    CaptureStorage::setLocationsProvider({});
    delegate.applicationWillTerminate();
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingLessonToolsX11,
    ::testing::Values(LessonToolsCase { "afterTheStart", true, true, {}, everyLessonTool },
        LessonToolsCase { "afterTheStartSettingOff", false, true, {}, everyLessonTool },
        LessonToolsCase { "drawingAndHaloBeforeTheStart", true, false, { LessonTool::drawing, LessonTool::halo }, {} },
        LessonToolsCase {
            "drawingAndHaloBeforeTheStartSettingOff", false, false, { LessonTool::drawing, LessonTool::halo }, {} },
        LessonToolsCase { "magnifierBeforeTheStart", true, false, { LessonTool::magnifier }, {} },
        LessonToolsCase { "spotlightBeforeTheStart", true, false, { LessonTool::spotlight }, {} }),
    [](const ::testing::TestParamInfo<LessonToolsCase>& info) { return std::string(info.param.name); });
