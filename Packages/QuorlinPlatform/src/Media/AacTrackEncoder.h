#pragma once

#include "Media/LibavSupport.h"
#include "Media/TrackPacketWriter.h"

#include <QString>

#include <vector>

// One AAC audio track of an output file being muxed: takes interleaved float samples stamped in
// seconds on the file's time line and writes encoded packets into the muxer. Samples are laid
// end to end; a buffer stamped more than 20 ms past the end of what came before starts after
// silence (a gap in the source), one stamped more than 20 ms before it loses its overlapping
// start. Used from one thread at a time.
class AacTrackEncoder {
public:
    static constexpr double slackSeconds = 0.020;
    // The longest silence put into a gap; a later stamp re-anchors the track instead.
    static constexpr double longestGapSeconds = 10.0;

    // Adds the stream to `output` (before its header is written).
    bool open(AVFormatContext* output, int sampleRate, int channels, int bitRate, QString* error);
    // After the header was written: the stream's time base may have changed.
    void headerWritten();

    bool append(const float* interleaved, qsizetype frames, double seconds, QString* error);
    // The track's packets go into the file only after `leader`'s first (see TrackPacketWriter).
    void follow(const TrackPacketWriter* leader) { track_.follow(leader); }
    // Puts in what waited for the leader, once the leader has written.
    bool releaseWaiting(QString* error);
    // Encodes what is left and drains the encoder.
    bool finish(QString* error);

    AVStream* stream() const { return stream_; }
    int channels() const { return channels_; }
    qint64 samplesWritten() const { return queuedEnd_ - firstSample_; }
    // Seconds of the next sample that would be encoded (for interleaving with another stream).
    double encodedSeconds() const;
    // The encoder's priming: its first packet starts this long before the first sample.
    double primingSeconds() const { return codec_ ? double(codec_->initial_padding) / sampleRate_ : 0.0; }

private:
    bool encodeAvailable(bool flush, QString* error);
    bool writePackets(QString* error);

    AVFormatContext* output_ = nullptr;
    AVStream* stream_ = nullptr;
    Libav::CodecContext codec_;
    Libav::Fifo fifo_;
    Libav::Frame frame_;
    Libav::Packet packet_;
    TrackPacketWriter track_;
    int sampleRate_ = 48000;
    int channels_ = 2;
    bool started_ = false;
    qint64 firstSample_ = 0;
    qint64 queuedEnd_ = 0; // sample index (on the time line) after the last queued sample
    qint64 nextFramePts_ = 0; // sample index of the next frame handed to the encoder
    std::vector<std::vector<float>> planes_;
};
