#pragma once

#include <QRectF>
#include <QString>

// A failure of the screenshot engine itself, in the domain "Quorlin.ScreenshotManager". It is
// logged, never shown: the caller only learns that no file came back.
struct ScreenshotError {
    static constexpr const char* domain = "Quorlin.ScreenshotManager";

    enum Code {
        displayNotFound = 1, // the screen to capture is no longer a display
        noDisplayIntersects = 2, // the rectangle lies on no display
        invalidRegion = 3, // the rectangle clipped to its display is under a point wide or high
        rectDisplayNotFound = 4, // the display chosen for the rectangle is not known
        sourceRectOutsideDisplay = 5, // the rectangle in the display's pixels came out empty
    };

    int code = 0;
    QString description;

    static ScreenshotError displayMissing(quint32 displayID);
    static ScreenshotError noDisplayFor(const QRectF& rect);
    static ScreenshotError invalidCaptureRegion(const QRectF& rect);
    static ScreenshotError rectDisplayMissing(quint32 displayID);
    static ScreenshotError sourceRectOutside();

    // A rectangle as "{{x, y}, {width, height}}", numbers in their shortest form.
    static QString rectText(const QRectF& rect);
};
