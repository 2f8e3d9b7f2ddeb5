#pragma once

#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinCore/Overlay/PresentationPointerEffect.h>
#include <QuorlinCore/Windows/TeacherDisplay.h>
#include <QuorlinLectureKit/Displays/DisplayRoleResolver.h>

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class DrawingChromeHost;
class DrawingToolDisplay;
class LectureBackdropWindow;
class LiveMirrorBackend;
class LiveMirrorController;
class ModeController;
class PerDisplayWindowSet;
class PointerBroadcaster;
class QScreen;
class RecordingCommands;
class ScreenAccessCheck;

// The controller's side of the lecture displays: which display presents to the audience and
// which one the presenter works on, kept in the settings and chosen again whenever the displays
// change; one backdrop window per display with its theme and audience-output state; the
// software mirror of the control display on the presenter display; the presentation pointer
// effects; and the tool bars' saved start positions. It tells where the teacher works (the windows
// of ours open there) while it lives. GUI thread only.
class LectureDisplayController : public QObject, public TeacherDisplay::Roles {
    Q_OBJECT
public:
    struct Hooks {
        // Test seam: the connected displays in the platform's order, main display first
        // (DisplayService's when unset, limited to displays that have a screen).
        std::function<QList<DisplayRoleCandidate>()> displays;
        // Test seam: the online displays (mirroring ones too), at most 16; the connected ones
        // when unset.
        std::function<QList<quint32>()> onlineDisplayIDs;
        // Test seam: the main display's identifier (DisplayService's when unset).
        std::function<quint32()> mainDisplayID;
        // Test seam: the screen of a display identifier (Qt's screens when unset).
        std::function<QScreen*(quint32)> screenFor;
        // Closes the page overview as the presenter display changes. The presentation, which
        // owns the overview, sets it as it is made; unset, there is no overview to close.
        std::function<void()> orderOutThumbnailOverlay;
        // Test seam: shows a notice ("Tool start positions saved."); unset, the transient toast
        // with the live tools' accent.
        std::function<void(const QString&)> showToast;
    };

    // `screenAccess` is asked before the presentation magnifier turns on. The recording HUD of
    // `recording` comes back after a change of roles; the tool bars of `drawingChrome` are saved
    // and placed again on the display of `tools`.
    LectureDisplayController(AppSettings& settings, PerDisplayWindowSet& windows, ModeController& modes,
        PointerBroadcaster& pointer, ScreenAccessCheck& screenAccess, RecordingCommands& recording,
        DrawingToolDisplay& tools, DrawingChromeHost& drawingChrome, std::shared_ptr<LiveMirrorBackend> mirrorBackend,
        QObject* parent = nullptr);
    ~LectureDisplayController() override;

    Hooks hooks;

    // Roles.
    void resolveLectureDisplayRoles(bool preferPresentationDefaults);
    DisplayRolePair presentationModeDisplayPair() const;
    void setLectureDisplayRoles(quint32 presenterID, quint32 controlID);
    void handleLectureDisplayRoleChange();
    void swapLectureDisplayRoles();
    // Greater than 0 while the controller writes display identifiers itself.
    int lectureDisplaySyncDepth() const { return syncDepth_; }
    // Set by the rebuild of the per-display windows; role changes wait meanwhile.
    void setRebuildingWindows(bool rebuilding) { isRebuildingWindows_ = rebuilding; }
    quint32 lastResolvedPresenterDisplayID() const { return lastResolvedPresenterDisplayID_; }

    QScreen* presenterScreen() const;
    QScreen* controlScreen() const;
    // The online displays (mirroring ones too); the number of screens when none can be read.
    qsizetype onlineDisplayCount() const;

    // Where the teacher works: presenting on two displays or more, the presenter display faces the
    // audience and the control display is the teacher's.
    quint32 audienceDisplayID() const override;
    quint32 controlDisplayID() const override;

    // Backdrops.
    void ensureLectureBackdropsCoverCurrentScreens();
    void applyLectureBackdropState(bool show, std::optional<LectureTheme> themeOverride = std::nullopt);
    void setBackdropsPresentationOutput(bool output);
    void refreshBackdropsForPageChange();
    QList<LectureBackdropWindow*> backdrops() const;
    // What the shown backdrop of the screen's display paints, at the screen's size; a null
    // picture when it is hidden or see-through (the drawing windows' picture without compositing).
    QPixmap backdropPicture(QScreen* screen) const;
    // Whether the screen's display shows the audience's standby screen (presenting, output not
    // started) in place of the slide.
    bool showsStandbyOn(const QScreen* screen) const;

    // Mirror.
    void applyLiveMirrorState(OverlayMode mode);
    LiveMirrorController* liveMirror() const { return mirror_.get(); }

    // Pointer effects.
    bool togglePresentationPointerEffect(PresentationPointerEffect effect);
    void applyPresentationPointerEffectState();

    // Tool start positions.
    void saveCurrentToolPositions();
    void resetToolPositions();

    static constexpr int maximumOnlineDisplays = 16;

private:
    QList<DisplayRoleCandidate> displays() const;
    QList<quint32> onlineDisplayIDs() const;
    QScreen* screenFor(quint32 id) const;
    bool hasZoomAccess();
    // The drawing windows take the backdrops' picture again on the next turn.
    void scheduleDrawingPictureRefresh();
    void toast(const QString& text);

    AppSettings& settings_;
    PerDisplayWindowSet& windows_;
    ModeController& modes_;
    PointerBroadcaster& pointer_;
    ScreenAccessCheck& screenAccess_;
    RecordingCommands& recording_;
    DrawingToolDisplay& tools_;
    DrawingChromeHost& drawingChrome_;
    std::shared_ptr<LiveMirrorBackend> mirrorBackend_;
    std::unique_ptr<LiveMirrorController> mirror_;
    quint32 lastResolvedPresenterDisplayID_ = 0;
    int syncDepth_ = 0;
    bool isRebuildingWindows_ = false;
    bool drawingRefreshQueued_ = false;
};
