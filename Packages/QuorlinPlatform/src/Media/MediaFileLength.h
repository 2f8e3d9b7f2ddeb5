#pragma once

#include <QString>

#include <optional>

// The length of a movie or sound file as its own packets give it: from the earliest start to the
// latest end (time plus duration) of any picture or sound packet, read by demuxing the file to
// its end without decoding. A player's or a header's duration is not this: for a fragmented
// MP4 one reports about where the last fragment starts, and an edit that trusts it drops the
// tail. Blocks for as long as reading the file takes (a few hundred milliseconds for an hour of
// recording): call it off the GUI thread. None when the file cannot be read or holds no timed
// packet.
namespace MediaFileLength {

std::optional<double> read(const QString& path);

} // namespace MediaFileLength
