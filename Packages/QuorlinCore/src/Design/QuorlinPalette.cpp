#include "Design/QuorlinPalette.h"

QColor QuorlinPalette::panelBackgroundTop()
{
    return QColor::fromRgbF(0.102f, 0.11f, 0.133f);
}

QColor QuorlinPalette::panelBackgroundBottom()
{
    return QColor::fromRgbF(0.059f, 0.067f, 0.086f);
}

QColor QuorlinPalette::toolbarPanel()
{
    return QColor::fromRgbF(0.118f, 0.122f, 0.133f);
}

QColor QuorlinPalette::toolbarTray()
{
    return QColor::fromRgbF(0.09f, 0.094f, 0.102f);
}

QColor QuorlinPalette::textPrimary()
{
    return QColor::fromRgbF(0.902f, 0.902f, 0.914f);
}

QColor QuorlinPalette::textDim()
{
    return QColor::fromRgbF(1, 1, 1, 0.55f);
}

QColor QuorlinPalette::textVeryDim()
{
    return QColor::fromRgbF(1, 1, 1, 0.38f);
}

QColor QuorlinPalette::lectureHeroStart()
{
    return QColor::fromRgbF(0.13f, 0.15f, 0.28f);
}

QColor QuorlinPalette::lectureHeroEnd()
{
    return QColor::fromRgbF(0.14f, 0.125f, 0.26f);
}

QColor QuorlinPalette::lectureHeroStartHover()
{
    return QColor::fromRgbF(0.175f, 0.2f, 0.34f);
}

QColor QuorlinPalette::lectureHeroEndHover()
{
    return QColor::fromRgbF(0.19f, 0.165f, 0.32f);
}

QColor QuorlinPalette::liveBadge()
{
    return QColor::fromRgbF(0.588f, 0.824f, 0.494f);
}

QColor QuorlinPalette::liveBadgeText()
{
    return QColor::fromRgbF(0.039f, 0.063f, 0.031f);
}

QColor QuorlinPalette::logoGradStart()
{
    return QColor::fromRgbF(0.945f, 0.757f, 0.294f);
}

QColor QuorlinPalette::logoGradEnd()
{
    return QColor::fromRgbF(0.925f, 0.518f, 0.239f);
}

QColor QuorlinPalette::logoInk()
{
    return QColor::fromRgbF(0.102f, 0.071f, 0.0f);
}

QColor QuorlinPalette::captureTileArea()
{
    return QColor::fromRgbF(0.976f, 0.808f, 0.329f);
}

QColor QuorlinPalette::captureTileFull()
{
    return QColor::fromRgbF(0.4f, 0.682f, 0.929f);
}

QColor QuorlinPalette::captureTileScroll()
{
    return QColor::fromRgbF(0.38f, 0.82f, 0.784f);
}

QColor QuorlinPalette::captureTileRecord()
{
    return QColor::fromRgbF(0.439f, 0.82f, 0.502f);
}

QColor QuorlinPalette::subToolSpotlight()
{
    return QColor::fromRgbF(0.976f, 0.808f, 0.329f);
}

QColor QuorlinPalette::subToolZoom()
{
    return QColor::fromRgbF(0.4f, 0.682f, 0.929f);
}

QColor QuorlinPalette::subToolDraw()
{
    return QColor::fromRgbF(0.953f, 0.463f, 0.4f);
}

QColor QuorlinPalette::subToolKeyClick()
{
    return QColor::fromRgbF(0.478f, 0.804f, 0.529f);
}

QColor QuorlinPalette::thumbnailSelectionAccent()
{
    return QColor::fromRgbF(0.992f, 0.529f, 0.137f);
}

QColor QuorlinPalette::swatchBlack()
{
    return QColor::fromRgbF(0.105f, 0.105f, 0.11f);
}

QColor QuorlinPalette::swatchRed()
{
    return QColor::fromRgbF(0.902f, 0.341f, 0.255f);
}

