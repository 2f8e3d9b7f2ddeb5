#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

// Where the capture panel goes, as plain geometry in Qt's global coordinates (y grows downward):
// its height on a screen, its origin below an anchor kept 6 points inside the screen's visible
// area, and which screen a rectangle belongs to.
class CapturePanelPlacement {
public:
    CapturePanelPlacement() = delete;

    static constexpr int panelWidth = 404;
    static constexpr int maximumHeight = 720;
    static constexpr int minimumHeight = 420;
    static constexpr int screenMargin = 6;

    // One screen: its whole frame and the part not taken by desktop panels and docks.
    struct Screen {
        QRect frame;
        QRect visibleFrame;
    };

    // The visible height less 12, kept within 420 to 720; 720 without a screen.
    static int panelHeight(std::optional<int> visibleHeight);

    // The panel's origin with its top edge on the anchor's bottom edge, centred under it, moved
    // into the visible area of the anchor's screen (the first screen whose frame meets the anchor,
    // else the first that holds its corner, else the primary one) with a 6-point margin. When the
    // panel is too wide the right margin wins; when it is too tall the bottom margin wins. With no
    // screen the origin is not clamped.
    static QPoint originBelow(const QSize& panel, const QRect& anchor, const QList<Screen>& screens, int primary);

    // The first screen whose frame holds the rectangle's centre, else the first it meets.
    static std::optional<qsizetype> screenContaining(const QRect& rect, const QList<Screen>& screens);

    // Without an anchor: centred on the visible area, its top 8 below the area's top.
    static QPoint centredBelowTop(const QSize& panel, const QRect& visibleFrame);
};
