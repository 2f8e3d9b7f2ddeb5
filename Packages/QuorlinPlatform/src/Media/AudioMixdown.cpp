#include "Media/AudioMixdown.h"

#include "Media/AacTrackEncoder.h"
#include "Media/LibavSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace {

constexpr int mixRate = 48000;
constexpr int mixChannels = 2;
constexpr int mixBitRate = 128000;

// The recordings and side files the mix reads: movie containers only.
constexpr const char* mixInputFormats = "mov,mp4,m4a,3gp,3g2,mj2";

// One sound of the mix: an audio stream of a file, read in order with a reader of its own,
// decoded, made interleaved stereo at 48 kHz and placed by its time stamps from the file's time
// zero. The mix asks for one stretch of the time line after the other and each source decodes
// only as far as that stretch needs, so the mix takes a few frames of memory and no disk,
// however long the recording.
class MixSource {
public:
    bool open(const QString& path, int streamIndex, QString* error)
    {
        input_ = Libav::openLocalInput(path, mixInputFormats, error);
        if (!input_)
            return false;
        if (streamIndex < 0)
            streamIndex = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (streamIndex < 0 || unsigned(streamIndex) >= input_->nb_streams) {
            *error = QStringLiteral("no audio track");
            return false;
        }
        streamIndex_ = streamIndex;
        for (unsigned i = 0; i < input_->nb_streams; ++i) {
            if (int(i) != streamIndex_)
                input_->streams[i]->discard = AVDISCARD_ALL;
        }
        stream_ = input_->streams[streamIndex_];
        const AVCodec* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
        if (!codec) {
            // An audio format without decoder is left out: it adds silence.
            ended_ = true;
            return true;
        }
        decoder_.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(decoder_.get(), stream_->codecpar);
        decoder_->pkt_timebase = stream_->time_base;
        if (int result = avcodec_open2(decoder_.get(), codec, nullptr); result < 0) {
            *error = Libav::describe("audio decoder", result);
            return false;
        }
        startTime_ = input_->start_time == AV_NOPTS_VALUE ? 0 : input_->start_time;
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        return true;
    }

    // Adds the source's samples of [from, from + count) on the mix's time line into `sum`
    // (interleaved stereo); what lies before `from` was mixed already and is let go.
    bool addInto(float* sum, qint64 from, qint64 count, QString* error)
    {
        const qint64 end = from + count;
        while (!ended_ && decodedUntil_ < end) {
            if (!decodeMore(error))
                return false;
        }
        for (const Block& block : pending_) {
            const qint64 blockEnd = block.position + qint64(block.samples.size() / mixChannels);
            const qint64 first = std::max(block.position, from);
            const qint64 last = std::min(blockEnd, end);
            for (qint64 at = first; at < last; ++at) {
                const size_t source = size_t(at - block.position) * mixChannels;
                const size_t target = size_t(at - from) * mixChannels;
                sum[target] += block.samples[source];
                sum[target + 1] += block.samples[source + 1];
            }
        }
        while (!pending_.empty()
            && pending_.front().position + qint64(pending_.front().samples.size() / mixChannels) <= end)
            pending_.pop_front();
        return true;
    }

private:
    struct Block {
        qint64 position = 0;
        std::vector<float> samples;
    };

    // Reads and decodes the next packet of the stream (or drains the decoder at the file's end).
    bool decodeMore(QString* error)
    {
        const int read = av_read_frame(input_.get(), packet_.get());
        if (read < 0) {
            // The end of the file, or where a file cut off by a full disk stops being readable:
            // what came before it is mixed.
            avcodec_send_packet(decoder_.get(), nullptr);
            ended_ = true;
            return drain(error);
        }
        bool sound = true;
        if (packet_->stream_index == streamIndex_ && avcodec_send_packet(decoder_.get(), packet_.get()) >= 0)
            sound = drain(error);
        av_packet_unref(packet_.get());
        return sound;
    }

