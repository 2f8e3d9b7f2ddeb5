#pragma once

#include <QuorlinLectureKit/Sessions/SessionBookmarkCategory.h>

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The replay window's questions and notices, each a message box with the application's look (not
// the dark view's) and plain texts in the interface language, run through the modal router: a
// failure under its title, the delete confirmation, the bookmark editor and the tag prompt. Each
// blocks until answered; when `parent` goes meanwhile, it answers nothing.
namespace SessionReplayPrompts {

// What failed, named by the failure alert's title.
enum class Failure { exportFile, merge, split, transcribe, importFile, openSession, rename, tags, deleteSession };
// "Export failed", "Merge failed", … in the interface language.
QString failureTitle(Failure failure);

// A failure the user must read: its title above `text`, with OK.
void showFailure(QWidget* parent, Failure failure, const QString& text);

// "Delete this session?" naming the files that go (`files`, the session JSON first, then those
// of its own side files that exist, SessionLibrary::filesToDelete); true for Delete.
bool confirmDelete(QWidget* parent, const QStringList& files);
// The confirmation's message: "<session file> and its audio file will be permanently deleted.",
// then the files that go, one name a line.
QString deleteMessage(const QStringList& files);

struct BookmarkEdit {
    QString title; // trimmed
    SessionBookmarkCategory category = SessionBookmarkCategory::note;
};
// "Edit bookmark" at `time` with its title field and category menu; the edit on Save.
std::optional<BookmarkEdit> editBookmark(
    QWidget* parent, double time, const QString& currentTitle, SessionBookmarkCategory currentCategory);

// "Tags" with a comma-separated field holding `tags`; the field's text on Save.
std::optional<QString> editTags(QWidget* parent, const QStringList& tags);

} // namespace SessionReplayPrompts
