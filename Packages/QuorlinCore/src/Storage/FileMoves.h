#pragma once

#include <QString>

namespace FileMoves {

// Gives the file at `from` the path `to` unless something exists there already (then nothing
// moves and errno is EEXIST): a rename that never replaces, or on a file system without one, a
// hard link (which fails on an existing name too) and the old name removed.
bool moveWithoutReplacing(const QString& from, const QString& to);

} // namespace FileMoves
