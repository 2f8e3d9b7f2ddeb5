#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace QuorlinTest {

// A small file system of the test's own for full-disk and read-only cases: a tmpfs of the given
// size mounted on a temporary folder when the test may mount one (root, or a user namespace
// granting it). Without that, a read-only folder falls back to file permissions (which bind
// only a user that is not root) and a full disk cannot be made: the test then skips and says why.
class ScratchFilesystem {
public:
    explicit ScratchFilesystem(qint64 bytes = 256 * 1024);
    ~ScratchFilesystem();
    ScratchFilesystem(const ScratchFilesystem&) = delete;
    ScratchFilesystem& operator=(const ScratchFilesystem&) = delete;

    // A tmpfs is mounted at path().
    bool isMounted() const { return mounted_; }
    QString path() const { return folder_.path(); }
    // Why no tmpfs could be mounted (empty when one is).
    QString whyNotMounted() const { return whyNot_; }

    // Fills the file system to the last byte (needs a mount).
    bool fill();
    // Fills it until no more than `leftBytes` of room are left (needs a mount); the filler is a
    // file named "filler" at path(). `release()` gives the room back.
    bool fillUntilFree(qint64 leftBytes);
    bool release();
    // Makes the folder unwritable: the mount is made read-only, or else (not root) its
    // permissions are taken away. False when neither binds this process.
    bool makeReadOnly();

private:
    QTemporaryDir folder_;
    qint64 bytes_;
    bool mounted_ = false;
    bool permissionsTaken_ = false;
    QString whyNot_;
};

} // namespace QuorlinTest
