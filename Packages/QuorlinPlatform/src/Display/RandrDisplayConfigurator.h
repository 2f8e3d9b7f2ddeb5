#pragma once

#include <QuorlinPlatform/Display/DisplayConfigurator.h>
#include <QuorlinPlatform/Display/RandrLayout.h>

#include <QByteArray>
#include <QHash>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// The display configuration of the X server through RandR, on a connection of its own.
//
// Displays repeat one another when they show the same area of the desktop: two CRTCs (or two
// monitors) at the same position and size. Making a display repeat the master moves its CRTC onto
// the master's area in a mode of the master's size; before that, its place in the arrangement is
// remembered, and making it show its own area again puts it back there (beside the others when
// nothing is remembered, e.g. after a restart). Every change is applied with the server grabbed;
// when the server refuses a step, the layout from before is applied again. Logical monitors set up
// by the user (`xrandr --setmonitor`) are seen, but have no output of their own to configure.
class RandrDisplayConfigurator : public DisplayConfigurator {
public:
    // Connects to the named X display, or to $DISPLAY when the name is empty.
    explicit RandrDisplayConfigurator(const QByteArray& displayName = {});
    ~RandrDisplayConfigurator() override;
    RandrDisplayConfigurator(const RandrDisplayConfigurator&) = delete;
    RandrDisplayConfigurator& operator=(const RandrDisplayConfigurator&) = delete;

    // False when the X display could not be opened or has no RandR 1.2.
    bool isConnected() const;

    QList<OnlineDisplay> onlineDisplays() override;
    std::unique_ptr<DisplayConfiguration> beginConfiguration(DisplayConfigurationError& error) override;

    // Where a display stood before it was made to repeat another (by CRTC); tests.
    const QHash<quint32, RandrCrtcState>& rememberedPlaces() const { return remembered_; }

    // What the server shows now.
    struct Snapshot {
        QList<OnlineDisplay> displays;
        RandrLayout layout;
        QSize minimumScreen;
        QSize maximumScreen;
        std::uint32_t configTimestamp = 0;
        // Every mode the server knows.
        QList<RandrMode> modes;
        // The modes each output can show, in its order of preference.
        QHash<quint32, QList<RandrMode>> outputModes;
        // The CRTC that alone shows a display (ordinary displays; not user-defined monitors).
        QHash<quint32, quint32> crtcOfDisplay;
    };
    // Reads the server (tests of the planning script it).
    virtual std::optional<Snapshot> read() const;

    // Moves the server to a whole layout (the screen takes the size that holds its CRTCs). When the
    // server refuses a step, the layout from before is applied again and the error returned.
    DisplayConfigurationError applyLayout(const RandrLayout& layout);

    // Which displays repeat another: of the displays sharing one area, the main one (or the first
    // listed) is the master; the others name it.
    static void markMirrors(QList<OnlineDisplay>& displays);

protected:
    // Moves the server from the snapshot's layout to `to`; on a refused step it goes back (tests of
    // the planning script it).
    virtual DisplayConfigurationError apply(const Snapshot& snapshot, const RandrLayout& to);

private:
    class Configuration;
    bool applySteps(const RandrLayout& from, const RandrLayout& to, std::uint32_t configTimestamp, RandrLayout& reached,
        DisplayConfigurationError& error);
    // The screen's physical size now, after every screen change the server has told of.
    QSize currentMillimeters() const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    bool hasRandr_ = false;
    bool hasMonitors_ = false;
    std::uint8_t firstEvent_ = 0;
    // The connection's setup tells the physical size at connection time only; each screen change
    // (ours or anyone's) brings the new one.
    mutable QSize millimeters_;
    QHash<quint32, RandrCrtcState> remembered_;
};
