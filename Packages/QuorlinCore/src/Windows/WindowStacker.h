#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// Keeps the application's top-level windows in the order of their levels (`WindowLevel`).
// A window gets a level once, before or after it is shown; whenever one of the windows is shown
// (or ordered front) the stacker raises every visible window above level 0 in level order, the
// most recently shown one last within a level, and keeps each window's "above" state in step with
// its rank (`WindowRoles::stackingRank`). A window that ever got a level above 0 is one of our
// floating tools: like the rest of a tray program, it stays out of taskbars and pagers (the windows
// the window manager frames, such as the preferences and the editors, show there). The display
// server's side goes through `WindowStackingService`.
class WindowStacker : public QObject {
    Q_OBJECT
public:
    static WindowStacker& shared();

    // Gives the top-level window a level; 0 takes it out of the above layer. The window's own
    // restack happens at its next show, or at once when it is visible.
    void setLevel(QWidget* window, int level);
    // The window's level; 0 for windows that never got one.
    int level(const QWidget* window) const;
    // Shows the window on every workspace (on the X11 side: sticky).
    void setOnAllWorkspaces(QWidget* window, bool all);
    // Forgets the window (also happens when it is destroyed).
    void forget(QWidget* window);

    // Shows the window if needed and puts it on top of its level.
    void orderFront(QWidget* window);
    // Puts the visible window at the bottom of its level: the others of the level, and those shown
    // into it later, lie above it.
    void orderBackWithinLevel(QWidget* window);
    // Brings the display server in line with the table now.
    void restack();
    // The visible windows above level 0 in the order the stacker keeps them, bottom first. Worked
    // out once per change of the table (a level, an order, a window shown, hidden, marked or gone):
    // it is asked at every pointer move while a canvas takes the pointer.
    QList<QWidget*> stackOrder() const;

    // Windows that would cover a dialog: visible, level 1 or more, not excluded.
    QList<QWidget*> collectModalBlockingWindows(const QWidget* excluding, const QList<QWidget*>& exclusions) const;

    // The levels a modal state took away, given back by restore() (or when it is destroyed).
    class LevelRestore {
    public:
        LevelRestore() = default;
        LevelRestore(LevelRestore&& other) noexcept;
        LevelRestore& operator=(LevelRestore&& other) noexcept;
        LevelRestore(const LevelRestore&) = delete;
        LevelRestore& operator=(const LevelRestore&) = delete;
        ~LevelRestore();

        // Gives every lowered window that still exists its saved level back. Runs once.
        void restore();
        QList<QWidget*> loweredWindows() const;

    private:
        friend class WindowStacker;
        std::vector<std::pair<QPointer<QWidget>, int>> saved_;
    };

    // Enters the frontmost modal state: every blocker goes down to level 0 (kept in place), the
    // dialog (when given) goes to the dialog level and to the front, and it is activated.
    [[nodiscard]] LevelRestore beginModalState(QWidget* presented, const QList<QWidget*>& exclusions = {});

    // Makes the window the active one, also when another application is active.
    void activate(QWidget* window);
    // Gives the keyboard to a tool surface of ours as its mode starts (a drawing canvas, the stage),
    // unless a window of ours that the user works in has it or was just shown to take it: the
    // window the user opened keeps the keyboard, however the surface's showing and the window's
    // mapping interleave. A surface not on the screen yet takes the keyboard once it is, if it
    // still may then (the platform would otherwise hand it over later, whatever opened meanwhile).
    void giveKeyboardToToolSurface(QWidget* surface);
    // Whether a window of ours that the user works in (an editor, an alert, the replay window) has
    // the keyboard, or was shown to take it and has not had it yet.
    bool userWindowKeepsKeyboard() const;
    // A lesson surface (`WindowRoles::setLessonSurface`) showed or hid: the windows the user works
    // in take or leave their rank above the tool surfaces.
    void lessonSurfacesChanged();
    // Moves a window of that size to the middle of the work area of the display the teacher works
    // on (TeacherDisplay), shows it in front and makes it the active one (an editor opened on a file).
    void presentCentred(QWidget* window, const QSize& size);

    // Delay of the second pass after windows were shown or ordered front.
    static constexpr int settleDelayMs = 250;

signals:
    void levelChanged(QWidget* window, int level);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowStacker();

    struct Entry {
        QPointer<QWidget> window;
        int level = 0;
        qint64 frontOrder = 0;
        bool allWorkspaces = false;
        // Once above level 0 (a modal state may lower it for a while).
        bool floatingTool = false;
    };

    Entry& entryFor(QWidget* window);
    void reassertStates();
    void applyState(const Entry& entry);
    static bool skipsTaskbar(const Entry& entry);
    void claimKeyboard(QWidget* window);
    void takeKeyboardWhenExposed(QWidget* surface);
    void dropKeyboardRequest();
    void scheduleRestack();
    void startSettling();
    void forgetStackOrder() { stackOrder_.reset(); }

    std::map<const QWidget*, Entry> entries_;
    qint64 nextFrontOrder_ = 1;
    qint64 nextBackOrder_ = 0;
    bool restackPending_ = false;
    mutable std::optional<QList<QWidget*>> stackOrder_;
    // The window manager maps and raises managed windows on its own time; one more pass after it
    // has settled puts the unmanaged windows back in order around them.
    QTimer settleTimer_;
    int settlePasses_ = 0;
    static constexpr int maximumSettlePasses = 4;
    // The window of ours the user works in that was shown or activated last and has not been the
    // active window since: it is on its way to the keyboard.
    QPointer<QWidget> keyboardClaim_;
    // The tool surface waiting to be on the screen to take the keyboard, and its native window.
    QPointer<QWidget> surfaceAwaitingKeyboard_;
    QPointer<QWindow> surfaceAwaitingHandle_;
};
