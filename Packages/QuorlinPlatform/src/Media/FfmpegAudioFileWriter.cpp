#include "Media/AacTrackEncoder.h"
#include "Media/AudioFileWriter.h"
#include "Media/FragmentedMp4Tail.h"
#include "Media/LibavSupport.h"
#include "Platform/LazyLibraries.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

class FfmpegAudioFileWriter : public AudioFileWriter {
public:
    FfmpegAudioFileWriter(const QString& path, int sampleRate, int channels, int bitRate, Layout layout)
        : path_(path)
        , sampleRate_(sampleRate)
        , channels_(channels)
        , bitRate_(bitRate)
        , layout_(layout)
    {
    }
    ~FfmpegAudioFileWriter() override { output_.reset(); }

    bool append(const float* interleavedStereo, qsizetype frames, double seconds) override
    {
        if (failed_)
            return false;
        if (!output_ && !open())
            return false;
        QString reason;
        if (!track_.append(interleavedStereo, frames, seconds, &reason))
            return fail(reason);
        hasAudio_ = true;
        return true;
    }

    bool finish() override
    {
        if (failed_ || !output_)
            return false;
        QString reason;
        if (!track_.finish(&reason))
            return fail(reason);
        if (int result = av_write_trailer(output_.get()); result < 0)
            return fail(Libav::describe("M4A trailer", result), result);
        if (int closed = Libav::closeOutputFile(output_.get()); closed < 0)
            return fail(Libav::describe("M4A close", closed), closed);
        output_.reset();
        fileOpened_ = false;
        return true;
    }

    std::optional<QString> errorDescription() const override { return error_; }
    MediaWriteFailure failure() const override { return failure_; }
    bool hasAudio() const override { return hasAudio_; }
    double primingSeconds() const override { return track_.primingSeconds(); }

private:
    bool fail(const QString& reason, int code = 0)
    {
        failed_ = true;
        if (!error_) {
            error_ = reason;
            const MediaWriteFailure file = Libav::fileFailureOf(output_.get());
            failure_ = file != MediaWriteFailure::none ? file
                : code < 0                             ? Libav::writeFailureOf(code)
                                                       : MediaWriteFailure::other;
        }
        output_.reset();
        // A fragment torn by a failed write (a full disk), also as the file was closed at its end,
        // goes: what came before it plays.
        if (std::exchange(fileOpened_, false) && layout_ == Layout::fragmented)
            FragmentedMp4Tail::cutAfterLastWholeFragment(path_);
        return false;
    }

    bool open()
    {
        const QByteArray path = path_.toUtf8();
        AVFormatContext* raw = nullptr;
        if (int result = avformat_alloc_output_context2(&raw, nullptr, "ipod", path.constData()); result < 0 || !raw)
            return fail(Libav::describe("M4A muxer", result));
        output_.reset(raw);
        QString reason;
        if (!track_.open(output_.get(), sampleRate_, channels_, bitRate_, &reason))
            return fail(reason);
        if (int result = avio_open(&output_->pb, path.constData(), AVIO_FLAG_WRITE); result < 0)
            return fail(Libav::describe("open file", result), result);
        fileOpened_ = true;
        AVDictionary* options = nullptr;
        if (layout_ == Layout::fragmented) {
            // Every fragment reaches the disk when it is complete, so a crash loses at most the
            // second being filled.
            output_->flags |= AVFMT_FLAG_FLUSH_PACKETS;
            av_dict_set(&options, "movflags", "empty_moov+default_base_moof", 0);
            av_dict_set(&options, "frag_duration", "1000000", 0);
        }
        const int result = avformat_write_header(output_.get(), &options);
        av_dict_free(&options);
        if (result < 0)
            return fail(Libav::describe("M4A header", result), result);
        return true;
    }

    QString path_;
    int sampleRate_;
    int channels_;
    int bitRate_;
    Layout layout_;
    Libav::Output output_;
    AacTrackEncoder track_;
    bool failed_ = false;
    bool hasAudio_ = false;
    // The file was opened and not yet closed whole.
    bool fileOpened_ = false;
    std::optional<QString> error_;
    MediaWriteFailure failure_ = MediaWriteFailure::none;
};

} // namespace

bool AudioFileWriter::copyToPlainLayout(const QString& fragmentedPath, const QString& plainPath, QString* error)
{
    LazyLibraries::available(LazyLibraries::media);
    QString reason;
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    Libav::Input input = Libav::openLocalInput(fragmentedPath, "mov,mp4,m4a,3gp,3g2,mj2", &reason);
    if (!input)
        return failed(reason);
    const int audio = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0)
        return failed(QStringLiteral("no audio track"));
    AVStream* source = input->streams[audio];

    const QByteArray path = plainPath.toUtf8();
    AVFormatContext* raw = nullptr;
    if (int result = avformat_alloc_output_context2(&raw, nullptr, "ipod", path.constData()); result < 0 || !raw)
        return failed(Libav::describe("M4A muxer", result));
    Libav::Output output(raw);
    AVStream* target = avformat_new_stream(output.get(), nullptr);
    if (!target || avcodec_parameters_copy(target->codecpar, source->codecpar) < 0)
        return failed(QStringLiteral("the audio track could not be copied"));
    target->codecpar->codec_tag = 0;
    target->time_base = source->time_base;
    // Made here, new and empty, before the muxer opens it: an existing file is never written.
    {
        QFile made(plainPath);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return failed(QStringLiteral("the target exists or cannot be made"));
    }
    const QByteArray url = QByteArrayLiteral("file:") + path;
    AVDictionary* openOptions = nullptr;
    av_dict_set(&openOptions, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(&output->pb, url.constData(), AVIO_FLAG_WRITE, nullptr, &openOptions);
    av_dict_free(&openOptions);
    if (opened < 0) {
        QFile::remove(plainPath);
        return failed(Libav::describe("open file", opened));
    }
    const auto removeTarget = [&] {
        output.reset();
        QFile::remove(plainPath);
    };
    if (int result = avformat_write_header(output.get(), nullptr); result < 0) {
        removeTarget();
        return failed(Libav::describe("M4A header", result));
    }
    Libav::Packet packet(av_packet_alloc());
    qint64 copied = 0;
    // A read error is where a cut-off file ends: what came before it is kept.
    while (packet && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == audio) {
            av_packet_rescale_ts(packet.get(), source->time_base, target->time_base);
            packet->stream_index = target->index;
            packet->pos = -1;
            if (int result = av_interleaved_write_frame(output.get(), packet.get()); result < 0) {
                av_packet_unref(packet.get());
                removeTarget();
                return failed(Libav::describe("M4A packet", result));
            }
            ++copied;
        }
        av_packet_unref(packet.get());
    }
    if (copied == 0) {
        removeTarget();
        return failed(QStringLiteral("no audio in the file"));
    }
    if (int result = av_write_trailer(output.get()); result < 0) {
        removeTarget();
        return failed(Libav::describe("M4A trailer", result));
    }
    output.reset();
    return true;
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(
    const QString& path, int sampleRate, int channels, int bitRate, Layout layout)
{
    // The codec libraries are loaded on first use: load them here, before any sound arrives, rather
    // than in the middle of the first samples.
    LazyLibraries::available(LazyLibraries::media);
    return std::make_unique<FfmpegAudioFileWriter>(path, sampleRate, channels, bitRate, layout);
}
