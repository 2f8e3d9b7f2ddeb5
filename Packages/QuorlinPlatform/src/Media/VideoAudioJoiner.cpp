#include "Media/VideoAudioJoiner.h"

#include "Media/AacTrackEncoder.h"
#include "Media/AudioFileReader.h"
#include "Media/LibavSupport.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The sound laid out on the film's time line: silence up to the start, then the file's samples
// (at most two channels), nothing past the film's end.
class PlacedAudio {
public:
    PlacedAudio(std::unique_ptr<AudioFileReader> reader, double startSeconds, double filmSeconds,
        const std::atomic<bool>* cancelled)
        : cancelled_(cancelled)
        , reader_(std::move(reader))
        , rate_(reader_->info().sampleRate)
        , sourceChannels_(reader_->info().channels)
        , trackChannels_(std::clamp(sourceChannels_, 1, 2))
        , start_(std::llround(std::max(0.0, startSeconds) * rate_))
        , end_(std::llround(filmSeconds * rate_))
    {
    }

    int rate() const { return rate_; }
    int channels() const { return trackChannels_; }
    bool placedAny() const { return placedAny_; }

    // Feeds the encoder up to `untilSeconds` of the film (so the two tracks interleave on disk).
    bool feed(AacTrackEncoder& encoder, double untilSeconds, QString* error)
    {
        const qint64 until = std::min(end_, qint64(std::ceil(untilSeconds * rate_)));
        while (written_ < until) {
            if (cancelled_ && cancelled_->load())
                return true; // the caller sees the flag and stops
            if (written_ < start_) {
                // Silence before the sound starts, in chunks.
                const qint64 count = std::min<qint64>(std::min(start_, until) - written_, 4800);
                silence_.assign(size_t(count) * size_t(channels_), 0.0f);
                if (!encoder.append(silence_.data(), count, double(written_) / rate_, error))
                    return false;
                written_ += count;
                continue;
            }
            if (pending_.empty() && !readMore())
                return true; // the sound ended before the film
            const qint64 available = qint64(pending_.size() / size_t(channels_)) - pendingOffset_;
            const qint64 count = std::min(available, until - written_);
            const float* first = pending_.data() + size_t(pendingOffset_) * size_t(channels_);
            if (!encoder.append(first, count, double(written_) / rate_, error))
                return false;
            placedAny_ = true;
            written_ += count;
            pendingOffset_ += count;
            if (pendingOffset_ * channels_ >= qint64(pending_.size())) {
                pending_.clear();
                pendingOffset_ = 0;
            }
        }
        return true;
    }

    bool failed() const { return failed_; }

private:
    // The next run of the file, placed on the time line; false at the end of the file.
    bool readMore()
    {
        while (!ended_) {
            qint64 firstFrame = 0;
            const qsizetype frames = reader_->read(decoded_, &firstFrame);
            if (frames < 0) {
                failed_ = true;
                ended_ = true;
                return false;
            }
            if (frames == 0) {
                ended_ = true;
                return false;
            }
            // The run's place on the film: whatever the decoder says, the sound plays on from
            // where it is, so a hole or an overlap in the file's stamps never shifts the film.
            pending_.resize(size_t(frames) * size_t(channels_));
            for (qsizetype i = 0; i < frames; ++i) {
                const float* in = decoded_.data() + size_t(i) * size_t(sourceChannels_);
                pending_[size_t(i) * 2] = in[0];
                pending_[size_t(i) * 2 + 1] = sourceChannels_ > 1 ? in[1] : in[0];
            }
            pendingOffset_ = 0;
            return true;
        }
        return false;
    }

    const std::atomic<bool>* cancelled_;
    std::unique_ptr<AudioFileReader> reader_;
    const int rate_;
    const int sourceChannels_;
    const int trackChannels_;
    // The encoder takes interleaved stereo (a mono track gets the average, that is the sound).
    static constexpr int channels_ = 2;
    const qint64 start_;
    const qint64 end_;
    qint64 written_ = 0;
    std::vector<float> decoded_;
    std::vector<float> pending_;
    qint64 pendingOffset_ = 0;
    std::vector<float> silence_;
    bool ended_ = false;
    bool failed_ = false;
    bool placedAny_ = false;
};

} // namespace