    bool drain(QString* error)
    {
        for (;;) {
            const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0) {
                *error = Libav::describe("audio decode", received);
                return false;
            }
            const bool converted = convertFrame(error);
            av_frame_unref(frame_.get());
            if (!converted)
                return false;
        }
    }

    bool convertFrame(QString* error)
    {
        if (!swr_) {
            SwrContext* raw = nullptr;
            AVChannelLayout stereo;
            av_channel_layout_default(&stereo, mixChannels);
            if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, mixRate, &frame_->ch_layout,
                    AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr)
                    < 0
                || swr_init(raw) < 0) {
                swr_free(&raw);
                *error = QStringLiteral("audio resampler");
                return false;
            }
            swr_.reset(raw);
        }
        qint64 position = cursor_;
        if (frame_->best_effort_timestamp != AV_NOPTS_VALUE) {
            const qint64 micros
                = av_rescale_q(frame_->best_effort_timestamp, stream_->time_base, AVRational { 1, 1000000 });
            position = av_rescale(micros - startTime_, mixRate, 1000000);
        }
        if (position < 0 && cursor_ < 0)
            position = 0;
        const int capacity = swr_get_out_samples(swr_.get(), frame_->nb_samples);
        Block block;
        block.position = position;
        block.samples.resize(size_t(std::max(capacity, 0)) * mixChannels);
        uint8_t* out[] = { reinterpret_cast<uint8_t*>(block.samples.data()) };
        const int produced = swr_convert(
            swr_.get(), out, capacity, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
        if (produced <= 0)
            return true;
        block.samples.resize(size_t(produced) * mixChannels);
        cursor_ = position + produced;
        decodedUntil_ = std::max(decodedUntil_, cursor_);
        pending_.push_back(std::move(block));
        return true;
    }

    Libav::Input input_;
    int streamIndex_ = -1;
    AVStream* stream_ = nullptr;
    Libav::CodecContext decoder_;
    Libav::Swr swr_;
    Libav::Packet packet_;
    Libav::Frame frame_;
    qint64 startTime_ = 0;
    qint64 cursor_ = -1; // the next sample position when a frame has no time stamp
    qint64 decodedUntil_ = 0; // the furthest sample position decoded so far
    bool ended_ = false;
    std::deque<Block> pending_;
};

// What the mixed file takes on the disk at most, beside the recording while it is written: the
// recording's pictures again (its size bounds them and its own sound), the new sound track, and
// the index of an unfragmented file (a few bytes a packet).
qint64 roomNeededForMix(qint64 recordingBytes, double seconds)
{
    const qint64 soundBytes = qint64(std::ceil(seconds * mixBitRate / 8.0 * 1.1));
    return recordingBytes + soundBytes + recordingBytes / 32 + 256 * 1024;
}

// Writes the copied video streams and the sum of `sources` (`total` samples, clipped) into
// `outputPath`. `failure`: what a failed write of the file means to the user.
// `cancelled`: set when the mix was called off (mixOptions.cancel), which fails the write.
bool writeMixed(AVFormatContext* input, const std::vector<int>& videoStreams, std::vector<MixSource>& sources,
    qint64 total, const QString& outputPath, const AudioMixdown::Options& mixOptions, bool* cancelled, QString* error,
    MediaWriteFailure* failure)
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
    // A write that fails says why (the disk is full) through the file's error.
    const auto failed = [&](const QString& reason, int code) {
        *error = reason;
        const MediaWriteFailure file = Libav::fileFailureOf(output.get());
        *failure = file != MediaWriteFailure::none ? file : Libav::writeFailureOf(code);
        return false;
    };
    if (int result = avio_open(&output->pb, path.constData(), AVIO_FLAG_WRITE); result < 0)
        return failed(Libav::describe("open file", result), result);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    int result = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (result < 0)
        return failed(Libav::describe("MP4 header", result), result);

    qint64 audioDone = 0;
    constexpr qint64 chunk = 4800;
    std::vector<float> samples(size_t(chunk) * mixChannels);
    // Mixes and encodes the sound up to `untilSeconds` (so audio and video stay interleaved on
    // disk), a chunk at a time.
    auto feedAudio = [&](double untilSeconds) -> bool {
        const qint64 until = std::min(total, qint64(std::ceil(untilSeconds * mixRate)));
        while (audioDone < until) {
            const qint64 count = std::min(chunk, until - audioDone);
            std::fill(samples.begin(), samples.end(), 0.0f);
            for (MixSource& source : sources) {
                if (!source.addInto(samples.data(), audioDone, count, error))
                    return false;
            }
            for (qint64 i = 0; i < count * mixChannels; ++i)
                samples[size_t(i)] = std::clamp(samples[size_t(i)], -1.0f, 1.0f);
            if (!audio.append(samples.data(), count, double(audioDone) / mixRate, error))
                return failed(*error, 0);
            audioDone += count;
        }
        return true;
    };

    const qint64 startTime = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
    const double totalSeconds = double(total) / mixRate;
    double toldSeconds = -1.0;
    Libav::Packet packet(av_packet_alloc());
    while (av_read_frame(input, packet.get()) >= 0) {
        if (mixOptions.cancel && mixOptions.cancel->load()) {
            av_packet_unref(packet.get());
            *cancelled = true;
            *error = QStringLiteral("the mix was called off");
            return false;
        }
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
            // Told about once a second of the recording's time.
            if (mixOptions.progress && totalSeconds > 0 && seconds >= toldSeconds + 1.0) {
                toldSeconds = seconds;
                mixOptions.progress(std::clamp(seconds / totalSeconds, 0.0, 1.0));
            }
        }
        av_packet_rescale_ts(packet.get(), source->time_base, output->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        if (int written = av_interleaved_write_frame(output.get(), packet.get()); written < 0)
            return failed(Libav::describe("write video", written), written);
    }
    if (!feedAudio(double(total) / mixRate))
        return false;
    if (!audio.finish(error))
        return failed(*error, 0);
    if (int trailer = av_write_trailer(output.get()); trailer < 0)
        return failed(Libav::describe("MP4 trailer", trailer), trailer);
    // The index goes in when the file is closed: a disk that fills then fails the file too.
    if (int closed = avio_closep(&output->pb); closed < 0)
        return failed(Libav::describe("MP4 close", closed), closed);
    return true;
}

} // namespace

