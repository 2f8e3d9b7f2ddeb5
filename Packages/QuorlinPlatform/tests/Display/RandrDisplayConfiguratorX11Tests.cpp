// The RandR display configuration on a real X server: displays that show one area count as
// mirrored (monitors set up with xrandr), logical monitors cannot be reconfigured, and a layout
// change the server refuses halfway puts the old layout back.
#include <QuorlinPlatform/Display/RandrDisplayConfigurator.h>
#include <QuorlinPlatform/Screens/LinuxDisplayService.h>

#include <SplitMonitors.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

namespace {

bool xrandr(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    return process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QList<quint32> idsOf(const QList<OnlineDisplay>& displays)
{
    QList<quint32> ids;
    for (const OnlineDisplay& display : displays)
        ids.append(display.id);
    return ids;
}

QList<quint32> idsOf(const QList<DisplayInfo>& displays)
{
    QList<quint32> ids;
    for (const DisplayInfo& display : displays)
        ids.append(display.id);
    return ids;
}

const RandrCrtcState* litCrtc(const RandrLayout& layout)
{
    for (const RandrCrtcState& crtc : layout.crtcs) {
        if (crtc.isLit())
            return &crtc;
    }
    return nullptr;
}

std::optional<RandrMode> modeOfSize(const QList<RandrMode>& modes, QSize size)
{
    for (const RandrMode& mode : modes) {
        if (mode.size == size)
            return mode;
    }
    return std::nullopt;
}

// The screen's physical size as a client connecting now is told it.
QSize serverMillimeters()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QSize size;
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        size = QSize(screen->width_in_millimeters, screen->height_in_millimeters);
    }
    xcb_disconnect(c);
    return size;
}

// Modes made for one test and taken away again.
class ScratchMode {
public:
    ScratchMode(const QString& name, QSize size, const QString& output)
        : name_(name)
        , output_(output)
    {
        made_ = xrandr({ "--newmode", name, "0", QString::number(size.width()), "0", "0", "0",
            QString::number(size.height()), "0", "0", "0" });
        if (made_ && !output.isEmpty())
            added_ = xrandr({ "--addmode", output, name });
    }
    ~ScratchMode()
    {
        if (added_)
            xrandr({ "--delmode", output_, name_ });
        if (made_)
            xrandr({ "--rmmode", name_ });
    }
    bool isMade() const { return made_ && (output_.isEmpty() || added_); }

private:
    QString name_;
    QString output_;
    bool made_ = false;
    bool added_ = false;
};

} // namespace

TEST(RandrDisplayConfiguratorX11, MonitorsShowingOneAreaAreMirroredAndCannotBeMoved)
{
    QUORLIN_REQUIRE_X11();
    RandrDisplayConfigurator configurator;
    ASSERT_TRUE(configurator.isConnected());
    LinuxDisplayService service;
    const QList<OnlineDisplay> single = configurator.onlineDisplays();
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single.first().mirrorOf, 0u);
    EXPECT_EQ(idsOf(single), idsOf(service.displays())) << "the identifiers every other part uses";

    X11Test::SplitMonitors split(QStringLiteral("ARRANGE"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return configurator.onlineDisplays().size() == 2; }));
    for (const OnlineDisplay& display : configurator.onlineDisplays())
        EXPECT_EQ(display.mirrorOf, 0u) << "side by side is extended";

    // The right monitor moved onto the left one's area: one of them repeats the other.
    const QRect left = configurator.onlineDisplays().first().rect;
    ASSERT_TRUE(xrandr({ "--delmonitor", "ARRANGE-RIGHT" }));
    ASSERT_TRUE(xrandr({ "--setmonitor", "ARRANGE-RIGHT",
        QStringLiteral("%1/254x%2/286+0+0").arg(left.width()).arg(left.height()), "none" }));
    QList<OnlineDisplay> mirrored;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        mirrored = configurator.onlineDisplays();
        return mirrored.size() == 2 && mirrored.at(1).rect == left;
    }));
    EXPECT_EQ(mirrored.at(0).mirrorOf, 0u);
    EXPECT_EQ(mirrored.at(1).mirrorOf, mirrored.at(0).id);
    QTest::qWait(100);
    EXPECT_EQ(idsOf(mirrored), idsOf(service.displays()));

    // A logical monitor has no output of its own to move back: the step fails and nothing changes.
    const std::optional<RandrDisplayConfigurator::Snapshot> before = configurator.read();
    ASSERT_TRUE(before);
    DisplayConfigurationError error = DisplayConfigurationError::failure;
    std::unique_ptr<DisplayConfiguration> configuration = configurator.beginConfiguration(error);
    ASSERT_TRUE(configuration);
    EXPECT_EQ(error, DisplayConfigurationError::none);
    EXPECT_EQ(configuration->configureMirror(mirrored.at(1).id, 0), DisplayConfigurationError::notSupported);
    EXPECT_EQ(configuration->configureMirror(mirrored.at(0).id, 0), DisplayConfigurationError::none)
        << "the master already shows its own area";
    EXPECT_EQ(configuration->configureMirror(12345, 0), DisplayConfigurationError::illegalArgument);
    EXPECT_EQ(configuration->complete(), DisplayConfigurationError::none) << "nothing left to apply";
    EXPECT_EQ(configurator.onlineDisplays(), mirrored);
    EXPECT_EQ(configurator.read()->layout, before->layout);
    split.join();
}

