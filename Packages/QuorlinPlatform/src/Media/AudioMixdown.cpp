#include "Media/AudioMixdown.h"

#include "Media/AacTrackEncoder.h"
#include "Media/LibavSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int mixRate = 48000;
constexpr int mixChannels = 2;
constexpr int mixBitRate = 128000;

// The running sum of every source: interleaved stereo floats in a hidden scratch file beside
// the recording, mapped into memory, so an hour's mix (1.4 GB) is paged by the system instead of
// held in the heap. The file goes with the buffer.
class MixBuffer {
public:
    MixBuffer(const QString& path, qint64 frames)
        : file_(path)
    {
        const qint64 bytes = frames * mixChannels * qint64(sizeof(float));
        if (frames <= 0 || !file_.open(QIODevice::ReadWrite | QIODevice::Truncate) || !file_.resize(bytes))
            return;
        uchar* mapped = file_.map(0, bytes);
        if (!mapped)
            return;
        // A new file reads as zeros: the silence every source is added to.
        data_ = reinterpret_cast<float*>(mapped);
        frames_ = frames;
    }
    ~MixBuffer()
    {
        if (data_)
            file_.unmap(reinterpret_cast<uchar*>(data_));
        file_.close();
        file_.remove();
    }
    MixBuffer(const MixBuffer&) = delete;
    MixBuffer& operator=(const MixBuffer&) = delete;

    bool isValid() const { return data_ != nullptr; }
    float* data() const { return data_; }
    qint64 frames() const { return frames_; }

private:
    QFile file_;
    float* data_ = nullptr;
    qint64 frames_ = 0;
};

Libav::Input openInput(const QString& path, QString* error)
{
    AVFormatContext* raw = nullptr;
    const QByteArray bytes = path.toUtf8();
    if (int result = avformat_open_input(&raw, bytes.constData(), nullptr, nullptr); result < 0) {
        *error = Libav::describe("open", result);
        return {};
    }
    Libav::Input input(raw);
    if (int result = avformat_find_stream_info(input.get(), nullptr); result < 0) {
        *error = Libav::describe("stream info", result);
        return {};
    }
    return input;
}

// Decodes one audio stream and adds it into `mix` (interleaved stereo at 48 kHz, from the
// file's time zero), placing each frame by its time stamp; what lies past the mix's end is cut.
bool addStream(AVFormatContext* input, int streamIndex, MixBuffer& mix, QString* error)
{
    AVStream* stream = input->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return true; // an audio format without decoder is left out
    Libav::CodecContext decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    decoder->pkt_timebase = stream->time_base;
    if (int result = avcodec_open2(decoder.get(), codec, nullptr); result < 0) {
        *error = Libav::describe("audio decoder", result);
        return false;
    }
    const qint64 startTime = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
    Libav::Swr swr;
    Libav::Packet packet(av_packet_alloc());
    Libav::Frame frame(av_frame_alloc());
    std::vector<float> converted;
    const qint64 total = mix.frames();
    float* const sum = mix.data();
    qint64 cursor = -1; // the next sample position when a frame has no time stamp

    auto drain = [&]() -> bool {
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0) {
                *error = Libav::describe("audio decode", received);
                return false;
            }
            if (!swr) {
                SwrContext* raw = nullptr;
                AVChannelLayout stereo;
                av_channel_layout_default(&stereo, mixChannels);
                if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, mixRate, &frame->ch_layout,
                        AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr)
                        < 0
                    || swr_init(raw) < 0) {
                    swr_free(&raw);
                    *error = QStringLiteral("audio resampler");
                    return false;
                }
                swr.reset(raw);
            }
            qint64 position = cursor;
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                const qint64 micros
                    = av_rescale_q(frame->best_effort_timestamp, stream->time_base, AVRational { 1, 1000000 });
                position = av_rescale(micros - startTime, mixRate, 1000000);
            }
            if (position < 0 && cursor < 0)
                position = 0;
            const int capacity = swr_get_out_samples(swr.get(), frame->nb_samples);
            converted.resize(size_t(std::max(capacity, 0)) * mixChannels);
            uint8_t* out[] = { reinterpret_cast<uint8_t*>(converted.data()) };
            const int produced = swr_convert(
                swr.get(), out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            for (int i = 0; i < produced; ++i) {
                const qint64 at = position + i;
                if (at < 0 || at >= total)
                    continue;
                sum[size_t(at) * 2] += converted[size_t(i) * 2];
                sum[size_t(at) * 2 + 1] += converted[size_t(i) * 2 + 1];
            }
            cursor = position + std::max(produced, 0);
            av_frame_unref(frame.get());
        }
    };

    while (av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            if (avcodec_send_packet(decoder.get(), packet.get()) >= 0 && !drain()) {
                av_packet_unref(packet.get());
                return false;
            }
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    return drain();
}

