#pragma once

#include "Drawing/Toolbar/ChromeItemSurface.h"

#include <QuorlinCore/Overlay/LiveOverlayEffectState.h>
#include <QuorlinLectureKit/Sessions/SessionBookmarkCategory.h>

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <functional>

class AppSettings;
class DrawingUtilityBarInteractionState;
class QMenu;
class QuorlinHeaderLogo;
class SessionRecorder;

// The recording-and-control bar beside the drawing palette, in three layouts: minimised (the
// mascot and restore), recording (time code, session menu, pause, stop) and full (screen control,
// backdrop theme, record, session menu, webcam, live effects, chrome theme, minimise, exit).
// Everything it shows is read from the settings and the session recorder; its buttons act
// through the interaction state's click gate, except pause and stop.
class DrawingUtilityBarView : public ChromeItemSurface {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onToggleRecording;
        std::function<void()> onTogglePauseRecording;
        std::function<void()> onToggleToolMinimized;
        std::function<void()> onOpenMainUI;
    };

    DrawingUtilityBarView(AppSettings& settings, DrawingUtilityBarInteractionState& interaction, Actions actions,
        QWidget* parent = nullptr);
    ~DrawingUtilityBarView() override;

    enum class Layout { minimized, recordingCompact, full };
    static Layout layoutFor(bool minimized, bool recording);
    static int utilityBarWidth(bool minimized, bool recording);

    // The webcam rule: an overlay that was off cannot be turned on while a recording runs.
    static bool webcamToggleDisabled(bool recording, bool webcamOn);
    static QString webcamToggleHelp(bool recording, bool webcamOn);

    LiveOverlayEffectState liveOverlayEffectState() const;
    void applyLiveOverlayEffectState(const LiveOverlayEffectState& state);
    void toggleSessionRecording();
    void resetSessionTimer();
    void addSessionBookmark(SessionBookmarkCategory category);
    // The session menu as it would open now (owned by the caller).
    QMenu* makeSessionMenu(QWidget* parent);

    // Tests and the window: the clock of the time code, and the popovers.
    void setNow(const QDateTime& now);
    QDateTime now() const { return now_; }
    bool tickActive() const { return tick_.isActive(); }
    QWidget* effectsPopover() const { return effectsPopover_; }
    QWidget* modePopover() const { return modePopover_; }
    void setEffectsMenuOpen(bool open);
    void setModeMenuOpen(bool open);
    // Shows a toast of the session menu (the application's toast; tests replace it).
    std::function<void(const QString&)> showToast;

protected:
    void build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline) override;
    void paintBackground(QPainter& painter) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleRebuild();
    void gated(const std::function<void()>& action) const;
    void openSessionMenu(const QRectF& anchor);

    AppSettings& settings_;
    SessionRecorder& sessionRecorder_;
    DrawingUtilityBarInteractionState& interaction_;
    Actions actions_;
    QDateTime now_;
    QTimer tick_;
    bool rebuildPending_ = false;
    QPointer<QWidget> effectsPopover_;
    QPointer<QWidget> modePopover_;
    QuorlinHeaderLogo* mascot_ = nullptr;
};
