#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QImage;
class QWidget;
class VideoPictureView;

// Plays one media file: load, duration, position, exact seek, play and pause. Times are seconds
// of the file's time line. The owner reads the position on its own clock; the engine reports
// only when the duration becomes known. GUI thread only.
class MediaPlaybackEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MediaPlaybackEngine() override = default;

    // Why a file plays without sound (its picture, or the owner's clock, goes on).
    enum class SoundFailure {
        // No sound server answers, or its stream broke.
        noOutput,
        // The file's sound cannot be opened or decoded.
        unreadable,
    };

    // Replaces whatever was loaded; the duration follows through durationChanged.
    virtual void load(const QString& path) = 0;
    // 0 until known, and for a file that cannot be played.
    virtual double duration() const = 0;
    virtual double position() const = 0;
    // Moves to exactly `seconds` (clamped to the file) without waiting for the move to finish.
    virtual void seek(double seconds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    // A widget that shows the picture, owned by `parent`; the engine draws into the last one
    // made. Black until a picture arrives; the fake draws only the stills it is given.
    virtual QWidget* createVideoOutput(QWidget* parent);
    // Puts `picture` in the video output until the player hands over its next frame: the frame at
    // a paused position, which the player does not draw by itself. Nothing without an output.
    virtual void showStill(const QImage& picture);

    // The Linux engine (the picture from Qt Multimedia on GStreamer, the sound decoded and played
    // by our own thread), or the fake on a test clock when the platform runs on fakes.
    static std::unique_ptr<MediaPlaybackEngine> create(QObject* parent = nullptr);

signals:
    void durationChanged(double seconds);
    // The sound cannot be played, and why (reported by engines that play the sound themselves;
    // each time a file is loaded, or the output breaks while it plays).
    void soundUnavailable(MediaPlaybackEngine::SoundFailure failure);

private:
    QPointer<VideoPictureView> videoOutput_;
};
