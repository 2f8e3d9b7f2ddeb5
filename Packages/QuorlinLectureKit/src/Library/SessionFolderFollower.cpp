#include "Library/SessionFolderFollower.h"

#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <QWidget>

SessionFolderFollower::SessionFolderFollower(FoldersProvider folders, QWidget* window, QObject* parent)
    : QObject(parent)
    , folders_(std::move(folders))
    , window_(window)
    , watcher_(new QFileSystemWatcher(this))
    , quiet_(new QTimer(this))
{
    quiet_->setSingleShot(true);
    quiet_->setInterval(quietMilliseconds);
    connect(quiet_, &QTimer::timeout, this, [this] {
        // A folder removed and made again is a new one to the system: follow it afresh.
        rearm();
        emit changed();
    });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SessionFolderFollower::noteChange);
    if (window_) {
        window_->installEventFilter(this);
        setFollowing(window_->isVisible());
    }
}

QStringList SessionFolderFollower::followedFolders() const
{
    return watcher_->directories();
}

void SessionFolderFollower::rearm()
{
    if (!following_)
        return;
    QSet<QString> wanted;
    for (const QString& folder : folders_ ? folders_() : QStringList()) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            wanted.insert(QFileInfo(folder).absoluteFilePath());
    }
    const QStringList current = watcher_->directories();
    QStringList gone;
    for (const QString& folder : current) {
        if (!wanted.contains(folder) || !QFileInfo(folder).isDir())
            gone.append(folder);
    }
    if (!gone.isEmpty())
        watcher_->removePaths(gone);
    QStringList added;
    for (const QString& folder : wanted) {
        if (!watcher_->directories().contains(folder))
            added.append(folder);
    }
    if (!added.isEmpty())
        watcher_->addPaths(added);
}

bool SessionFolderFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::Show)
            setFollowing(true);
        else if (event->type() == QEvent::Hide)
            setFollowing(false);
    }
    return QObject::eventFilter(watched, event);
}

void SessionFolderFollower::setFollowing(bool following)
{
    if (following == following_)
        return;
    following_ = following;
    if (following) {
        rearm();
        return;
    }
    quiet_->stop();
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
}

void SessionFolderFollower::noteChange()
{
    if (!following_)
        return;
    // The quiet time restarts with each change, but a folder that never stops changing is still
    // read at least every `longestWaitMilliseconds`.
    if (!quiet_->isActive())
        pendingSince_.start();
    else if (pendingSince_.elapsed() + quietMilliseconds > longestWaitMilliseconds)
        return;
    quiet_->start();
}
