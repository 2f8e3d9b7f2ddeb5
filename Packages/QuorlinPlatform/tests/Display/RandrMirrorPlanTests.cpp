// Mirroring and extending real outputs, planned against a scripted server: a laptop panel and a
// projector on CRTCs of their own. The projector is moved onto the panel's area in a mode of the
// panel's size, and put back where it stood; what cannot be done is refused before anything moves.
#include <QuorlinPlatform/Display/RandrDisplayConfigurator.h>

#include <gtest/gtest.h>

namespace {

constexpr quint32 panelID = 501;
constexpr quint32 projectorID = 502;
constexpr quint32 panelCrtc = 1;
constexpr quint32 projectorCrtc = 2;
constexpr quint32 panelOutput = 11;
constexpr quint32 projectorOutput = 12;
constexpr quint32 panelMode = 100;
constexpr quint32 projectorOwnMode = 200;
constexpr quint32 projectorFullHD = 201;

// The server's side replaced by a script: every applied layout is recorded and becomes what the
// server shows, unless the script refuses it.
class ScriptedRandr : public RandrDisplayConfigurator {
public:
    ScriptedRandr()
        : RandrDisplayConfigurator(QByteArrayLiteral(":no-such-display"))
    {
        snapshot.layout.screenSize = QSize(3200, 1080);
        snapshot.layout.screenMillimeters = QSize(847, 286);
        snapshot.maximumScreen = QSize(8192, 8192);
        snapshot.minimumScreen = QSize(320, 200);
        snapshot.layout.crtcs = { crtc(panelCrtc, panelOutput, QPoint(0, 0), panelMode, QSize(1920, 1080)),
            crtc(projectorCrtc, projectorOutput, QPoint(1920, 0), projectorOwnMode, QSize(1280, 1024)),
            RandrCrtcState { 3, {}, 0, 1, {}, {} } };
        snapshot.outputModes = { { panelOutput, { { panelMode, QSize(1920, 1080) } } },
            { projectorOutput, { { projectorOwnMode, QSize(1280, 1024) }, { projectorFullHD, QSize(1920, 1080) } } } };
        snapshot.crtcOfDisplay = { { panelID, panelCrtc }, { projectorID, projectorCrtc } };
        syncDisplays();
    }

    std::optional<Snapshot> read() const override { return snapshot; }

    DisplayConfigurationError apply(const Snapshot& from, const RandrLayout& to) override
    {
        applied.append(to);
        if (refuse != DisplayConfigurationError::none)
            return refuse;
        EXPECT_EQ(from.layout, snapshot.layout) << "planned against what the server shows";
        snapshot.layout = to;
        snapshot.layout.screenSize = to.fittingScreenSize(snapshot.minimumScreen);
        syncDisplays();
        return DisplayConfigurationError::none;
    }

    Snapshot snapshot;
    QList<RandrLayout> applied;
    DisplayConfigurationError refuse = DisplayConfigurationError::none;

private:
    static RandrCrtcState crtc(quint32 id, quint32 output, QPoint position, quint32 mode, QSize size)
    {
        return RandrCrtcState { id, position, mode, 1, { output }, size };
    }
    void syncDisplays()
    {
        OnlineDisplay panel;
        panel.id = panelID;
        panel.name = QStringLiteral("eDP-1");
        panel.rect = snapshot.layout.crtc(panelCrtc)->rect();
        panel.builtIn = true;
        panel.primary = true;
        OnlineDisplay projector;
        projector.id = projectorID;
        projector.name = QStringLiteral("HDMI-1");
        projector.rect = snapshot.layout.crtc(projectorCrtc)->rect();
        snapshot.displays = { panel, projector };
        markMirrors(snapshot.displays);
    }
};

DisplayConfigurationError configure(ScriptedRandr& randr, quint32 display, quint32 master)
{
    DisplayConfigurationError error = DisplayConfigurationError::failure;
    std::unique_ptr<DisplayConfiguration> configuration = randr.beginConfiguration(error);
    EXPECT_EQ(error, DisplayConfigurationError::none);
    if (!configuration)
        return error;
    error = configuration->configureMirror(display, master);
    if (error != DisplayConfigurationError::none) {
        configuration->cancel();
        return error;
    }
    return configuration->complete();
}

} // namespace