AudioMixdown::Result AudioMixdown::mixAudioTracksInPlace(
    const QString& videoPath, const std::optional<QString>& externalAudioPath)
{
    return mixAudioTracksInPlace(videoPath, externalAudioPath, Options {});
}

AudioMixdown::Result AudioMixdown::mixAudioTracksInPlace(
    const QString& videoPath, const std::optional<QString>& externalAudioPath, const Options& options)
{
    Result outcome;
    const auto failed = [&](const QString& error, MediaWriteFailure failure = MediaWriteFailure::other) {
        outcome.outcome = Outcome::failed;
        outcome.error = error.isEmpty() ? QStringLiteral("audio mix failed") : error;
        outcome.failure = failure;
        return outcome;
    };
    QString error;
    av_log_set_level(AV_LOG_ERROR);
    Libav::Input video = Libav::openLocalInput(videoPath, mixInputFormats, &error);
    if (!video)
        return failed(error);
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

    // Every sound with a reader of its own: the recording's tracks, then the external file's
    // first (an external file that cannot be read adds nothing).
    std::vector<MixSource> sources(audioStreams.size());
    for (size_t i = 0; i < audioStreams.size(); ++i) {
        if (!sources[i].open(videoPath, audioStreams[i], &error))
            return failed(error);
    }
    if (externalAudioPath) {
        MixSource external;
        QString ignored;
        if (external.open(*externalAudioPath, -1, &ignored))
            sources.push_back(std::move(external));
    }
    if (externalAudioPath ? sources.empty() : sources.size() < 2)
        return outcome;

    // The mixed file is written whole beside the recording before it takes its place: without
    // the room for it, nothing is begun.
    const QFileInfo info(videoPath);
    outcome.bytesNeeded = roomNeededForMix(info.size(), duration);
    const QStorageInfo disk(info.absolutePath());
    outcome.bytesAvailable = disk.isValid() ? disk.bytesAvailable() : -1;
    if (outcome.bytesAvailable >= 0 && outcome.bytesAvailable < outcome.bytesNeeded) {
        outcome.outcome = Outcome::noRoom;
        outcome.failure = MediaWriteFailure::diskFull;
        outcome.error = QStringLiteral("no room for the mix: %1 bytes needed, %2 free")
                            .arg(outcome.bytesNeeded)
                            .arg(outcome.bytesAvailable);
        return outcome;
    }

    const QString stem = info.completeBaseName();
    const QDir folder = info.absoluteDir();
    const auto hiddenName = [&](const char* kind) {
        return folder.filePath(QStringLiteral(".%1-%2-%3.mp4")
                                   .arg(stem, QLatin1String(kind),
                                       QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    };
    const QString mixedPath = hiddenName(mixedKind);
    const QString backupPath = hiddenName(unmixedKind);
    QFile::remove(mixedPath);

    MediaWriteFailure failure = MediaWriteFailure::other;
    bool cancelled = false;
    if (!writeMixed(video.get(), videoStreams, sources, qint64(std::ceil(duration * mixRate)), mixedPath, options,
            &cancelled, &error, &failure)) {
        QFile::remove(mixedPath);
        if (cancelled) {
            outcome.outcome = Outcome::cancelled;
            outcome.error = error;
            return outcome;
        }
        return failed(error, failure);
    }
    video.reset();
    sources.clear();
    if (options.cancel && options.cancel->load()) {
        QFile::remove(mixedPath);
        outcome.outcome = Outcome::cancelled;
        outcome.error = QStringLiteral("the mix was called off");
        return outcome;
    }

    if (!QFile::rename(videoPath, backupPath)) {
        QFile::remove(mixedPath);
        return failed(QStringLiteral("cannot move the recording aside"));
    }
    if (!QFile::rename(mixedPath, videoPath)) {
        QFile::remove(mixedPath);
        failed(QStringLiteral("cannot move the mix into place"));
        if (!QFile::rename(backupPath, videoPath)) {
            // Both moves failed: the recording stays aside, under a name the user can see.
            const QString visible = folder.filePath(stem + QStringLiteral(" (unmixed).mp4"));
            outcome.keptBackup = QFile::rename(backupPath, visible) ? visible : backupPath;
        }
        return outcome;
    }
    if (options.removeExternalWhenReplaced && externalAudioPath)
        QFile::remove(*externalAudioPath);
    QFile::remove(backupPath);
    outcome.outcome = Outcome::replaced;
    if (options.progress)
        options.progress(1.0);
    return outcome;
}
