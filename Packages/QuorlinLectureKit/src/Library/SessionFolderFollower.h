#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QFileSystemWatcher;
class QTimer;
class QWidget;

// Follows folders while a window shows them: any change of a followed folder's entries (a
// session recorded, renamed or deleted, a book written) is gathered for a short quiet time, then
// `changed` fires once; the listeners re-read (the session library on its worker). The folders
// come from a closure, asked again after every change and on `rearm`, so a folder made later or
// a new folder setting is followed too. It follows only while its window is shown. GUI thread.
class SessionFolderFollower : public QObject {
    Q_OBJECT
public:
    using FoldersProvider = std::function<QStringList()>;
    // A recording writes its files one after another: they arrive as one change.
    static constexpr int quietMilliseconds = 300;
    static constexpr int longestWaitMilliseconds = 1200;

    // Follows while `window` is shown (from its show to its hide; at once when it already is).
    SessionFolderFollower(FoldersProvider folders, QWidget* window, QObject* parent = nullptr);

    bool isFollowing() const { return following_; }
    QStringList followedFolders() const;
    // Asks the closure again for the folders to follow.
    void rearm();

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFollowing(bool following);
    void noteChange();

    FoldersProvider folders_;
    QPointer<QWidget> window_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* quiet_ = nullptr;
    QElapsedTimer pendingSince_;
    bool following_ = false;
};
