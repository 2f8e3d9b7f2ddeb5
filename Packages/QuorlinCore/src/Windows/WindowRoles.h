#pragma once

#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>

#include <QKeyCombination>
#include <QList>
#include <QObject>

class QDialog;
class QWidget;

// The one rule of our windows towards the user, beside their levels (`WindowLevel`, kept by
// `WindowStacker`): what asks the user something (an alert, a file or font dialog, the
// preferences, the window picker) lies above every tool surface of ours and owns the keyboard
// while it is up; no global, tool or drawing key acts then. The stacker ranks its windows by this
// rule; the key paths ask it before they act. GUI thread only.
namespace WindowRoles {

// Ranks for the stacking order, above every level of the table: toasts and the announcement lie
// above the full-display live windows (a key caption never covers a toast), what asks the user
// above everything.
constexpr int feedbackRank = 1001;
// A window of ours the user works in (an editor, the replay window, live share) while a lesson
// surface shows: above the tool surfaces, the stage and the drawing canvas, under the area
// selector and what asks something.
constexpr int userWindowRank = 1500;
constexpr int asksUserRank = 2000;

// A window that asks the user something without being a dialog (the preferences, the window
// picker): while a lesson surface shows it stacks above every tool surface, yet keeps its own level
// for the rest (a normal window stays listed in the taskbar), and it holds the keyboard while it is
// active.
void setAsksUser(QWidget* window);
// Whether the window asks the user something: a QDialog (alerts, file and font dialogs), a window
// at the dialog level, or one marked with setAsksUser.
bool asksUser(const QWidget* window);
// The rank the stacker orders a visible window by (its level, or one of the ranks above). A window
// the user works in, or one marked with setAsksUser, ranks above the tool surfaces only while a
// lesson surface shows; otherwise it is an ordinary window (rank 0), whatever its level, that
// other programs cover and the window manager orders as usual. Dialogs rank above everything.
int stackingRank(const QWidget* window, int level);

// A surface the teacher presents or draws on over a whole display: the stage, a drawing canvas, a
// lecture backdrop, the audience's picture, the page overview. While one shows, the windows of
// ours that the user works in rank above it and every tool surface; when the last one goes they
// become ordinary windows again. The stacker follows each showing and hiding.
void setLessonSurface(QWidget* window);
bool isLessonSurface(const QWidget* window);
// Whether a lesson surface of ours shows now.
bool lessonSurfaceShown();

// Whether the keyboard is held by a dialog of ours (the active window is a QDialog or at the dialog
// level: an alert, a file or font dialog) or by an editable text field of ours (the focus widget).
// Then no key of ours acts at all.
bool keyboardHeldByDialog(const QWidget* activeWindow, const QWidget* focusWidget);
// The same for the application's active window and focus now, or while a window that takes the
// keyboard or a modal dialog of ours is shown.
bool keyboardHeldByDialog();
// Whether a window of ours that the user works in is shown: one the window manager frames as a
// window or a dialog (a session replay, an editor, the preferences, an alert), as opposed to the
// tool surfaces, menus and notices. `except` is left out.
bool userWindowShown(const QWidget* except = nullptr);
// A window that holds the keyboard while it is shown without being active (the region selector
// grabs it: Escape there cancels the selection only, and no tool key acts).
void setTakesKeyboard(QWidget* window, bool takes);
// A window of ours that the window manager frames (a window or a dialog, not a tool surface, menu
// or notice): one the user works in (a session replay, an editor, the live share, the
// preferences, an alert). Whatever opened it, it asks or edits: from its first showing it is
// marked as a window the user works in, above the stage, the canvases and the chrome while they
// show (stackingRank).
bool isUserWindow(const QWidget* window);
// Marks every user window of ours as it is shown, once for the whole application (the window
// stacker starts it). GUI thread.
void watchUserWindows();

// The keys a window of ours binds itself (an editor's undo, redo, zoom and save, a trim editor's
// Space, I, O and Ctrl+K), each listed once where the window binds it. While that window is
// active its keys are its own, as in a window that asks something, and no global shortcut acts
// on a combination it lists (the hotkey manager lets it through to the window).
void setOwnKeys(QWidget* window, const QList<QKeyCombination>& keys);
// The combinations the window (its top-level window) lists; none for one that lists none.
QList<HotkeyKeyCombo> ownKeys(const QWidget* window);
// Those of the application's active window now; none while no window of ours is active.
QList<HotkeyKeyCombo> ownKeysOfActiveWindow();

// Whether the active window asks the user something without being a dialog (the preferences, the
// window picker) or lists keys of its own (an editor): the keys typed at it are its own (tool,
// drawing and presentation keys, Escape), while the capture, recording and mode shortcuts act as
// they do over any other program, except those on a combination the window lists (ownKeys).
bool toolKeysHeldByWindow(const QWidget* activeWindow);
bool toolKeysHeldByWindow();

// An alert blocks only its own parent (none: no window), not the whole application: while it
// waits, the HUD, the palette, the control bar and the canvases keep working, and the alert,
// stacked above them, takes the clicks it covers. A modality set on purpose before is kept.
void letToolsWorkBeside(QDialog& alert);

// Tells when a window began or stopped taking the keyboard (focus changes come from the
// application itself).
class KeyboardOwnerNotifier : public QObject {
    Q_OBJECT
public:
    static KeyboardOwnerNotifier& shared();

signals:
    void changed();
};

} // namespace WindowRoles
