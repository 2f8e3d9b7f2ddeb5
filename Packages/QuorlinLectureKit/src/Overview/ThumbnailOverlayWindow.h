#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>

class QScreen;
class ThumbnailOverlaySettingsProviding;
class ThumbnailOverlayView;

// The page overview: a frameless window over the whole of one display, above every other window
// of ours (level 1002) on every workspace, hosting `ThumbnailOverlayView`. It takes the keyboard
// focus when shown, but handles no keys itself: its owner closes it on Escape, after a pick, and on
// a click on the backdrop or the close button. It does not show itself.
class ThumbnailOverlayWindow : public QWidget {
    Q_OBJECT
public:
    ThumbnailOverlayWindow(ThumbnailOverlaySettingsProviding& settings, QScreen* screen,
        std::function<void(int)> onPick, std::function<void()> onClose);

    // The header's distance from the top and the cards' from the bottom: 24 more than the
    // display's panels take there, and at least 24.
    static QMargins contentInsets(const QRect& screenFrame, const QRect& visibleFrame);

    ThumbnailOverlayView* view() const { return view_; }

private:
    ThumbnailOverlayView* view_;
};
