#include <QuorlinCaptureKit/Screenshot/ScreenshotDisplay.h>

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>

#include <QGuiApplication>
#include <QScreen>

QList<ScreenshotDisplay> ScreenshotDisplay::current()
{
    QList<ScreenshotDisplay> displays;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (auto display = forScreen(screen))
            displays.append(*display);
    }
    return displays;
}

std::optional<ScreenshotDisplay> ScreenshotDisplay::forScreen(const QScreen* screen)
{
    if (!screen || !QGuiApplication::screens().contains(const_cast<QScreen*>(screen)))
        return std::nullopt;
    const QRect geometry = screen->geometry();
    ScreenshotDisplay display;
    display.id = DisplayIdentity::displayID(screen);
    display.frame = ScreenCoordinates::fromQt(QRectF(geometry));
    display.scale = screen->devicePixelRatio();
    // Qt keeps a screen's top-left corner where X has it and scales only what lies inside it.
    display.nativeOrigin = geometry.topLeft();
    return display;
}
