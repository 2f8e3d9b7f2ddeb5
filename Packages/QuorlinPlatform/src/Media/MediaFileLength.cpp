#include "Media/MediaFileLength.h"

#include "Media/LibavSupport.h"

#include <algorithm>
#include <limits>
#include <vector>

std::optional<double> MediaFileLength::read(const QString& path)
{
    QString error;
    Libav::Input input = Libav::openLocalInput(path, Libav::movieFormats, &error);
    if (!input)
        return std::nullopt;
    const unsigned count = input->nb_streams;
    std::vector<bool> timed(count, false);
    for (unsigned i = 0; i < count; ++i) {
        const AVMediaType type = input->streams[i]->codecpar->codec_type;
        timed[i] = type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO;
        // Only the packets' times are wanted: nothing else is read out of them.
        if (!timed[i])
            input->streams[i]->discard = AVDISCARD_ALL;
    }
    Libav::Packet packet(av_packet_alloc());
    if (!packet)
        return std::nullopt;
    double earliest = std::numeric_limits<double>::infinity();
    double latest = -std::numeric_limits<double>::infinity();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        if (index >= 0 && unsigned(index) < count && timed[size_t(index)]) {
            const AVStream* stream = input->streams[index];
            const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (stamp != AV_NOPTS_VALUE) {
                const double base = av_q2d(stream->time_base);
                const double start = double(stamp) * base;
                const double end = double(stamp + std::max<int64_t>(packet->duration, 0)) * base;
                earliest = std::min(earliest, start);
                latest = std::max(latest, end);
            }
        }
        av_packet_unref(packet.get());
    }
    if (!(latest > earliest))
        return std::nullopt;
    // Recordings start at 0; an edit list that starts later counts from its own start.
    return latest - std::max(0.0, std::min(earliest, latest));
}
