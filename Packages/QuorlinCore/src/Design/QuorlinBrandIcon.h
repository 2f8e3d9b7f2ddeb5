#pragma once

#include <QImage>

// The application's icon with the light background around its artwork made transparent: the
// capture panel's header logo and the application window icon.
class QuorlinBrandIcon {
public:
    QuorlinBrandIcon() = delete;

    // The icon artwork with its edge background cleared; kept in the pixmap cache between calls.
    static QImage transparentImage();
    // The same image scaled to size by size pixels.
    static QImage image(int size);

    // Makes transparent every bright, nearly grey pixel (smallest channel at least 210, spread
    // below 35) that is four-connected to such a pixel on the border; light areas enclosed by
    // the artwork keep their colour. A null image, or one less than two pixels high, is
    // returned unchanged.
    static QImage transparentEdgeBackground(const QImage& image);
};
