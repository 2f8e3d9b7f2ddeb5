#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QScreen;
class RegionSelectorWindow;

// The frozen pictures of the displays behind area selectors, from which each selector's loupe,
// colour pick and code reading take their pixels. Each display is first taken as it is shown,
// after our other windows went and before its selector maps (captureBeforeShowing), so that a
// bare desktop (no wallpaper picture to paint from) comes out as it looks, not black. A display
// that could not be taken so is taken once the selectors are shown, without any of the
// application's windows, one display at a time on later turns of the event loop; a selector that
// has gone meanwhile is skipped. GUI thread only.
class SelectorBackgroundCapture : public QObject {
    Q_OBJECT
public:
    // The picture of a display; nothing when there is no display to take it from (the selector
    // then goes without); a null image with `error` set when taking it failed.
    using Grab = std::function<std::optional<QImage>(const QScreen* screen, QString* error)>;

    struct Hooks {
        // Test seam: whether the session lets the application read the screen, and the picture
        // of a display; the constructor sets the application's (PermissionService, the display's
        // image source). Cleared, the selectors go without pictures (the skip is logged).
        std::function<bool()> hasScreenCaptureAccess;
        Grab grabDisplay;
        // The picture of a display exactly as shown, our own windows included (a recording's
        // selection, which records them). When unset, `grabDisplay` serves.
        Grab grabDisplayAsShown;
        // Test seam: runs fn after the given number of seconds on the GUI thread; a zero timer
        // when unset.
        std::function<void(double seconds, std::function<void()> fn)> schedule;
    };

    explicit SelectorBackgroundCapture(QObject* parent = nullptr);

    Hooks hooks;

    // Takes each window's display now and hands it the picture; answers the windows still
    // without one (all of them without screen access). `asShown`: with our own windows on the
    // displays in the picture (the stage and audience display of a presentation), as a recording
    // of them shows them.
    QList<QPointer<RegionSelectorWindow>> captureBeforeShowing(
        const QList<QPointer<RegionSelectorWindow>>& windows, bool asShown = false);
    void captureSelectorBackgrounds(const QList<QPointer<RegionSelectorWindow>>& windows);

    // The standard picture: the display of the screen (else the first display) through the
    // screenshot engine's image source.
    static std::optional<QImage> grabDisplay(const QScreen* screen, QString* error);
    static std::optional<QImage> grabDisplayAsShown(const QScreen* screen, QString* error);

private:
    static std::optional<QImage> grab(const QScreen* screen, bool asShown, QString* error);
    void captureNext(QList<QPointer<RegionSelectorWindow>> remaining);
    void later(std::function<void()> fn);
};
