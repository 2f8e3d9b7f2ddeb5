#pragma once

#include "Media/AacTrackEncoder.h"
#include "Media/LibavSupport.h"
#include "Media/ScreenVideoWriter.h"
#include "Media/TrackPacketWriter.h"

#include <optional>

// ScreenVideoWriter on libx264, the native AAC encoder and the MP4 muxer of FFmpeg.
class FfmpegScreenVideoWriter : public ScreenVideoWriter {
public:
    explicit FfmpegScreenVideoWriter(ScreenVideoWriterSettings settings);
    ~FfmpegScreenVideoWriter() override;

    const ScreenVideoWriterSettings& settings() const override { return settings_; }
    bool hasSystemAudioInput() const override { return settings_.systemAudio; }
    Status status() const override { return status_; }
    std::optional<QString> errorDescription() const override { return error_; }
    MediaWriteFailure failure() const override { return failure_; }
    qint64 videoFramesWritten() const override { return framesWritten_; }

    bool startWriting() override;
    bool appendVideo(const QImage& picture, double seconds) override;
    bool appendRepeatedVideo(double seconds) override;
    bool appendAudio(const float* interleavedStereo, qsizetype frames, double seconds) override;
    bool finishWriting() override;
    void cancelWriting() override;
    bool hasPlayablePart() const override { return playablePart_; }

private:
    // `code`: the libav error, when there is one (a failed write of the file is read from the file).
    bool fail(const QString& reason, int code = 0);
    bool openVideo();
    AVRational timeBase() const;
    bool writeVideoPackets();
    // The held last picture goes in, lasting one frame.
    bool finishVideoTrack();
    bool encodePicture(double seconds);
    void closeFile();

    ScreenVideoWriterSettings settings_;
    Status status_ = Status::unknown;
    std::optional<QString> error_;
    MediaWriteFailure failure_ = MediaWriteFailure::none;
    bool playablePart_ = false;
    qint64 framesWritten_ = 0;
    bool hasPicture_ = false;

    Libav::Output output_;
    AVStream* videoStream_ = nullptr;
    Libav::CodecContext video_;
    Libav::Sws sws_;
    QSize swsSource_;
    Libav::Frame yuv_;
    Libav::Frame source_;
    Libav::Packet packet_;
    TrackPacketWriter videoTrack_;
    // The last picture's time in the encoder's time base: each later one is past it.
    std::optional<int64_t> lastPicturePts_;
    std::unique_ptr<AacTrackEncoder> audio_;
    bool headerWritten_ = false;
    // The file was opened and not yet closed whole: what a cancel must cut back to whole fragments.
    bool fileOpened_ = false;
};
