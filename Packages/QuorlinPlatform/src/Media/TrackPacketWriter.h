#pragma once

#include "Media/LibavSupport.h"

#include <algorithm>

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
            if (int written = av_interleaved_write_frame(output_, held_.get()); written < 0) {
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
        if (!holding_)
            return 0;
        holding_ = false;
        if (held_->duration <= 0)
            held_->duration = std::max<int64_t>(1, lastDuration);
        return av_interleaved_write_frame(output_, held_.get());
    }

private:
    AVFormatContext* output_ = nullptr;
    AVStream* stream_ = nullptr;
    Libav::Packet held_;
    bool holding_ = false;
};
