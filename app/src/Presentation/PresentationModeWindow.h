#pragma once

#include <QuorlinApp/Presentation/PresentationModeView.h>

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class AppSettings;
class QScreen;

// The presenter's stage: one frameless window covering the control display, level 5, on every
// workspace, hosting the presentation view without a slot (the full stage, or the compact slide
// show with a single display). Escape alone leaves presentation mode. While screen control is on
// over the transparent theme, clicks off the chrome regions go through to the desktop (the
// window's input transparency is switched as the pointer moves). Without a compositing manager
// the transparent theme draws over a picture of the display taken before the window appeared.
class PresentationModeWindow : public QWidget {
    Q_OBJECT
public:
    PresentationModeWindow(QScreen* screen, AppSettings* settings, bool compactSlideShow,
        PresentationModeView::Callbacks callbacks, CompactControlsVisibility::Clock clock = {});
    ~PresentationModeWindow() override;

    quint32 displayID() const { return displayID_; }
    bool isCompactSlideShow() const { return compact_; }
    PresentationModeView* view() const { return view_; }
    QScreen* targetScreen() const { return screen_; }

    // Covers the screen and re-fits the view to it.
    void fitTo(QScreen* screen);
    // The pass-through switch, for a pointer location in Qt global coordinates.
    void updateMouseModePassThrough(const QPointF& globalPoint);
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    // Whether a point of the window lies on chrome kept while screen control is on.
    bool containsMouseModeChrome(const QPointF& localPoint) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setIgnoresMouseEvents(bool ignores);

    QPointer<AppSettings> settings_;
    QPointer<QScreen> screen_;
    quint32 displayID_ = 0;
    const bool compact_;
    PresentationModeView::Callbacks callbacks_;
    PresentationModeView* view_ = nullptr;
    QPixmap frozenDesktop_;
    bool ignoresMouse_ = false;
};