VideoAudioJoiner::Result VideoAudioJoiner::join(const QString& videoPath, const QString& audioPath,
    double audioStartSeconds, const QString& outputPath, const std::atomic<bool>* cancelled)
{
    Result outcome;
    av_log_set_level(AV_LOG_ERROR);
    const auto stop = [&] { return cancelled && cancelled->load(); };
    const auto stopped = [&] {
        outcome.ok = false;
        outcome.cancelled = true;
        outcome.error = QStringLiteral("cancelled");
        return outcome;
    };
    AVIOInterruptCB interrupt { nullptr, nullptr };
    if (cancelled) {
        interrupt.callback = [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; };
        interrupt.opaque = const_cast<std::atomic<bool>*>(cancelled);
    }
    Libav::Input input = Libav::openLocalInput(
        videoPath, Libav::movieFormats, &outcome.error, cancelled ? &interrupt : nullptr, &outcome.failure);
    if (!input)
        return stop() ? stopped() : outcome;
    const int videoIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) {
        outcome.error = QStringLiteral("no video track in rendered file");
        return outcome;
    }
    AVStream* source = input->streams[videoIndex];
    double filmSeconds = 0;
    if (source->duration != AV_NOPTS_VALUE && source->duration > 0)
        filmSeconds = double(source->duration) * av_q2d(source->time_base);
    else if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        filmSeconds = double(input->duration) / AV_TIME_BASE;

    AudioFileReader::OpenResult opened = AudioFileReader::open(audioPath, nullptr, cancelled);
    if (opened.status != AudioFileReader::OpenStatus::opened || opened.reader->info().sampleRate <= 0
        || opened.reader->info().channels <= 0) {
        if (stop())
            return stopped();
        outcome.error
            = QStringLiteral("audio: %1").arg(opened.error.isEmpty() ? QStringLiteral("no audio") : opened.error);
        outcome.failure
            = opened.status == AudioFileReader::OpenStatus::opened ? SystemFailure::damaged : opened.failure;
        return outcome;
    }
    PlacedAudio audio(std::move(opened.reader), audioStartSeconds, filmSeconds, cancelled);

    const QByteArray path = QFile::encodeName(outputPath);
    AVFormatContext* raw = nullptr;
    if (int result = avformat_alloc_output_context2(&raw, nullptr, "mp4", path.constData()); result < 0 || !raw) {
        outcome.error = Libav::describe("MP4 muxer", result);
        return outcome;
    }
    Libav::Output output(raw);
    // A failure while the film is written: its kind from what the file met (a full disk shows
    // there first), else from the code of the call that failed.
    const auto failedWriting = [&](int code) {
        const int met = output->pb && output->pb->error < 0 ? output->pb->error : code;
        outcome.failure = SystemFailures::ofLibav(met);
        return outcome;
    };
    AVStream* copy = avformat_new_stream(output.get(), nullptr);
    if (!copy || avcodec_parameters_copy(copy->codecpar, source->codecpar) < 0) {
        outcome.error = QStringLiteral("composition video track");
        return outcome;
    }
    copy->codecpar->codec_tag = 0;
    copy->time_base = source->time_base;
    copy->avg_frame_rate = source->avg_frame_rate;
    copy->r_frame_rate = source->r_frame_rate;
    AacTrackEncoder encoder;
    if (!encoder.open(output.get(), audio.rate(), audio.channels(), audioBitRate, &outcome.error))
        return outcome;
    if (int result = avio_open(&output->pb, path.constData(), AVIO_FLAG_WRITE); result < 0) {
        outcome.error = Libav::describe("open file", result);
        return failedWriting(result);
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (header < 0) {
        outcome.error = Libav::describe("MP4 header", header);
        return failedWriting(header);
    }

    Libav::Packet packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (stop()) {
            av_packet_unref(packet.get());
            return stopped();
        }
        if (packet->stream_index != videoIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            const double seconds = double(packet->dts) * av_q2d(source->time_base);
            if (!audio.feed(encoder, seconds + 0.5, &outcome.error)) {
                av_packet_unref(packet.get());
                return failedWriting(AVERROR_UNKNOWN);
            }
        }
        av_packet_rescale_ts(packet.get(), source->time_base, copy->time_base);
        packet->stream_index = copy->index;
        packet->pos = -1;
        if (int written = av_interleaved_write_frame(output.get(), packet.get()); written < 0) {
            outcome.error = Libav::describe("write video", written);
            return failedWriting(written);
        }
    }
    if (stop())
        return stopped();
    if (!audio.feed(encoder, filmSeconds, &outcome.error) || stop() || !encoder.finish(&outcome.error))
        return stop() ? stopped() : failedWriting(AVERROR_UNKNOWN);
    if (audio.failed()) {
        outcome.error = QStringLiteral("audio decode failed");
        return outcome;
    }
    if (int trailer = av_write_trailer(output.get()); trailer < 0) {
        outcome.error = Libav::describe("MP4 trailer", trailer);
        return failedWriting(trailer);
    }
    outcome.ok = true;
    outcome.audioPlaced = audio.placedAny();
    return outcome;
}
