#pragma once

#include "Media/LibavSupport.h"

#include <algorithm>
#include <vector>

// Hands one track's packets to the interleaving muxer one packet behind, so that each packet
// lasts exactly until the next one of its track begins. The MP4 muxer ends a fragment's track at
// its last packet's time plus duration when no later packet of that track is queued yet (a track
// whose encoder holds pictures back, a still screen, a pause), and starts the next fragment there:
// a duration that overshoots the next packet (pictures closer together than a frame) or falls
// short of it (a gap) moves the later pictures or sound, and an overshoot can leave a sample of
// negative length, on which libavformat aborts the process. Decoding times are made to rise
// strictly, which the muxer requires of every track. Used from one thread at a time.
class TrackPacketWriter {
public:
    void open(AVFormatContext* output, AVStream* stream)
    {
        output_ = output;
        stream_ = stream;
    }

    // This track's packets wait until `leader` has put its first packet into the muxer. The
    // muxer shifts the whole file by the first packet it writes so that it starts at zero; when
    // that packet is not the earliest of all (the sound ready seconds before the encoder gives
    // out its first picture, starting after that picture), the other track's start falls before
    // zero and its first samples are misplaced, or of negative length. With both tracks' first
    // packets queued, the muxer takes the earlier one first.
    void follow(const TrackPacketWriter* leader) { leader_ = leader; }
    bool hasWritten() const { return written_ > 0; }

    // Puts the packets that waited for the leader into the muxer once it has written (or, with
    // `always`, at once).
    int release(bool always)
    {
        if (waiting_.empty() || (!always && leader_ && !leader_->hasWritten()))
            return 0;
        for (Libav::Packet& packet : waiting_) {
            if (int written = put(packet.get()); written < 0) {
                waiting_.clear();
                return written;
            }
        }
        waiting_.clear();
        return 0;
    }

    // `packet` is in the stream's time base; its contents are taken over. Returns a libav error.
    int write(AVPacket* packet)
    {
        if (!held_) {
            held_.reset(av_packet_alloc());
            if (!held_) {
                av_packet_unref(packet);
                return AVERROR(ENOMEM);
            }
        }
        packet->stream_index = stream_->index;
        if (packet->dts == AV_NOPTS_VALUE)
            packet->dts = packet->pts;
        if (packet->dts == AV_NOPTS_VALUE) {
            // Nothing to place it by: it follows the previous packet.
            packet->dts = holding_ ? held_->dts + 1 : 0;
        }
        if (holding_) {
            if (packet->dts <= held_->dts) {
                packet->dts = held_->dts + 1;
                if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts)
                    packet->pts = packet->dts;
            }
            held_->duration = packet->dts - held_->dts;
            holding_ = false;
            if (int written = pass(held_.get()); written < 0) {
                av_packet_unref(packet);
                return written;
            }
        }
        if (packet->pts == AV_NOPTS_VALUE || packet->pts < packet->dts)
            packet->pts = packet->dts;
        av_packet_move_ref(held_.get(), packet);
        holding_ = true;
        return 0;
    }

    // Writes the held packet, lasting `lastDuration` (stream time base) unless it has a length of
    // its own.
    int finish(int64_t lastDuration)
    {
        if (int released = release(true); released < 0 || !holding_)
            return released;
        holding_ = false;
        if (held_->duration <= 0)
            held_->duration = std::max<int64_t>(1, lastDuration);
        return put(held_.get());
    }

private:
    // At most a minute of sound (or pictures) waits for the leader; then it goes in regardless.
    static constexpr size_t mostWaiting = 3000;

    int pass(AVPacket* packet)
    {
        if (int released = release(false); released < 0)
            return released;
        if (leader_ && !leader_->hasWritten() && waiting_.size() < mostWaiting) {
            Libav::Packet waiting(av_packet_alloc());
            if (!waiting)
                return AVERROR(ENOMEM);
            av_packet_move_ref(waiting.get(), packet);
            waiting_.push_back(std::move(waiting));
            return 0;
        }
        if (int released = release(true); released < 0)
            return released;
        return put(packet);
    }

    int put(AVPacket* packet)
    {
        const int written = av_interleaved_write_frame(output_, packet);
        if (written >= 0)
            ++written_;
        return written;
    }

    const TrackPacketWriter* leader_ = nullptr;
    std::vector<Libav::Packet> waiting_;
    qint64 written_ = 0;

    AVFormatContext* output_ = nullptr;
    AVStream* stream_ = nullptr;
    Libav::Packet held_;
    bool holding_ = false;
};
