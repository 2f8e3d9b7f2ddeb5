#pragma once

#include <QuorlinPlatform/Platform/SystemFailure.h>

// Why a media file being written could not take any more, as far as the user is concerned: the
// disk (or the user's quota) is full, the file could not be written at all any more (the disk
// was removed, an input/output error, the file grew past what its file system allows), or
// something else (an encoder failed) that names no fault of the disk.
enum class MediaWriteFailure {
    none,
    diskFull,
    fileWriteFailed,
    other,
};

// The same failure in the kinds the interface puts in words.
inline SystemFailure systemFailureOf(MediaWriteFailure failure)
{
    switch (failure) {
    case MediaWriteFailure::diskFull:
        return SystemFailure::diskFull;
    case MediaWriteFailure::fileWriteFailed:
        return SystemFailure::deviceGone;
    case MediaWriteFailure::none:
    case MediaWriteFailure::other:
        break;
    }
    return SystemFailure::other;
}
