#pragma once

#include <QImage>
#include <QString>

#include <memory>

// Writes an animated GIF frame by frame with giflib: each frame's colours reduced to its own
// 256-entry map (median cut), one graphic control block per frame with its delay, and the
// NETSCAPE2.0 block asking viewers to loop forever. Every frame must have the size given at
// open(). Use from one thread.
class AnimatedGifWriter {
public:
    AnimatedGifWriter();
    ~AnimatedGifWriter();
    AnimatedGifWriter(const AnimatedGifWriter&) = delete;
    AnimatedGifWriter& operator=(const AnimatedGifWriter&) = delete;

    // Creates (or truncates) the file and writes the header; false when it cannot.
    bool open(const QString& path, int width, int height);
    // `delayCentiseconds`: how long the frame shows, in hundredths of a second.
    bool addFrame(const QImage& frame, int delayCentiseconds);
    // Ends the file; false when the last writes failed.
    bool finish();
    int framesWritten() const { return frames_; }

private:
    struct File;
    std::unique_ptr<File> file_;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
};
