#pragma once

#include <QuorlinCore/Overlay/LiveOverlayEffectState.h>

#include <QRect>

class AppSettings;
class QWidget;

// The live-effects menu of the presenter's right capsule and the drawing control bar: one row per
// effect (halo, laser pointer, click display, key display) with its mark, switched by the
// effects' toggling rule (the halo and the laser exclude each other). All four flags are read
// and written back on every click; the menu stays open so several can be switched in a row.
namespace LiveEffectsMenu {

LiveOverlayEffectState state(const AppSettings& settings);
// Writes the four flags in order (halo, laser, click, keys), also those that did not change.
void apply(AppSettings& settings, const LiveOverlayEffectState& state);
// The menu as a popup under the anchor (global coordinates), 180 wide in the chrome's palette;
// it closes, and deletes itself, on a click outside it. Rows are named "effect.<item>".
QWidget* open(AppSettings& settings, const QRect& anchorGlobal);

} // namespace LiveEffectsMenu