TEST(RandrMirrorPlan, TheProjectorRepeatsThePanelAndGoesBackToItsPlace)
{
    ScriptedRandr randr;
    const RandrLayout extended = randr.snapshot.layout;

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(configure(randr, projectorID, panelID), DisplayConfigurationError::none);
        const RandrCrtcState* projector = randr.snapshot.layout.crtc(projectorCrtc);
        EXPECT_EQ(projector->rect(), QRect(0, 0, 1920, 1080));
        EXPECT_EQ(projector->mode, projectorFullHD) << "a mode of the panel's size";
        EXPECT_EQ(randr.snapshot.layout.crtc(panelCrtc)->rect(), QRect(0, 0, 1920, 1080)) << "the master stays";
        EXPECT_EQ(randr.snapshot.layout.screenSize, QSize(1920, 1080));
        EXPECT_EQ(randr.onlineDisplays().at(1).mirrorOf, panelID);
        ASSERT_TRUE(randr.rememberedPlaces().contains(projectorCrtc));

        // Mirroring again changes nothing and keeps the first remembered place.
        const qsizetype applied = randr.applied.size();
        EXPECT_EQ(configure(randr, projectorID, panelID), DisplayConfigurationError::none);
        EXPECT_EQ(randr.applied.size(), applied) << "nothing to apply";
        EXPECT_EQ(randr.rememberedPlaces().value(projectorCrtc), *extended.crtc(projectorCrtc));

        // Extending puts the projector back as the user had it, mode and all.
        ASSERT_EQ(configure(randr, projectorID, 0), DisplayConfigurationError::none);
        EXPECT_EQ(randr.snapshot.layout.crtcs, extended.crtcs);
        EXPECT_EQ(randr.snapshot.layout.screenSize, QSize(3200, 1080));
        EXPECT_FALSE(randr.rememberedPlaces().contains(projectorCrtc));
        EXPECT_EQ(randr.onlineDisplays().at(1).mirrorOf, 0u);
    }
}

TEST(RandrMirrorPlan, RefusalsKeepTheLayoutAndWhatIsRemembered)
{
    ScriptedRandr randr;
    const RandrLayout extended = randr.snapshot.layout;

    // The panel cannot show the projector's 1280×1024: refused before anything is applied.
    EXPECT_EQ(configure(randr, panelID, projectorID), DisplayConfigurationError::rangeCheck);
    EXPECT_TRUE(randr.applied.isEmpty());
    EXPECT_EQ(configure(randr, projectorID, 999), DisplayConfigurationError::illegalArgument);
    EXPECT_EQ(configure(randr, projectorID, projectorID), DisplayConfigurationError::illegalArgument);

    // The server refuses: the error comes back and no place is remembered for a mirror that
    // never was.
    randr.refuse = DisplayConfigurationError::failure;
    EXPECT_EQ(configure(randr, projectorID, panelID), DisplayConfigurationError::failure);
    EXPECT_EQ(randr.snapshot.layout, extended);
    EXPECT_TRUE(randr.rememberedPlaces().isEmpty());

    // Mirrored, then a refused extend keeps the mirror and the remembered place for the next try.
    randr.refuse = DisplayConfigurationError::none;
    ASSERT_EQ(configure(randr, projectorID, panelID), DisplayConfigurationError::none);
    const RandrLayout mirrored = randr.snapshot.layout;
    randr.refuse = DisplayConfigurationError::failure;
    EXPECT_EQ(configure(randr, projectorID, 0), DisplayConfigurationError::failure);
    EXPECT_EQ(randr.snapshot.layout, mirrored);
    EXPECT_TRUE(randr.rememberedPlaces().contains(projectorCrtc));
    randr.refuse = DisplayConfigurationError::none;
    EXPECT_EQ(configure(randr, projectorID, 0), DisplayConfigurationError::none);
    EXPECT_EQ(randr.snapshot.layout.crtcs, extended.crtcs);
}

TEST(RandrMirrorPlan, WithNothingRememberedTheDisplayGoesBesideTheOthers)
{
    ScriptedRandr randr;
    // Mirrored before this process started (another tool did it).
    RandrCrtcState* projector = randr.snapshot.layout.crtc(projectorCrtc);
    projector->position = QPoint(0, 0);
    projector->mode = projectorFullHD;
    projector->size = QSize(1920, 1080);
    randr.apply(randr.snapshot, randr.snapshot.layout);
    randr.applied.clear();
    ASSERT_EQ(randr.onlineDisplays().at(1).mirrorOf, panelID);

    ASSERT_EQ(configure(randr, projectorID, 0), DisplayConfigurationError::none);
    EXPECT_EQ(randr.snapshot.layout.crtc(projectorCrtc)->rect(), QRect(1920, 0, 1920, 1080));
    EXPECT_EQ(randr.snapshot.layout.crtc(projectorCrtc)->mode, projectorFullHD) << "its present mode";
    EXPECT_EQ(randr.snapshot.layout.screenSize, QSize(3840, 1080));
    // The master shows its own area already: nothing to do for it.
    EXPECT_EQ(configure(randr, panelID, 0), DisplayConfigurationError::none);
    EXPECT_EQ(randr.applied.size(), 1);
}
