#pragma once

#include <QuorlinApp/Drawing/DrawingCanvasSettings.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class AppSettings;
class DrawingView;
class QScreen;

// One transparent, frameless, always-on-top window per display, covering it, with the drawing
// canvas as its content. It bypasses the window manager (no frame, no focus stealing by the
// desktop) and lets every click through to the applications below unless it is active, takes
// input and pointer pass-through is off. The application controller decides which windows are
// active, take input or belong to the audience display. Its stacking level is kept by the
// application's window stacker.
//
// Without a compositing manager the window cannot be translucent (its clear pixels would show
// black over the whole display): while it takes no input it shows only the pixels of its ink
// (over the lecture backdrop's picture, when one shows below), and while it takes input it paints
// a picture of the display, taken just before, under the ink. Under the presentation stage the
// stage takes the pointer, so the window there counts as taking no input: only its ink shows,
// and the stage takes its own picture of what lies below. While it shows nothing to let a
// picture be taken, the pointer stays with the window, so a click meant for it never reaches the
// program below.
class DrawingWindow : public QWidget {
    Q_OBJECT
public:
    // A picture of the screen without the live tools' own surfaces (this window among them), or a
    // null one where none can be had.
    using ScreenPicture = std::function<QPixmap(QScreen*)>;

    // Without a compositing manager the canvas that takes input draws over `screenPicture`'s
    // picture at once; without it (or where it gives none), the window shows nothing for a moment
    // and takes a picture of the display after the windows below have repainted.
    DrawingWindow(QScreen* screen, DrawingCanvasSettings* settings, ScreenPicture screenPicture = {});
    // Over the application's settings object (read and written through an adapter the window owns).
    DrawingWindow(QScreen* screen, AppSettings* settings, ScreenPicture screenPicture = {});
    ~DrawingWindow() override;

    DrawingView* drawingView() const { return drawingView_; }
    QScreen* targetScreen() const { return targetScreen_; }

    // Switches the canvas on or off, gives or takes input, and moves the window to the audience
    // level or back. Shows the window and brings it to the front in every case; an active input
    // window without pass-through also takes the keyboard.
    // `underStage`: the presentation stage covers the window and takes the pointer in its place
    // (the canvas stays active and edits the page through keys).
    void setActive(bool active, bool receivesInput, bool presentationOutput, bool underStage = false);
    bool isActive() const { return isActive_; }
    // The canvas is on the screen only while active: a show() while it is off does nothing, so
    // that whoever brings our windows back (a recording putting the lesson tools in front, windows
    // put away for a capture) never leaves a canvas over a display that no mode uses.
    void setVisible(bool visible) override;
    bool isUnderStage() const { return isUnderStage_; }
    bool receivesInput() const { return receivesInput_; }
    bool isPresentationOutput() const { return isPresentationOutput_; }

    // Whether the window may take the keyboard: only while active, taking input and without
    // pass-through.
    bool canBecomeKey() const;
    // Whether pointer events pass through the window to what lies below.
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    // The window's level in the application's stacking order: floating, or the audience drawing
    // level while it is presentation output.
    int level() const;

    // Whether translucency works; asked again whenever the window is activated or shown.
    bool isCompositing() const { return compositing_; }
    // Milliseconds between hiding the window (or a part of it) and taking the picture of the
    // display (or of that part), so that the windows below have repainted.
    static constexpr int backdropCaptureDelayMs = 150;
    // Takes the picture of the display now (normally done by a timer).
    void captureBackdrop();
    // What the lecture backdrop below shows on the window's display, or a null picture when it
    // shows nothing. Without compositing the canvas paints this instead of a picture of the
    // display, so the backdrop stays live under the ink.
    std::function<QPixmap(QScreen*)> lectureBackdropPicture;
    // Takes the lecture backdrop's picture again after it changed (without compositing, while
    // taking input); back to a picture of the display when the backdrop shows nothing now.
    void refreshLectureBackdropPicture();
    // While the returned value lives, no drawing window that takes no pointer shows anything
    // without a compositor (its ink included), so that a picture of the screen shows what lies
    // below them.
    static std::shared_ptr<void> holdForScreenPicture();
    // Whether the window shows nothing of itself now (no compositor, no ink to show, a picture
    // of the screen being taken).
    bool showsNothing() const;
    // Keeps the pointer with `owner`'s native window while it shows nothing (`*holds` says so), or
    // lets go; the stage shares it.
    static void holdPointerOf(QWidget* owner, bool* holds, bool hold);

