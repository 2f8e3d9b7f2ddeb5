#pragma once

#include <QuorlinPlatform/Media/AudioFileReader.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>

#include <functional>
#include <memory>
#include <vector>

// Lays runs of decoded audio files and silence end to end into one audio file writer, at one
// sample rate: source frames of another rate are resampled, more than two channels are folded to
// stereo (even channels left, odd right) and a mono writer averages the two. The joins are exact
// to the sample. Use from one thread at a time.
class AudioSpliceWriter {
public:
    // `sampleRate`: the rate the writer was made with.
    AudioSpliceWriter(AudioFileWriter& writer, int sampleRate);
    ~AudioSpliceWriter();

    // Copies source frames [a, b) (at the reader's own rate) of `reader`; a source that ends
    // early ends the run there. False on a read, conversion or write error.
    bool copy(AudioFileReader& reader, qint64 a, qint64 b);
    // Copies from frame `a` to the end of the source.
    bool copyToEnd(AudioFileReader& reader, qint64 a);
    bool appendSilence(qint64 frames);

    // Frames written so far, at the output rate.
    qint64 written() const { return cursor_; }

    // Asked after each block of frames is written (a few thousand frames, some milliseconds of
    // work): false stops the copy or silence under way, which then answers false with
    // `stopped()` set. Unset, everything runs to its end.
    std::function<bool()> keepGoing;
    bool stopped() const { return stopped_; }

private:
    bool put(const float* source, int channels, int rate, qint64 frames);
    bool putStereo(const float* stereo, qint64 frames);

    AudioFileWriter& writer_;
    int rate_;
    qint64 cursor_ = 0;
    bool stopped_ = false;
    // The reader's last decoded block, so that runs that follow each other read on.
    AudioFileReader* blockReader_ = nullptr;
    std::vector<float> block_;
    qint64 blockFirst_ = 0;
    std::vector<float> stereo_;
    struct Resampler;
    std::unique_ptr<Resampler> resampler_;
};
