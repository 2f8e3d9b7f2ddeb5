#pragma once

#include <QString>

// The end of a fragmented MP4 or M4A that was cut off while it was being written. A fragment
// whose boxes did not all reach the disk (the disk filled, or was pulled, half way through it)
// makes players stop with a decoding error there; a file cut after its last whole fragment plays
// everything before it. Only the top-level box headers are read.
class FragmentedMp4Tail {
public:
    FragmentedMp4Tail() = delete;

    struct Result {
        // The file is a regular file whose boxes could be walked.
        bool readable = false;
        // Whole fragments (a fragment header followed by its whole media box) the file holds now.
        int wholeFragments = 0;
        // The size the file has now.
        qint64 keptBytes = 0;
        // Bytes of a torn fragment were cut off.
        bool cut = false;
    };

    // Cuts the file after its last whole box of a whole fragment (or its header, when no fragment
    // is whole). Never grows a file, and leaves a file that ends cleanly as it is.
    static Result cutAfterLastWholeFragment(const QString& path);
};
