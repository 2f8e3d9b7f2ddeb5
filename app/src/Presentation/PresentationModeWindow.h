#pragma once

#include <QuorlinApp/Presentation/PresentationModeView.h>
#include <QuorlinApp/Presentation/SettledDisplayPicture.h>

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class AppSettings;
class QScreen;

// The presenter's stage: one frameless window covering the control display, level 5, on every
// workspace, hosting the presentation view without a slot (the full stage, or the compact slide
// show with a single display). Escape alone leaves presentation mode. While screen control is on
// over the transparent theme, clicks off the chrome regions go through to the desktop (the
// window's input transparency is switched as the pointer moves).
//
// Without a compositing manager the stage cannot be translucent, so its see-through stage (the
// transparent theme) follows the drawing windows' way: while it takes the pointer it paints a
// picture of the display taken afresh each time it starts to (it shows nothing for a moment,
// then takes the picture of what lies below once that has settled: SettledDisplayPicture, the
// pointer staying with the stage meanwhile); while screen control lets the pointer through it
// shows only what it draws, which is nothing, so the desktop itself stays in view and live. The
// ink stays in view meanwhile: the control display's drawing window below keeps only its ink's
// pixels then, as every drawing window does without a compositor.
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

    // The view's slide surface (PresentationModeView::slideSurfaceRect) in the coordinates of
    // the window's screen, its origin at the screen's top left.
    QRectF slideSurfaceOnScreen() const;
    // Covers the screen and re-fits the view to it.
    void fitTo(QScreen* screen);
    // The pass-through switch, for a pointer location in Qt global coordinates.
    void updateMouseModePassThrough(const QPointF& globalPoint);
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    // Whether a point of the window lies on chrome kept while screen control is on.
    bool containsMouseModeChrome(const QPointF& localPoint) const;

    // Whether the stage paints a picture of the display now (no compositor, see-through stage
    // taking the pointer).
    bool showsDesktopPicture() const { return !desktopPicture_.isNull(); }
    // Whether the stage shows nothing of itself now (no compositor, see-through stage letting
    // the pointer through, or waiting to take the picture).
    bool showsNothing() const { return showsNothing_; }
protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setIgnoresMouseEvents(bool ignores);
    // The theme leaves parts of the stage clear (the transparent theme on the full stage).
    bool isSeeThrough() const;
    // Brings the picture and the shape in line with the compositor, the theme and screen control.
    void refreshCompositing();
    void setShowsNothing(bool nothing);
    void showDesktopPicture(const QPixmap& picture);
    // Forgets the picture and stops whatever was to bring the next one.
    void dropDesktopPicture();
    // Keeps the pointer with the stage while it shows nothing before its picture, or lets go.
    void holdPointer(bool hold);

    QPointer<AppSettings> settings_;
    QPointer<QScreen> screen_;
    quint32 displayID_ = 0;
    const bool compact_;
    PresentationModeView::Callbacks callbacks_;
    PresentationModeView* view_ = nullptr;
    QPixmap desktopPicture_;
    // Takes the picture once what lies below the stage has come to light and settled.
    SettledDisplayPicture settledPicture_;
    // Keeps the pointer's ring and the drawing windows' ink off the screen while the picture
    // waits to be taken.
    std::shared_ptr<void> screenPictureHold_;
    std::shared_ptr<void> inkHold_;
    bool holdsPointer_ = false;
    bool showsNothing_ = false;
    bool ignoresMouse_ = false;
};