    // The pointer overlay of the same display. While this window takes the pointer and the
    // pointer is over the canvas, the canvas draws the overlay's halo itself and the overlay
    // leaves it out (OverlayWindow::setHaloCarriedBy): the canvas repaints around the
    // pointer anyway, so a move of the pointer moves no window of ours. Over another window of
    // ours (a toolbar above the canvas), or with the spotlight on, the overlay shows the halo as
    // ever. Unset (or gone): the overlay shows the halo as ever.
    void setHaloPartner(OverlayWindow* overlay);
    OverlayWindow* haloPartner() const { return haloPartner_; }
    // Looks again whether the canvas carries the partner's halo, and where it shows it: after the
    // overlay's pointer moved or was cleared, or the overlay's settings changed.
    void refreshHaloCarriage();
    bool carriesHalo() const { return carriesHalo_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window ignores the mouse unless it is active and receiving input, and then exactly while
    // pass-through is on.
    void applyMouseRule();
    void takeOneEventPerPointerMove();
    void applyLevel(int level);
    bool takesPointer() const;
    // Whether a window of ours that takes the pointer lies above this one at the global point (Qt's
    // coordinates): a toolbar over the canvas.
    bool coveredAt(const QPoint& globalPoint) const;
    void refreshCompositing();
    // Without compositing: shows only what the canvas draws.
    void applyContentMask();
    void showLecturePictureUnderInk();
    // Keeps the pointer with the window while it shows nothing before its picture, or lets go.
    void holdPointer(bool hold);
    // The windows of ours that lie over this one now (bars, panels, menus, dialogs); the live
    // overlays and the canvases, which show nothing while a picture of the screen is taken, left
    // out. Their place in this window's coordinates.
    QList<QWidget*> ownWindowsAbove() const;
    // The other windows of ours on this display than those `above` (a pinned picture, an editor),
    // which the canvas covers: a picture of the display shows them as they were when it was taken.
    QList<QWidget*> ownWindowsBeneath(const QList<QWidget*>& above) const;
    QRegion regionOf(const QList<QWidget*>& windows) const;
    // Follows the windows of ours in a picture of the display just shown, or taken in part again.
    void followOwnWindowsInBackdrop(const QList<QWidget*>& windows);
    // A window of ours beneath the canvas went, moved, changed its size or came back: where it was
    // and where it is are taken again.
    void noteChangeBeneath(QWidget* window, bool shown);
    // The parts of the picture of the display that show a window of ours no longer there are taken
    // again.
    void retakeBackdropWhereOwnWindowsLeft();
    void takeBackdropPartsAgain();
    // Stops taking parts again (the window shows them whole again; what waited counts as stale
    // still), or forgets them too, along with the picture they belong to.
    void cancelBackdropRetake();
    void forgetOwnWindowsInBackdrop();
    static void applyEveryContentMask();
    // Gives the canvas a surface of the native window to put its pixels through (a new one: the
    // pictures of an old one go back), and keeps Qt from painting the window while it does.
    void attachSurface();

    QPointer<QScreen> targetScreen_;
    QPointer<DrawingCanvasSettings> settings_;
    DrawingView* drawingView_;
    bool isActive_ = false;
    bool receivesInput_ = false;
    bool isPresentationOutput_ = false;
    bool isUnderStage_ = false;
    bool ignoresMouseEvents_ = true;
    bool compositing_ = true;
    QTimer backdropTimer_;
    // Keeps the pointer's ring off the screen while the backdrop picture waits to be taken.
    std::shared_ptr<void> screenPictureHold_;
    ScreenPicture screenPicture_;
    // Shows the backdrop with no wait where it needs none (the lecture's picture, or a picture of
    // the screen without the live tools); false: it must be taken from the screen.
    bool showBackdropAtOnce();
    // Shows `picture` (of the display, or the lecture's when `lecture`) under the ink; our windows
    // above the canvas are in a picture of the display, and followed.
    void showBackdrop(const QPixmap& picture, bool lecture);
    // The display the window covers.
    QScreen* displayScreen() const;
    // Puts `picture`, laid over `at` (window coordinates), into the backdrop within `part` only.
    void replaceBackdropPart(const QRegion& part, const QPixmap& picture, const QRect& at);
    // The parts of the picture of the display that show windows of ours, and those of them that
    // the window leaves out now to take them again once the timer fires.
    QRegion ownWindowsInBackdrop_;
    // Those windows: their going, moving or resizing is watched.
    QList<QPointer<QWidget>> windowsInBackdrop_;
    // The windows of ours beneath the canvas in the picture, by their place in it (empty once
    // hidden), and the parts where one of them changed since, to be taken again.
    QHash<QWidget*, QRect> placesBeneath_;
    QRegion changedBeneath_;
    QRegion backdropRetake_;
    QTimer backdropRetakeTimer_;
    std::shared_ptr<void> retakeHold_;
    QTimer maskTimer_;
    bool showsLecturePicture_ = false;
    bool holdsPointer_ = false;
    QPointer<OverlayWindow> haloPartner_;
    bool carriesHalo_ = false;
};
