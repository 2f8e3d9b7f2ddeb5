#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A file a long job writes aside (joined audio, a film before it has its sound) under a name only
// that job uses, held under an exclusive lock (flock) for as long as the object lives: the file
// goes with the object, unless it was kept (moved into place as the user's file). What a killed
// process left is told from what a running job still writes by the lock, which the kernel
// releases when its holder ends: `removeAbandoned`, at the next start, removes only files no
// process holds. Any thread; one object per file.
class ScratchFile {
public:
    // Makes a new empty file (mode 0600) named prefix + six random letters and digits + suffix in
    // `folder`; it is locked before its name appears (where the file system allows: otherwise an
    // instant later). Nothing, with errno set, when it cannot be made.
    static std::unique_ptr<ScratchFile> create(const QString& folder, const QString& prefix, const QString& suffix);

    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    // Removes the file (unless kept) and releases the lock.
    ~ScratchFile();

    QString path() const { return path_; }
    // Moves the file to `to` without replacing anything there (errno EEXIST then); the lock and
    // the removal go with it. False when it could not move; the file then stays at path().
    bool moveTo(const QString& to);
    // The file stays where it is when this object goes (the lock is released then).
    void keep() { kept_ = true; }
    bool isKept() const { return kept_; }

    // Removes the regular files of this user in `folder` whose names match one of `nameFilters`
    // (wildcards as QDir takes them) and that no process holds; answers how many went.
    static int removeAbandoned(const QString& folder, const QStringList& nameFilters);

private:
    ScratchFile(QString path, int descriptor);

    QString path_;
    int descriptor_ = -1;
    bool kept_ = false;
};
