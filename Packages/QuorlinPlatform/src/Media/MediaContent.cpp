#include "Media/MediaContent.h"

#include "Media/LibavSupport.h"

#include <vector>

namespace {

// A decoder for every picture and sound stream of the file, by stream index.
struct StreamDecoders {
    std::vector<Libav::CodecContext> byStream;
    std::vector<AVMediaType> types;
};

StreamDecoders openDecoders(AVFormatContext* input)
{
    StreamDecoders decoders;
    decoders.byStream.resize(input->nb_streams);
    decoders.types.resize(input->nb_streams, AVMEDIA_TYPE_UNKNOWN);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* stream = input->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) {
            stream->discard = AVDISCARD_ALL;
            continue;
        }
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec)
            continue;
        Libav::CodecContext context(avcodec_alloc_context3(codec));
        if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0
            || avcodec_open2(context.get(), codec, nullptr) < 0)
            continue;
        decoders.types[i] = type;
        decoders.byStream[i] = std::move(context);
    }
    return decoders;
}

} // namespace

MediaContent::Found MediaContent::look(const QString& path)
{
    Found found;
    QString error;
    Libav::Input input = Libav::openLocalInput(path, "mov,mp4,m4a,3gp,3g2,mj2", &error);
    if (!input)
        return found;
    found.readable = true;
    StreamDecoders decoders = openDecoders(input.get());
    Libav::Packet packet(av_packet_alloc());
    Libav::Frame frame(av_frame_alloc());
    const auto decoded = [&](int index) {
        AVCodecContext* decoder = decoders.byStream[size_t(index)].get();
        if (avcodec_send_packet(decoder, packet.get()) < 0)
            return false;
        const int received = avcodec_receive_frame(decoder, frame.get());
        av_frame_unref(frame.get());
        return received >= 0;
    };
    for (int read = 0; read < maximumPacketsRead && !(found.picture && found.sound); ++read) {
        if (av_read_frame(input.get(), packet.get()) < 0)
            break;
        const int index = packet->stream_index;
        if (index >= 0 && size_t(index) < decoders.byStream.size() && decoders.byStream[size_t(index)]) {
            const bool picture = decoders.types[size_t(index)] == AVMEDIA_TYPE_VIDEO;
            bool& wanted = picture ? found.picture : found.sound;
            if (!wanted && decoded(index))
                wanted = true;
        }
        av_packet_unref(packet.get());
    }
    // A decoder that holds frames back gives them once drained.
    for (size_t i = 0; i < decoders.byStream.size(); ++i) {
        AVCodecContext* decoder = decoders.byStream[i].get();
        if (!decoder)
            continue;
        bool& wanted = decoders.types[i] == AVMEDIA_TYPE_VIDEO ? found.picture : found.sound;
        if (wanted || avcodec_send_packet(decoder, nullptr) < 0)
            continue;
        if (avcodec_receive_frame(decoder, frame.get()) >= 0)
            wanted = true;
        av_frame_unref(frame.get());
    }
    return found;
}
