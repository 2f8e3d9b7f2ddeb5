#pragma once

#include "Drawing/Toolbar/ChromeItemSurface.h"
#include "Presentation/PresentationChromeContent.h"

#include <QuorlinCore/Overlay/LiveOverlayEffectState.h>
#include <QuorlinLectureKit/Sessions/SessionBookmarkCategory.h>

#include <QDateTime>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>

class AppSettings;
class QuorlinHeaderLogo;
class SessionRecorder;

// The presenter's right capsule: the pill at the top right of the control display in three
// states. Full: screen control, the lecture-theme button with its menu, the session menu, REC,
// and webcam, live effects, chrome theme and minimize. Recording (while a screen recording runs):
// its time code, the session menu, pause and stop. Minimized (while all tools are minimized,
// winning over recording): the mascot and restore. It keeps nothing of its own beyond which of its
// menus is open: every control reads and writes the settings object, the session recorder, or
// calls the controller's callbacks. Once a second its clock advances; only the time code repaints.
class PresentationRightCapsule : public ChromeItemSurface, public PresentationChromeContent {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onToggleRecording;
        std::function<void()> onTogglePauseRecording;
        std::function<void()> onToggleToolMinimized;
        // None: the mascot does nothing.
        std::function<void()> onOpenMainUI;
    };

    PresentationRightCapsule(AppSettings& settings, Actions actions, QWidget* parent = nullptr);
    ~PresentationRightCapsule() override;

    enum class State { full, recording, minimized };
    static State stateFor(bool minimized, bool recording);
    State state() const;
    // The capsule's frame width for the current state (82, 236, or label + 313 up to 420).
    qreal frameWidth() const;
    // The panel's size for the capsule: the frame width by the panel's 64 points.
    QSize preferredSize() const;
    QSize sizeHint() const override { return preferredSize(); }

    // The session menu's commands.
    void toggleSessionRecording();
    void resetSessionTimer();
    void addSessionBookmark(SessionBookmarkCategory category);
    // The session menu as it would open now (owned by `parent`, or the caller without one).
    QMenu* makeSessionMenu(QWidget* parent);

    LiveOverlayEffectState liveOverlayEffectState() const;
    void applyLiveOverlayEffectState(const LiveOverlayEffectState& state);

    // The popovers (a popup that closes on a click outside it).
    void setModeMenuOpen(bool open);
    void setEffectsMenuOpen(bool open);
    QWidget* modeMenu() const { return modeMenu_; }
    QWidget* effectsMenu() const { return effectsMenu_; }
    QMenu* sessionMenu() const { return sessionMenu_; }
    QuorlinHeaderLogo* logo() const { return logo_; }

    // The clock of the time code; tests set it and tick by hand.
    void setClock(std::function<QDateTime()> clock);
    QDateTime now() const { return now_; }
    void tick();
    // The time code as the recording state shows it now.
    QString timecodeText() const;
    // Where the last tick repainted (tests).
    QRect lastTickRepaint() const { return lastTickRepaint_; }

    // A toast of the session menu (the application's toast unless replaced).
    std::function<void(const QString&)> showToast;

    // The pill.
    QPainterPath contentOutline() const override { return outline(); }

signals:
    void preferredSizeChanged(QSize size);
    void contentOutlineChanged();

protected:
    void build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline) override;
    void paintBackground(QPainter& painter) override;

private:
    void scheduleRebuild();
    void openSessionMenu();

    AppSettings& settings_;
    SessionRecorder& sessionRecorder_;
    Actions actions_;
    std::function<QDateTime()> clock_;
    QDateTime now_;
    QTimer tick_;
    bool rebuildPending_ = false;
    QSize lastPreferredSize_;
    QRectF timecodeRect_;
    qreal timecodeTextWidth_ = 0;
    QRect lastTickRepaint_;
    QPointer<QWidget> modeMenu_;
    QPointer<QWidget> effectsMenu_;
    QPointer<QMenu> sessionMenu_;
    QuorlinHeaderLogo* logo_ = nullptr;
};
