#pragma once

#include <QuorlinCore/Design/DrawingColorPaletteItem.h>

#include <QColor>
#include <QList>

// The application's colour tokens (sRGB) and the six drawing colours on the digit keys 1 to 6.
// Values are fixed; every call returns the same colour, from any thread.
class QuorlinPalette {
public:
    QuorlinPalette() = delete;

    static QColor panelBackgroundTop();
    static QColor panelBackgroundBottom();
    static QColor toolbarPanel();
    static QColor toolbarTray();
    static QColor textPrimary();
    static QColor textDim();
    static QColor textVeryDim();
    static QColor lectureHeroStart();
    static QColor lectureHeroEnd();
    static QColor lectureHeroStartHover();
    static QColor lectureHeroEndHover();
    static QColor liveBadge();
    static QColor liveBadgeText();
    static QColor logoGradStart();
    static QColor logoGradEnd();
    static QColor logoInk();
    static QColor captureTileArea();
    static QColor captureTileFull();
    static QColor captureTileScroll();
    static QColor captureTileRecord();
    static QColor subToolSpotlight();
    static QColor subToolZoom();
    static QColor subToolDraw();
    static QColor subToolKeyClick();
    static QColor thumbnailSelectionAccent();
    static QColor swatchBlack();
    static QColor swatchRed();
    static QColor swatchOrange();
    static QColor swatchYellow();
    static QColor swatchGreen();
    static QColor swatchBlue();
    static QColor swatchWhite();
    static QColor laserBeam();
    static QColor hotRed();
    static QColor accent();
    static QColor blackboardInner();
    static QColor blackboardOuter();
    static QColor whiteboardTop();
    static QColor whiteboardBottom();

    // The desktop's named colours (fixed sRGB values of the palette the designs were made with).
    static QColor systemRed();
    static QColor systemBlue();
    static QColor systemYellow();
    static QColor systemGreen();
    static QColor systemGray();
    // The annotation editor's six swatches: red, blue, yellow, green, black, white (no keys).
    // Whole 8-bit values, so a remembered swatch reads back equal.
    static const QList<DrawingColorPaletteItem>& annotationSwatches();

    // Black, red, blue, orange, green, white under the keys "1" to "6" (no yellow).
    static const QList<DrawingColorPaletteItem>& drawingColorPalette();
};
