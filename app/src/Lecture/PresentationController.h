#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeModels.h>

#include <QuorlinApp/Presentation/CompactControlsVisibility.h>
#include <QuorlinApp/Presentation/PresentationModeView.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <functional>

class AppSettings;
class DrawingToolDisplay;
class LectureBackdropWindow;
class LectureDisplayController;
class ModeController;
class PointerBroadcaster;
class PresentationChromeWindow;
class PresentationModeWindow;
class QScreen;
class RecordingCommands;
class ShellControls;
class SlideDeckOpening;
class ThumbnailOverlayWindow;
class QWidget;

// The controller's side of presentation mode: builds the stage on the control display when the
// mode becomes presentation (a compact slide show when only one display is online, else the full
// stage with one chrome panel per slot), takes everything down when it leaves, and runs the
// commands around it: the audience output, minimized tools, starting and stopping from the
// capture panel, lesson production, the page keys, the page overview. The windows' callbacks hold
// it weakly.
// GUI thread only.
class PresentationController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Test seam: the connected displays whose saved chrome places a start from the panel
        // forgets; those of Qt's screens when unset.
        std::function<QList<quint32>()> connectedDisplayIDs;
        // Test seam: shows a notice; unset, the transient toast with the live tools' accent.
        std::function<void(const QString&)> showToast;
        // Test seam: shows the announcement for the given seconds; unset, Quorlin's announcement.
        std::function<void(const QString&, double seconds)> showAnnouncement;
        // Test seam: makes a window key, also while another application is active; unset, the
        // window stacker's hand-over to a tool surface for the stage (a window the teacher works in
        // keeps the keyboard) and its activation for the page overview.
        std::function<void(QWidget*)> activateWindow;
        // Runs on the next turn of the event loop (the application's scheduler); unset, a queued
        // call on this object (and the stage's restack waits for the settle timer alone).
        std::function<void(std::function<void()>)> defer;
        // Test seam: a chrome panel's body, made for the panel's view; unset, the application's
        // bodies (tool capsule and tray, right capsule, thumbnail strip, bottom bar).
        std::function<QWidget*(PresentationChromeSlot, PresentationModeView&)> makeChromeContent;
    };

    // The stage goes on the control display of `displays` (else the display of `tools`), which
    // also own the backdrops, the mirror and the display roles; the stage's buttons record through
    // `recording` and open decks through `decks`; the stage follows `pointer` for screen control;
    // the capture panel and the status item are those of `shell`. Sets the hook of `displays`
    // that closes the page overview.
    PresentationController(AppSettings& settings, ModeController& modes, LectureDisplayController& displays,
        DrawingToolDisplay& tools, PointerBroadcaster& pointer, RecordingCommands& recording, SlideDeckOpening& decks,
        ShellControls& shell, QObject* parent = nullptr);
    ~PresentationController() override;

    Hooks hooks;
    // The compact show's clock (tests move it).
    CompactControlsVisibility::Clock compactClock;

    void applyPresentationModeState(bool show, OverlayMode nextMode);
    void cleanupPresentationModeSurfaces(bool hidePresenterBackdrops);
    // Leaves presentation mode (the stage's and the panels' close).
    void closePresentation();
    void buildPresentationChromeWindows(QScreen* screen);
    void tearDownPresentationChromeWindows();
    void togglePresentationOutput();
    void refreshPresentationOutputState();
    void toggleLectureToolsMinimized();
    void toggleLecturePresentationFromPanel();
    void toggleLectureHeroMode();
    void gotoPrevPage();
    void gotoNextPage();

    // The page overview over the drawing tools' display (no control is bound to it; drawing mode
    // only): opening builds a new one, a pick makes that page current, and a pick, a close or
    // Escape orders it out again.
    void openThumbnailOverlay();
    void toggleThumbnailOverlayFromToolbar();
    void orderOutThumbnailOverlay();
    ThumbnailOverlayWindow* thumbnailOverlayWindow() const;

    // Screen control: the stage's input transparency at the pointer, and its 1/30 s poll, which
    // runs only while presenting with screen control on.
    void updatePresentationWindowMouseMode();
    void updatePresentationMouseModePolling();
    bool isMouseModePolling() const { return mouseModeTimer_.isActive(); }

    PresentationModeWindow* presentationModeWindow() const;
    // Where the shown stage lays the slide out on the screen (in the screen's own coordinates),
    // when the stage is on that screen.
    std::optional<QRectF> slideSurfaceOn(const QScreen* screen) const;
    PresentationChromeWindow* chromeWindow(PresentationChromeSlot slot) const;
    QList<PresentationChromeWindow*> chromeWindows() const;

    static constexpr double announcementSeconds = 4.5;

private:
    PresentationModeView::Callbacks windowCallbacks(bool chromePanel);
    int onlineDisplayCount() const;
    QScreen* targetScreen() const;
    void closeWindow(QWidget* window);
    void toast(const QString& text);

    AppSettings& settings_;
    ModeController& modes_;
    LectureDisplayController& displays_;
    DrawingToolDisplay& tools_;
    PointerBroadcaster& pointer_;
    RecordingCommands& recording_;
    SlideDeckOpening& decks_;
    ShellControls& shell_;
    QPointer<PresentationModeWindow> stage_;
    QMap<PresentationChromeSlot, QPointer<PresentationChromeWindow>> chrome_;
    QPointer<ThumbnailOverlayWindow> thumbnailOverlay_;
    QTimer mouseModeTimer_;
    // Presentation mode was applied last (leaving it cleans up).
    bool presenting_ = false;
    // Closed windows waiting for their deferred deletion (deleted with the controller otherwise).
    QList<QPointer<QWidget>> retired_;
};
