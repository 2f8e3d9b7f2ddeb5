#pragma once

#include "SlidePanel/SlidePanelModels.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

class QScreen;
class UserDefaults;

// The screen a slide panel stands on: its display number and its visible frame (without panels
// and docks) in Qt's global coordinates (y grows downwards).
struct SlidePanelScreen {
    quint32 displayID = 0;
    QRectF visibleFrame;

    static SlidePanelScreen from(const QScreen* screen);
};

// The slide panel's geometry, free of any window: its sizes, its default, collapsed, clamped,
// resized and content-fitted frames, and its expanded frame remembered per display. Frames are in
// Qt's global coordinates; the remembered frame is stored as [x, y, width, height] with y growing
// upwards from the bottom of the primary screen, the form every stored frame of the application
// keeps.
namespace SlidePanelFrameLayout {

inline constexpr qreal panelWidth = 240;
inline constexpr qreal panelMinWidth = 220;
inline constexpr qreal panelMinHeight = 300;
inline constexpr qreal collapsedWidth = 208;
inline constexpr qreal collapsedHeight = 44;
inline constexpr qreal topMargin = 12;
inline constexpr qreal bottomMargin = 12;
inline constexpr qreal leftMargin = 12;

// "slidePanel.expandedFrame.<display>".
QString expandedFrameKey(quint32 displayID);

// The remembered frame, as it was saved (unchecked, unclamped). None when nothing is stored, when
// the stored value is not a list of exactly four elements of which four are numbers, or when a
// number is not finite. `primaryHeight` is the primary screen's height the stored y-up form
// flips around.
std::optional<QRectF> loadSavedExpandedFrame(
    const SlidePanelScreen& screen, const UserDefaults& defaults, qreal primaryHeight);
void saveExpandedFrame(
    const QRectF& frame, const SlidePanelScreen& screen, UserDefaults& defaults, qreal primaryHeight);

QSizeF expandedMinSize(const SlidePanelScreen& screen);
// The collapsed bar, in the bottom-left corner of the visible frame.
QRectF collapsedFrame(const SlidePanelScreen& screen);
// A full-height column 12 points inside the left edge.
QRectF defaultExpandedFrame(const SlidePanelScreen& screen);
// The size fixed first (at least the minimum, at most the visible frame), then the origin pushed
// inside the visible frame.
QRectF clampExpandedFrame(const QRectF& frame, const SlidePanelScreen& screen);
// The height the cards of `pageCount` pages need in a panel `width` wide (at least 300).
qreal preferredExpandedHeight(SlidePanelLayoutMode mode, int pageCount, bool showsAddPageRow, qreal width);
// The frame whose height fits the cards, hanging from the preserved frame's top edge (12 points
// under the top of the visible frame when that edge is not a finite number).
QRectF contentFittedExpandedFrame(const SlidePanelScreen& screen, const QRectF& preserving, SlidePanelLayoutMode mode,
    int pageCount, bool showsAddPageRow);
// The frame after dragging `edges` by `translation` (x rightwards, y downwards). A moved edge
// stays the minimum size away from its opposite edge and inside the visible frame; an edge not
// moved keeps its place.
QRectF resizedFrame(
    const QRectF& frame, SlidePanelResizeEdges edges, const QSizeF& translation, const SlidePanelScreen& screen);

} // namespace SlidePanelFrameLayout
