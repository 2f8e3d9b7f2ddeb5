#pragma once

#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinRecordingKit/Recorder/RecordingJournal.h>
#include <QuorlinRecordingKit/Recorder/ScreenRecordingManager.h>

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// One running recording and the small helpers its parts share: ScreenRecordingManager (the
// coordinator: start, pause, stop, texts), ScreenRecordingState (the flags and the session the
// threads share), ScreenRecordingSources (the capture stream and the audio devices),
// ScreenRecordingOutput (frames and audio into the writer, on the output queue) and
// ScreenRecordingFinisher (the writers closed and the finished file put in place).
namespace ScreenRecording {

inline constexpr double invalidTime = std::numeric_limits<double>::quiet_NaN();

inline bool valid(double time)
{
    return !std::isnan(time);
}

inline double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline QString joinLines(const QList<std::optional<QString>>& lines)
{
    QStringList kept;
    for (const std::optional<QString>& line : lines) {
        if (!line)
            continue;
        const QString trimmed = line->trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(QLatin1Char('\n'));
}

inline QString blankJoined(const QStringList& items)
{
    QStringList kept;
    for (const QString& item : items) {
        if (!item.isEmpty())
            kept.append(item);
    }
    return kept.join(QLatin1Char(' '));
}

} // namespace ScreenRecording

// Everything of one recording. Set up by start on the GUI thread, then owned by the output queue
// (the click fields and the scales under ScreenRecordingState's mutex), and handed to the stop's
// finishing thread.
struct ScreenRecordingSession {
    ScreenRecordingManager::Display screen;
    QRectF area; // recorded region, or the display's frame (global points)
    QSizeF sourcePointSize;
    double scaleX = 2.0;
    double scaleY = 2.0;
    int expectedWidth = 0;
    int expectedHeight = 0;
    RecordingResolutionCap cap = RecordingResolutionCap::native;
    RecordingFrameRate frameRate = RecordingFrameRate::fps60;
    QString diagnostics;
    QString outputPath;
    bool systemAudio = false;
    std::unique_ptr<ScreenVideoWriter> writer;
    std::optional<QString> microphonePath;
    std::unique_ptr<AudioFileWriter> microphone;
    // The recording's note: held while it is recorded and finished (none when it could not be
    // written).
    std::unique_ptr<RecordingJournal::Entry> note;

    // The first picture is in the file.
    bool sessionStarted = false;
    // The clock when the recording started: the file's time 0. The stream's first picture stands
    // for the screen from then on, however long the capture took to deliver it.
    double sessionStartPTS = ScreenRecording::invalidTime;
    // The stop's time on the clock (set by the stop that took the session): what the devices
    // captured before it still goes into the file.
    double stopTime = ScreenRecording::invalidTime;
    double lastSampleTime = ScreenRecording::invalidTime;
    double lastAppendedVideoPTS = ScreenRecording::invalidTime;
    double lastAppendedSystemAudioPTS = ScreenRecording::invalidTime;
    // Where the system audio written so far ends (the time line without pauses).
    double systemAudioEnd = ScreenRecording::invalidTime;
    // Where the microphone's side file ends (seconds of the file's time line).
    double microphoneEnd = ScreenRecording::invalidTime;
    // System audio that came before the first picture, written after it (bounded).
    struct HeldAudio {
        std::vector<float> samples;
        double seconds = 0.0;
    };
    std::vector<HeldAudio> audioBeforeFirstPicture;
    // Clicks made before the first picture (it can come seconds late on a busy machine), at their
    // own time on the file's time line, x and y in points from the area's corner: the first
    // picture fixes the scale that makes them video pixels (bounded as the held sound is).
    QList<ClickEvent> clicksBeforeFirstPicture;
    QImage lastPicture;
    // The newest tick handled brought a changed picture.
    bool lastTickChanged = false;
    // Pictures written again in place of late or dropped ticks.
    qint64 lateTicksRepeated = 0;
    QList<ClickEvent> clicks;
};
