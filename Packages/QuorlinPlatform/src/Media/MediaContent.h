#pragma once

#include <QString>

// What a movie or sound file that may have been cut off holds that plays: a picture and a sound
// that decode. A screen recording killed before its first second was written holds only its
// header (no picture at all) and is not kept as a video. Only the first decodable picture and
// sound are looked for, within a bounded number of packets. Blocking; any thread.
namespace MediaContent {

// The packets read at most before the answer is given.
inline constexpr int maximumPacketsRead = 2000;

struct Found {
    // The file could be opened as a movie container.
    bool readable = false;
    bool picture = false;
    bool sound = false;
};

Found look(const QString& path);

} // namespace MediaContent
