#include "Media/AacTrackEncoder.h"
#include "Media/AudioFileWriter.h"
#include "Media/LibavSupport.h"
#include "Platform/LazyLibraries.h"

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
            return fail(Libav::describe("M4A trailer", result));
        output_.reset();
        return true;
    }

    std::optional<QString> errorDescription() const override { return error_; }
    bool hasAudio() const override { return hasAudio_; }

private:
    bool fail(const QString& reason)
    {
        failed_ = true;
        if (!error_)
            error_ = reason;
        output_.reset();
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
            return fail(Libav::describe("open file", result));
        AVDictionary* options = nullptr;
        if (layout_ == Layout::fragmented) {
            av_dict_set(&options, "movflags", "empty_moov+default_base_moof", 0);
            av_dict_set(&options, "frag_duration", "1000000", 0);
        }
        const int result = avformat_write_header(output_.get(), &options);
        av_dict_free(&options);
        if (result < 0)
            return fail(Libav::describe("M4A header", result));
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
    std::optional<QString> error_;
};

} // namespace

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(
    const QString& path, int sampleRate, int channels, int bitRate, Layout layout)
{
    // The codec libraries are loaded on first use: load them here, before any sound arrives, rather
    // than in the middle of the first samples.
    LazyLibraries::available(LazyLibraries::media);
    return std::make_unique<FfmpegAudioFileWriter>(path, sampleRate, channels, bitRate, layout);
}