QColor QuorlinPalette::swatchOrange()
{
    return QColor::fromRgbF(0.953f, 0.612f, 0.247f);
}

QColor QuorlinPalette::swatchYellow()
{
    return QColor::fromRgbF(0.976f, 0.835f, 0.333f);
}

QColor QuorlinPalette::swatchGreen()
{
    return QColor::fromRgbF(0.427f, 0.784f, 0.482f);
}

QColor QuorlinPalette::swatchBlue()
{
    return QColor::fromRgbF(0.353f, 0.569f, 0.914f);
}

QColor QuorlinPalette::swatchWhite()
{
    return QColor::fromRgbF(0.98f, 0.98f, 0.98f);
}

QColor QuorlinPalette::laserBeam()
{
    return QColor::fromRgbF(0.98f, 0.29f, 0.235f);
}

QColor QuorlinPalette::hotRed()
{
    return QColor::fromRgbF(0.902f, 0.298f, 0.216f);
}

QColor QuorlinPalette::accent()
{
    return QColor::fromRgbF(0.392f, 0.494f, 0.89f);
}

QColor QuorlinPalette::blackboardInner()
{
    return QColor::fromRgbF(0.145f, 0.208f, 0.184f);
}

QColor QuorlinPalette::blackboardOuter()
{
    return QColor::fromRgbF(0.063f, 0.102f, 0.086f);
}

QColor QuorlinPalette::whiteboardTop()
{
    return QColor::fromRgbF(0.957f, 0.953f, 0.937f);
}

QColor QuorlinPalette::whiteboardBottom()
{
    return QColor::fromRgbF(0.91f, 0.898f, 0.875f);
}

const QList<DrawingColorPaletteItem>& QuorlinPalette::drawingColorPalette()
{
    static const QList<DrawingColorPaletteItem> palette{
        {swatchBlack(), QStringLiteral("1"), QStringLiteral("검정"), QStringLiteral("Black")},
        {swatchRed(), QStringLiteral("2"), QStringLiteral("빨강"), QStringLiteral("Red")},
        {swatchBlue(), QStringLiteral("3"), QStringLiteral("파랑"), QStringLiteral("Blue")},
        {swatchOrange(), QStringLiteral("4"), QStringLiteral("주황"), QStringLiteral("Orange")},
        {swatchGreen(), QStringLiteral("5"), QStringLiteral("초록"), QStringLiteral("Green")},
        {swatchWhite(), QStringLiteral("6"), QStringLiteral("흰색"), QStringLiteral("White")},
    };
    return palette;
}

QColor QuorlinPalette::systemRed()
{
    return QColor::fromRgb(255, 59, 48);
}

QColor QuorlinPalette::systemBlue()
{
    return QColor::fromRgb(0, 122, 255);
}

QColor QuorlinPalette::systemYellow()
{
    return QColor::fromRgb(255, 204, 0);
}

QColor QuorlinPalette::systemGreen()
{
    return QColor::fromRgb(40, 205, 65);
}

QColor QuorlinPalette::systemGray()
{
    return QColor::fromRgb(142, 142, 147);
}

const QList<DrawingColorPaletteItem>& QuorlinPalette::annotationSwatches()
{
    static const QList<DrawingColorPaletteItem> swatches{
        {systemRed(), QString(), QStringLiteral("빨강"), QStringLiteral("Red")},
        {systemBlue(), QString(), QStringLiteral("파랑"), QStringLiteral("Blue")},
        {systemYellow(), QString(), QStringLiteral("노랑"), QStringLiteral("Yellow")},
        {systemGreen(), QString(), QStringLiteral("초록"), QStringLiteral("Green")},
        {QColor::fromRgb(0, 0, 0), QString(), QStringLiteral("검정"), QStringLiteral("Black")},
        {QColor::fromRgb(255, 255, 255), QString(), QStringLiteral("흰색"), QStringLiteral("White")},
    };
    return swatches;
}
