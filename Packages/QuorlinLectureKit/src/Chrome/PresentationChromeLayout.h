#pragma once

#include <QuorlinLectureKit/Chrome/PresentationChromeModels.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class PresentationChromeTraySettingsProviding;

// Which edge of the right capsule stays put when its width changes.
enum class RightCapsuleAnchorMode { maxX, midX };

// Sizes, default places and clamping of the four chrome panels on a display. Every rectangle and
// point here is in Qt's global coordinates (y grows downward); `visibleFrame` is the display's
// work area (the screen without panels and docks). Pure functions, GUI thread (the label width
// measures text).
namespace PresentationChromeLayout {

constexpr qreal rightCapsuleFullWidthLimit = 420;
constexpr qreal rightCapsuleRecordingWidth = 236;
constexpr qreal rightCapsuleCompactWidth = 82;
constexpr qreal rightCapsuleHeight = 40;
constexpr qreal rightCapsulePanelHeight = 64;
constexpr qreal toolCapsuleBaseWidth = 1200;
constexpr qreal toolCapsuleBarHeight = 64;
constexpr qreal toolCapsuleTrayHeight = 38;
constexpr qreal toolCapsuleTraySpacing = 8;
constexpr qreal toolCapsuleTrayShadowMargin = 12;
// Each further row of a tray that wraps on a narrow display: a 28-point row and 5 points above it.
constexpr qreal toolCapsuleTrayRowPitch = 33;
constexpr qreal thumbnailStripHeight = 132;
constexpr qreal bottomBarHeight = 60;
constexpr qreal bottomBarInset = 18;
constexpr qreal thumbnailStripGap = 12;
constexpr qreal topInset = 24;
constexpr qreal rightInset = 18;
constexpr qreal clampMargin = 8;
// The widest the tool capsule's bar grows (in either language), and the room kept between it and
// the right capsule. The property tray may be wider: it hangs below the right capsule's panel,
// and wraps into rows where the panel is narrower than it.
constexpr qreal toolCapsuleContentWidthLimit = 780;
constexpr qreal toolCapsuleRightCapsuleGap = 12;

// min(ceil(label width + 305 + 8), 420), the label measured in an 11.5-point semibold font.
qreal rightCapsuleFullWidth(const QString& label);
// Same rule for an already measured label width.
qreal rightCapsuleFullWidthForLabelWidth(qreal labelWidth);
// 82 when minimized, else 236 while recording, else the full width for the label.
qreal rightCapsuleWidth(bool isRecording, bool minimized, const QString& modeLabel);
// The property tray's height: 38 for one row, 33 more for each further row.
qreal toolCapsuleTrayHeightForRows(int rows);
// 1200 x 122 with a one-row property tray (33 higher for each further row), 1200 x 64 without.
QSizeF toolCapsuleWindowSize(bool showsTray, int trayRows = 1);
// The tool capsule panel on a display: no wider than the visible frame less the clamp margins, so
// that a narrow display never has the panel's clear ends reaching past its edge.
QSizeF fitToolCapsuleSize(const QSizeF& size, const QRectF& visibleFrame);
// True on a display too narrow for the tool capsule's content, centred at the top, to stay clear of
// the right capsule at its default place: the tool capsule then starts under the right capsule.
bool toolCapsuleStartsBelowRightCapsule(const QRectF& visibleFrame);
// No tray while screen control is on, nor for the select tool and the eraser.
bool toolCapsuleShouldShowTray(const PresentationChromeTraySettingsProviding& settings);

qreal chromeHorizontalMargin(const QRectF& visibleFrame);
qreal barWidth(const QRectF& visibleFrame);
qreal bottomToolWidth(const QRectF& visibleFrame);
QSizeF thumbnailStripSize(const QRectF& visibleFrame);
QSizeF bottomChromeSize(const QRectF& visibleFrame);
QSizeF initialSize(PresentationChromeSlot slot, const QRectF& visibleFrame, bool showsTray);
// Top edges of the two bottom panels.
qreal bottomChromeTop(const QRectF& visibleFrame);
qreal thumbnailStripTop(const QRectF& visibleFrame);
// The panel's top-left corner where nothing was saved (the tool capsule under the right capsule
// where the two would meet).
QPointF defaultOrigin(PresentationChromeSlot slot, const QRectF& visibleFrame, const QSizeF& size);
// Keeps a panel of the size 8 points inside the rectangle; a panel larger than it is pinned 8
// points inside its left or top edge.
QPointF clampOrigin(const QPointF& origin, const QRectF& rect, const QSizeF& size);

} // namespace PresentationChromeLayout
