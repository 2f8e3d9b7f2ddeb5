#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class SlideThumbnailRenderSettingsProviding;

// Draws a thumbnail of a slide or board page with its ink, targetSize large in the display's
// points: targetSize × devicePixelRatio pixels, so that it is sharp on a dense display. A deck
// page not rendered yet leaves the background to the theme; the loader announces the page when
// it is ready (pageImageReady) and the caller draws again.
class SlideThumbnailRenderer {
public:
    SlideThumbnailRenderer() = delete;

    static QImage render(const SlideThumbnailRenderSettingsProviding& settings, int pageIndex, const QSize& targetSize,
        qreal devicePixelRatio = 1.0);
    // Changes whenever the theme, the deck, its page count, the page or the page's items change.
    static QString renderSignature(const SlideThumbnailRenderSettingsProviding& settings, int pageIndex);
};
