#pragma once

#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Sessions/SessionMerger.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QMenu;
class QWidget;
class SessionBookStore;
class SessionMergeBanners;
class SessionReplayModel;
class SessionReplaySidebar;

// What a session row of the replay window's list offers through its menu: rename (the row's
// inline title editor), tags, Show in Folder, the bundle export, Add to Book, the two steps of a
// merge (mark a base, then merge another session after it, with the banners under the tool bar) and
// Delete. Failures go out as signals for the window's alerts.
class SessionRowActions : public QObject {
    Q_OBJECT
public:
    // The menus, prompts and banners belong to `view`.
    SessionRowActions(SessionReplayModel& model, SessionLibrary& library, SessionBookStore& bookStore,
        SessionReplaySidebar& sidebar, QWidget* view);
    // Stops a merge still running.
    ~SessionRowActions() override;

    // The menu of a row, built afresh each time; its actions run once it has closed.
    std::unique_ptr<QMenu> makeRowMenu(const SessionLibrary::Entry& entry);

    void beginTitleEdit(const SessionLibrary::Entry& entry);
    void commitTitleEdit(const SessionLibrary::Entry& entry, const QString& draft);
    const std::optional<SessionLibrary::Entry>& editingEntry() const { return editingEntry_; }
    void editTagsPrompt(const SessionLibrary::Entry& entry);
    // "math, , Q1 ,math" → math, Q1, math: split at commas, trimmed, empty pieces dropped.
    static QStringList parsedTags(const QString& text);
    void exportSessionBundle(const SessionLibrary::Entry& entry);

    void performMerge(const SessionLibrary::Entry& base, const SessionLibrary::Entry& follow);
    const std::optional<SessionLibrary::Entry>& mergeSelection() const { return mergeSelection_; }
    void setMergeSelection(const std::optional<SessionLibrary::Entry>& entry);
    bool isMerging() const { return isMerging_; }
    // Stops the running merge (its files go; no alert); the base stays marked. Nothing when none runs.
    void cancelMerge();
    // Stops the running merge and waits up to `budget` for it to end and remove what it wrote
    // (the application's quit); true when it has ended (or none ran).
    bool stopMergeAndWait(std::chrono::milliseconds budget);
    // Shows the banner of the merge's state.
    void refreshMergeBanners();
    SessionMergeBanners& mergeBanners() const { return *mergeBanners_; }

    // "Label (*.a *.A *.b *.B)" for a file panel: the extensions in lower and upper case, since
    // the panel's filters compare case-sensitively.
    static QString nameFilter(const QString& label, const QStringList& extensions);

signals:
    void deleteRequested(const SessionLibrary::Entry& entry);
    void exportFailed(const QString& text);
    void mergeFailed(const QString& text);
    // The session folder refused a title or tags: one sentence with the system's reason.
    void renameFailed(const QString& text);
    void tagsFailed(const QString& text);
    // A merge ended (either way) and its result, if any, is loaded.
    void mergeFinished();

private:
    SessionReplayModel& model_;
    SessionLibrary& library_;
    SessionBookStore& bookStore_;
    SessionReplaySidebar& sidebar_;
    QWidget* view_;
    SessionMergeBanners* mergeBanners_;
    std::optional<SessionLibrary::Entry> editingEntry_;
    std::optional<SessionLibrary::Entry> mergeSelection_;
    bool isMerging_ = false;
    std::shared_ptr<std::atomic<double>> mergeProgress_;
    std::shared_ptr<std::atomic<bool>> mergeCancel_;
    QFuture<SessionMergeResult> merging_;
    QTimer mergePoll_;
};
