#pragma once

#include <QuorlinCore/Lecture/LectureChromeTheme.h>
#include <QuorlinLectureKit/Sessions/SessionBookmarkCategory.h>

#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QObject;
class QWidget;
class SessionRecorder;

// The lecture-session menu of the presenter's right capsule and the drawing control bar: start or
// save the session, run and reset its timer, add a bookmark of a category; and the commands behind
// it with their toasts. The menu is built afresh each time it opens, so its titles and enabled
// items show the recorder as it is.
namespace LectureSessionMenu {

using Toast = std::function<void(const QString&)>;

// Starts a session with its timer running, or saves the running one ("Session saved", or
// "Session save failed" when nothing was written: the session is over either way). With a page
// count below 1 nothing starts ("No pages available to record as a session.").
void toggleSessionRecording(SessionRecorder& recorder, std::optional<int> pageCount, const Toast& toast);
// Only while a session records: the timer stops, a reset is logged, "Session timer reset".
void resetSessionTimer(SessionRecorder& recorder, const Toast& toast);
// Pauses a running timer or starts a stopped one, while a session records.
void toggleSessionTimer(SessionRecorder& recorder);
// A bookmark without a title ("Note bookmark added"); refused without a session.
// What a bookmark asked for while no session records answers (the toast, and the tooltip of the
// menu's greyed bookmark items).
QString bookmarkHint();
void addSessionBookmark(SessionRecorder& recorder, SessionBookmarkCategory category, const Toast& toast);
QString bookmarkSymbol(SessionBookmarkCategory category);

// What the menu's items do; each caller may wrap the commands (the control bar's click gate).
struct Actions {
    std::function<void()> toggleSession;
    std::function<void()> toggleTimer;
    std::function<void()> resetTimer;
    std::function<void(SessionBookmarkCategory)> addBookmark;
};
// The menu in the chrome's palette; items named "session.toggle", "session.timer",
// "session.reset", "session.bookmark.<category>". `context` ends the items' actions with it.
QMenu* make(const SessionRecorder& recorder, LectureChromeTheme theme, QObject* context, Actions actions,
    QWidget* parent = nullptr);

} // namespace LectureSessionMenu