bool rewind(AVFormatContext* input)
{
    return avformat_seek_file(
               input, -1, INT64_MIN, input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time, INT64_MAX, 0)
        >= 0
        || av_seek_frame(input, -1, 0, AVSEEK_FLAG_BACKWARD) >= 0;
}

// Writes the copied video streams and the encoded mix into `outputPath`.
bool writeMixed(AVFormatContext* input, const std::vector<int>& videoStreams, const MixBuffer& mix,
    const QString& outputPath, QString* error)
{
    const QByteArray path = outputPath.toUtf8();
    AVFormatContext* raw = nullptr;
    if (int result = avformat_alloc_output_context2(&raw, nullptr, "mp4", path.constData()); result < 0 || !raw) {
        *error = Libav::describe("MP4 muxer", result);
        return false;
    }
    Libav::Output output(raw);
    std::vector<int> map(input->nb_streams, -1);
    for (int index : videoStreams) {
        AVStream* source = input->streams[index];
        AVStream* copy = avformat_new_stream(output.get(), nullptr);
        avcodec_parameters_copy(copy->codecpar, source->codecpar);
        copy->codecpar->codec_tag = 0;
        copy->time_base = source->time_base;
        // The rotation (display matrix) and other stream-level side data stay with the video.
        for (int i = 0; i < source->nb_side_data; ++i) {
            const AVPacketSideData& side = source->side_data[i];
            if (uint8_t* data = av_stream_new_side_data(copy, side.type, side.size))
                memcpy(data, side.data, side.size);
        }
        map[index] = copy->index;
    }
    AacTrackEncoder audio;
    if (!audio.open(output.get(), mixRate, mixChannels, mixBitRate, error))
        return false;
    if (int result = avio_open(&output->pb, path.constData(), AVIO_FLAG_WRITE); result < 0) {
        *error = Libav::describe("open file", result);
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    int result = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (result < 0) {
        *error = Libav::describe("MP4 header", result);
        return false;
    }

    const qint64 total = mix.frames();
    qint64 audioDone = 0;
    constexpr qint64 chunk = 4800;
    // Encodes the mix up to `untilSeconds` (so audio and video stay interleaved on disk).
    auto feedAudio = [&](double untilSeconds) -> bool {
        const qint64 until = std::min(total, qint64(std::ceil(untilSeconds * mixRate)));
        while (audioDone < until) {
            const qint64 count = std::min(chunk, until - audioDone);
            // Clipped here, a chunk at a time, so the whole mix is never walked twice.
            float* samples = mix.data() + audioDone * mixChannels;
            for (qint64 i = 0; i < count * mixChannels; ++i)
                samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
            if (!audio.append(samples, count, double(audioDone) / mixRate, error))
                return false;
            audioDone += count;
        }
        return true;
    };

    const qint64 startTime = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
    Libav::Packet packet(av_packet_alloc());
    while (av_read_frame(input, packet.get()) >= 0) {
        const int target = packet->stream_index < int(map.size()) ? map[packet->stream_index] : -1;
        if (target < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        AVStream* source = input->streams[packet->stream_index];
        if (packet->dts != AV_NOPTS_VALUE) {
            const double seconds
                = double(av_rescale_q(packet->dts, source->time_base, AVRational { 1, 1000000 }) - startTime) / 1e6;
            if (!feedAudio(seconds + 0.5)) {
                av_packet_unref(packet.get());
                return false;
            }
        }
        av_packet_rescale_ts(packet.get(), source->time_base, output->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        if (int written = av_interleaved_write_frame(output.get(), packet.get()); written < 0) {
            *error = Libav::describe("write video", written);
            return false;
        }
    }
    if (!feedAudio(double(total) / mixRate) || !audio.finish(error))
        return false;
    if (int trailer = av_write_trailer(output.get()); trailer < 0) {
        *error = Libav::describe("MP4 trailer", trailer);
        return false;
    }
    return true;
}

} // namespace

AudioMixdown::Result AudioMixdown::mixAudioTracksInPlace(
    const QString& videoPath, const std::optional<QString>& externalAudioPath)
{
    Result outcome;
    QString error;
    av_log_set_level(AV_LOG_ERROR);
    Libav::Input video = openInput(videoPath, &error);
    if (!video) {
        outcome.outcome = Outcome::failed;
        outcome.error = error;
        return outcome;
    }
    std::vector<int> videoStreams;
    std::vector<int> audioStreams;
    for (unsigned i = 0; i < video->nb_streams; ++i) {
        const AVMediaType type = video->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO)
            videoStreams.push_back(int(i));
        else if (type == AVMEDIA_TYPE_AUDIO)
            audioStreams.push_back(int(i));
    }
    if (videoStreams.empty() || video->duration == AV_NOPTS_VALUE || video->duration <= 0)
        return outcome;
    const double duration = double(video->duration) / AV_TIME_BASE;

    Libav::Input external;
    int externalStream = -1;
    if (externalAudioPath) {
        QString ignored;
        external = openInput(*externalAudioPath, &ignored);
        if (external)
            externalStream = av_find_best_stream(external.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }
    const size_t sources = audioStreams.size() + (externalStream >= 0 ? 1 : 0);
    if (externalAudioPath ? sources < 1 : sources < 2)
        return outcome;

    const QFileInfo info(videoPath);
    const QString stem = info.completeBaseName();
    const QDir folder = info.absoluteDir();
    const auto hiddenName = [&](const char* kind, const char* extension) {
        return folder.filePath(
            QStringLiteral(".%1-%2-%3.%4")
                .arg(stem, QLatin1String(kind), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                    QLatin1String(extension)));
    };
    MixBuffer mix(hiddenName("mixing", "f32"), qint64(std::ceil(duration * mixRate)));
    if (!mix.isValid()) {
        outcome.outcome = Outcome::failed;
        outcome.error = QStringLiteral("no room for the audio mix beside the recording");
        return outcome;
    }
    for (int index : audioStreams) {
        if (!rewind(video.get()) || !addStream(video.get(), index, mix, &error)) {
            outcome.outcome = Outcome::failed;
            outcome.error = error.isEmpty() ? QStringLiteral("audio mix failed") : error;
            return outcome;
        }
    }
    if (externalStream >= 0 && !addStream(external.get(), externalStream, mix, &error)) {
        outcome.outcome = Outcome::failed;
        outcome.error = error;
        return outcome;
    }
    const QString mixedPath = hiddenName("mixed", "mp4");
    const QString backupPath = hiddenName("unmixed", "mp4");
    QFile::remove(mixedPath);

    if (!rewind(video.get()) || !writeMixed(video.get(), videoStreams, mix, mixedPath, &error)) {
        QFile::remove(mixedPath);
        outcome.outcome = Outcome::failed;
        outcome.error = error.isEmpty() ? QStringLiteral("audio mix failed") : error;
        return outcome;
    }
    video.reset();
    external.reset();

    if (!QFile::rename(videoPath, backupPath)) {
        QFile::remove(mixedPath);
        outcome.outcome = Outcome::failed;
        outcome.error = QStringLiteral("cannot move the recording aside");
        return outcome;
    }
    if (!QFile::rename(mixedPath, videoPath)) {
        QFile::remove(mixedPath);
        outcome.outcome = Outcome::failed;
        outcome.error = QStringLiteral("cannot move the mix into place");
        if (!QFile::rename(backupPath, videoPath)) {
            // Both moves failed: the recording stays aside, under a name the user can see.
            const QString visible = folder.filePath(stem + QStringLiteral(" (unmixed).mp4"));
            outcome.keptBackup = QFile::rename(backupPath, visible) ? visible : backupPath;
        }
        return outcome;
    }
    QFile::remove(backupPath);
    outcome.outcome = Outcome::replaced;
    return outcome;
}
