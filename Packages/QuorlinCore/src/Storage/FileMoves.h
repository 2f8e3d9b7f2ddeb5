#pragma once

#include <QString>

namespace FileMoves {

// Gives the file at `from` the path `to` unless something exists there already (then nothing
// moves and errno is EEXIST): a rename that never replaces, or on a file system without one, a
// hard link (which fails on an existing name too) and the old name removed.
bool moveWithoutReplacing(const QString& from, const QString& to);

// The mode of a new file of the user's (read and write for all, less the process's umask), as
// an editor or the shell would create it: temporary files start private (0600) and take this
// before they are moved into place.
unsigned newFileMode();
// Gives the file newFileMode(); false when it cannot be changed.
bool applyNewFileMode(const QString& path);

} // namespace FileMoves