TEST(RandrDisplayConfiguratorX11, ARefusedStepPutsTheOldLayoutBack)
{
    QUORLIN_REQUIRE_X11();
    RandrDisplayConfigurator configurator;
    ASSERT_TRUE(configurator.isConnected());
    const std::optional<RandrDisplayConfigurator::Snapshot> start = configurator.read();
    ASSERT_TRUE(start);
    const RandrCrtcState* lit = litCrtc(start->layout);
    ASSERT_NE(lit, nullptr);
    ASSERT_EQ(lit->outputs.size(), 1);
    const QString output = start->displays.first().name;
    const QSize full = start->layout.screenSize;

    // A mode the output offers and one it does not.
    ScratchMode offered(QStringLiteral("QUORLIN-HALF"), full / 2, output);
    ScratchMode foreign(QStringLiteral("QUORLIN-FOREIGN"), QSize(800, 600), QString());
    ASSERT_TRUE(offered.isMade() && foreign.isMade());
    // However the test ends, the server shows its old layout before the modes go.
    const auto restore = qScopeGuard([&] {
        const auto now = configurator.read();
        if (now && !(now->layout == start->layout)) {
            EXPECT_EQ(configurator.applyLayout(start->layout), DisplayConfigurationError::none);
        }
    });
    const std::optional<RandrDisplayConfigurator::Snapshot> withModes = configurator.read();
    ASSERT_TRUE(withModes);
    const auto half = modeOfSize(withModes->modes, full / 2);
    const auto eightHundred = modeOfSize(withModes->modes, QSize(800, 600));
    ASSERT_TRUE(half && eightHundred);

    struct Case {
        const char* name;
        QPoint position;
        RandrMode mode;
        DisplayConfigurationError expected;
    };
    const Case cases[] = {
        // Needs the output off, the screen made smaller, then a mode the output lacks: the server
        // refuses the last step, and the display must come back on in its old mode.
        { "a mode the output lacks", QPoint(0, 0), *eightHundred, DisplayConfigurationError::failure },
        { "past the largest screen", QPoint(start->maximumScreen.width(), 0), { lit->mode, lit->size },
            DisplayConfigurationError::rangeCheck },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandrLayout layout = withModes->layout;
        RandrCrtcState* changed = layout.crtc(lit->crtc);
        changed->position = c.position;
        changed->mode = c.mode.id;
        changed->size = c.mode.size;
        EXPECT_EQ(configurator.applyLayout(layout), c.expected);
        const auto after = configurator.read();
        ASSERT_TRUE(after);
        EXPECT_EQ(after->layout, withModes->layout) << "the display is lit as before, the screen its old size";
    }

    // An accepted change and its way back, both whole, the physical size included: a change keeps
    // the pixel density, and the way back gives the old size again rather than twice it.
    const QSize millimeters = serverMillimeters();
    ASSERT_FALSE(millimeters.isEmpty());
    RandrLayout smaller = withModes->layout;
    smaller.crtc(lit->crtc)->mode = half->id;
    smaller.crtc(lit->crtc)->size = half->size;
    ASSERT_EQ(configurator.applyLayout(smaller), DisplayConfigurationError::none);
    auto after = configurator.read();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->layout.screenSize, full / 2);
    EXPECT_EQ(after->layout.crtc(lit->crtc)->mode, half->id);
    EXPECT_EQ(serverMillimeters(), millimeters / 2);
    EXPECT_EQ(after->layout.screenMillimeters, millimeters / 2);
    ASSERT_EQ(configurator.applyLayout(withModes->layout), DisplayConfigurationError::none);
    after = configurator.read();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->layout, withModes->layout);
    EXPECT_EQ(serverMillimeters(), millimeters);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return QGuiApplication::primaryScreen()->geometry().size() == full; }));
}
