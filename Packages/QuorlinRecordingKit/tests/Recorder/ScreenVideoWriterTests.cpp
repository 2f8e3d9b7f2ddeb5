#include "MediaProbe.h"

#include <QuorlinPlatform/Media/ScreenVideoWriter.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The decoded frames of a movie as RGB24, one QImage each.
QList<QImage> decodedFrames(const QString& path, const QSize& size)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
            QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-") });
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
    QList<QImage> frames;
    for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frames.append(QImage(reinterpret_cast<const uchar*>(bytes.constData() + at), size.width(), size.height(),
            size.width() * 3, QImage::Format_RGB888)
                          .copy());
    }
    return frames;
}

// A movie of `video`'s size in `folder`, as the recorder (`live`) or an export asks for one.
ScreenVideoWriterSettings movieSettings(const QTemporaryDir& folder, QSize video, int bitRate, bool live)
{
    ScreenVideoWriterSettings settings;
    settings.path = folder.filePath(QStringLiteral("movie.mp4"));
    settings.width = video.width();
    settings.height = video.height();
    settings.bitRate = bitRate;
    settings.live = live;
    return settings;
}

bool near(QColor seen, QColor wanted)
{
    return std::abs(seen.red() - wanted.red()) <= 24 && std::abs(seen.green() - wanted.green()) <= 24
        && std::abs(seen.blue() - wanted.blue()) <= 24;
}

} // namespace

// The recorder hands the writer pictures whose memory the frame source fills again for the next
// frame as soon as the call returns. Each frame of the file must show the picture as it was during
// its own call, in its colours, whether the picture is a few rows off the video's size (a display
// rounded to whole macroblocks) or really resized.
TEST(ScreenVideoWriter, EachFrameShowsItsPictureAsItWasDuringTheCall)
{
    struct Case {
        const char* name;
        QSize picture;
        bool live;
    };
    const Case cases[] = {
        { "near size, live", QSize(320, 250), true },
        { "resized, export", QSize(640, 480), false },
    };
    const QSize video(320, 240);
    const QList<QColor> colours { QColor(220, 40, 40), QColor(40, 200, 60), QColor(40, 60, 220) };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ScreenVideoWriterSettings settings = movieSettings(folder, video, 2000000, c.live);
        auto writer = ScreenVideoWriter::create(settings);
        ASSERT_TRUE(writer->startWriting());
        QImage picture(c.picture, QImage::Format_RGB32);
        for (int i = 0; i < colours.size(); ++i) {
            // The same memory each time, as the frame source's recycled pictures.
            picture.fill(colours[i]);
            const uchar* before = picture.constBits();
            ASSERT_TRUE(writer->appendVideo(picture, i / 30.0));
            ASSERT_EQ(picture.constBits(), before);
        }
        picture.fill(Qt::white);
        ASSERT_TRUE(writer->finishWriting());

        const QList<QImage> frames = decodedFrames(settings.path, video);
        ASSERT_EQ(frames.size(), colours.size());
        for (int i = 0; i < colours.size(); ++i) {
            for (const QPoint at : { QPoint(4, 4), QPoint(160, 120), QPoint(315, 235) }) {
                const QColor seen = frames[i].pixelColor(at);
                EXPECT_TRUE(near(seen, colours[i]))
                    << "frame " << i << " at " << at.x() << "," << at.y() << ": " << seen.name().toStdString()
                    << " for " << colours[i].name().toStdString();
            }
        }
    }
}

// A display a few rows taller than the video (1080 rows into 1072) is filtered into it, never
// thinned by dropping rows: a one-pixel rule on any row, and a coloured column one colour sample
// (two pixels) wide, stay in the recording, in their colours, live as in an export.
TEST(ScreenVideoWriter, OnePixelLinesSurviveANearSizePicture)
{
    const QSize video(320, 240);
    const QSize display(320, 250);
    for (const bool live : { true, false }) {
        SCOPED_TRACE(live ? "live" : "export");
        QTemporaryDir folder;
        ScreenVideoWriterSettings settings = movieSettings(folder, video, 4000000, live);
        auto writer = ScreenVideoWriter::create(settings);
        ASSERT_TRUE(writer->startWriting());
        QImage picture(display, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Rules on every sixth row: every phase of the 25-in-24 resampling, so also on the rows
        // a nearest-row scaling leaves out.
        QList<int> rules;
        for (int y = 3; y < display.height() - 3; y += 6) {
            rules.append(y);
            for (int x = 0; x < 200; ++x)
                picture.setPixel(x, y, qRgb(0, 0, 0));
        }
        for (int y = 0; y < display.height(); ++y) {
            picture.setPixel(260, y, qRgb(230, 20, 20));
            picture.setPixel(261, y, qRgb(230, 20, 20));
        }
        ASSERT_TRUE(writer->appendVideo(picture, 0.0));
        ASSERT_TRUE(writer->finishWriting());

        const QList<QImage> frames = decodedFrames(settings.path, video);
        ASSERT_EQ(frames.size(), 1);
        const QImage& frame = frames.first();
        const auto videoRow = [&](double displayRow) {
            return int(std::lround((displayRow + 0.5) * video.height() / display.height() - 0.5));
        };
        for (int rule : rules) {
            const int y = videoRow(rule);
            int darkest = 255;
            for (int dy = -1; dy <= 1; ++dy) {
                if (y + dy >= 0 && y + dy < video.height())
                    darkest = std::min(darkest, qGray(frame.pixel(100, y + dy)));
            }
            EXPECT_LT(darkest, 140) << "the rule on display row " << rule << " faded to " << darkest;
            EXPECT_GT(qGray(frame.pixel(100, videoRow(rule + 3))), 200) << "between the rules after row " << rule;
        }
        for (int y : { 10, 120, 230 }) {
            const QColor seen = frame.pixelColor(260, y);
            EXPECT_GT(seen.red(), 150) << "column at row " << y << ": " << seen.name().toStdString();
            EXPECT_LT(seen.green(), 130) << "column at row " << y << ": " << seen.name().toStdString();
        }
    }
}

namespace {

// One call into the writer: a picture (a changed one when `changed`) or a 10 ms stereo buffer.
struct WriterCall {
    enum Kind { picture, audio } kind;
    double seconds;
    bool changed = false;
};

// Pictures at `times`, audio in 10 ms buffers from `audioFrom` to `audioUntil`, merged in time
// order the way the recorder's queue hands them over (audio at most `audioLead` ahead of the last
// picture).
QList<WriterCall> merged(const QList<double>& times, double audioFrom, double audioUntil, double audioLead)
{
    QList<WriterCall> calls;
    double audio = audioFrom;
    for (int i = 0; i < times.size(); ++i) {
        while (audio < audioUntil - 1e-9 && audio <= times[i] + audioLead) {
            calls.append({ WriterCall::audio, audio });
            audio += 0.010;
        }
        calls.append({ WriterCall::picture, times[i], i % 7 == 0 });
    }
    for (; audio < audioUntil - 1e-9; audio += 0.010)
        calls.append({ WriterCall::audio, audio });
    return calls;
}

QList<double> evenTimes(double from, double until, double step)
{
    QList<double> times;
    for (double t = from; t < until - 1e-9; t += step)
        times.append(t);
    return times;
}

// Per stream of the probed file: the packets' decoding times and durations, in file order.
struct ProbedTrack {
    QList<qint64> dts;
    QList<qint64> durations;
    QList<double> ptsTimes;
};

QMap<QString, ProbedTrack> probedTracks(const QJsonObject& probed)
{
    QMap<int, QString> types;
    for (const QJsonValue& stream : probed.value(QStringLiteral("streams")).toArray())
        types.insert(stream.toObject().value(QStringLiteral("index")).toInt(),
            stream.toObject().value(QStringLiteral("codec_type")).toString());
    QMap<QString, ProbedTrack> tracks;
    for (const QJsonValue& value : probed.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = value.toObject();
        ProbedTrack& track = tracks[types.value(packet.value(QStringLiteral("stream_index")).toInt())];
        track.dts.append(packet.value(QStringLiteral("dts")).toVariant().toLongLong());
        // ffprobe leaves out the durations it does not know (the pictures' in a fragmented file).
        if (packet.contains(QStringLiteral("duration")))
            track.durations.append(packet.value(QStringLiteral("duration")).toVariant().toLongLong());
        track.ptsTimes.append(packet.value(QStringLiteral("pts_time")).toString().toDouble());
    }
    return tracks;
}

} // namespace

// A recording with system audio into the fragmented MP4 gets timestamps in every pattern a live
// recording produces: a still screen (a picture every half second, which the encoder holds back
// for many seconds while the audio runs on), pictures closer together than a frame, pause gaps
// (short, and longer than the audio track fills with silence), audio before the first picture
// and audio starting well after it, stamps repeated or a little backward, a stop right after a
// resume. Whatever the pattern, the
// writer keeps going and the file is whole: each track's timestamps rise strictly, every packet
// lasts, and each picture is shown at the time it was handed over.
TEST(ScreenVideoWriter, FragmentedRecordingWithAudioKeepsEveryTimestampPattern)
{
    // A still screen (a picture each half second) for several seconds, then moving pictures:
    // ticks 13 and 53 ms apart in turn (a 30 fps capture whose ticks come in pairs) or in bursts
    // of three 8 ms apart (ticks held up and delivered together). Three times over.
    QList<double> stillThenMoving;
    double start = 0.0;
    for (int round = 0; round < 3; ++round) {
        stillThenMoving += evenTimes(start, start + 6.0, 0.5);
        start += 6.0;
        for (int k = 0; k < 45; ++k)
            stillThenMoving.append(round % 2 ? start + k / 30.0 - (k % 2 ? 0.020 : 0.0)
                                             : start + (k / 3) * 0.1 + (k % 3) * 0.008);
        start += 1.6;
    }

    struct Case {
        const char* name;
        QList<WriterCall> calls;
    };
    // Pauses of 3 s and of 12 s (longer than the audio track fills with silence), and a stop
    // right after a resume.
    QList<WriterCall> pauseCalls = merged(evenTimes(0.0, 1.5, 1.0 / 30), 0.0, 1.5, 0.75);
    pauseCalls += merged(evenTimes(4.5, 5.5, 1.0 / 30), 4.5, 5.5, 0.75);
    pauseCalls += merged(evenTimes(17.5, 18.2, 1.0 / 30), 17.5, 18.2, 0.75);
    pauseCalls += merged({ 31.0 }, 31.0, 31.02, 0.75);

    QList<WriterCall> audioFirst;
    for (double a = 0.0; a < 0.6; a += 0.010)
        audioFirst.append({ WriterCall::audio, a });
    audioFirst += merged(evenTimes(0.3, 2.5, 1.0 / 30), 0.6, 2.5, 0.75);

    // Repeated stamps, stamps a few milliseconds back, and stamps closer than the video clock's
    // tick; audio buffers stamped again or overlapping the previous one.
    QList<WriterCall> ragged;
    double t = 0.0;
    for (int k = 0; k < 120; ++k) {
        const int phase = k % 6;
        const double picture = phase == 1 ? t : phase == 3 ? t - 0.004 : phase == 5 ? t + 0.000004 : t + 1.0 / 30;
        ragged.append({ WriterCall::audio, std::max(0.0, picture - (phase == 2 ? 0.015 : 0.0)) });
        ragged.append({ WriterCall::audio, std::max(0.0, picture + 0.010) });
        ragged.append({ WriterCall::audio, std::max(0.0, picture + 0.020) });
        ragged.append({ WriterCall::picture, picture, phase == 0 });
        t = std::max(t, picture);
    }

    // The sound starts over a second after the first picture (the system sound's capture came up
    // late), on a still screen: the encoder holds the first pictures back while seconds of sound
    // are ready for the file.
    QList<WriterCall> lateSound = merged(evenTimes(0.0, 12.0, 0.5), 1.2, 12.5, 0.75);

    const Case cases[] = {
        { "sound starting after the first picture, still screen", lateSound },
        { "still screen then jittery pictures", merged(stillThenMoving, 0.0, stillThenMoving.last() + 0.5, 0.75) },
        { "pauses and a stop right after a resume", pauseCalls },
        { "audio before the first picture", audioFirst },
        { "repeated and backward stamps", ragged },
    };
    const QSize video(320, 240);
    std::vector<float> tone(480 * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.2f * float(std::sin(double(i / 2) * 2 * M_PI * 440 / 48000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ScreenVideoWriterSettings settings = movieSettings(folder, video, 1000000, true);
        settings.frameRate = 30;
        settings.systemAudio = true;
        auto writer = ScreenVideoWriter::create(settings);
        ASSERT_TRUE(writer->startWriting());
        QImage picture(video, QImage::Format_RGB32);
        QList<double> handedOver;
        double audioEnd = 0.0;
        int colour = 0;
        bool first = true;
        for (const WriterCall& call : c.calls) {
            if (call.kind == WriterCall::audio) {
                audioEnd = std::max(audioEnd, call.seconds + 0.010);
                ASSERT_TRUE(writer->appendAudio(tone.data(), 480, call.seconds)) << call.seconds;
                continue;
            }
            if (first || call.changed) {
                picture.fill(QColor::fromHsv((colour++ * 47) % 360, 200, 200));
                ASSERT_TRUE(writer->appendVideo(picture, call.seconds)) << call.seconds;
            } else {
                ASSERT_TRUE(writer->appendRepeatedVideo(call.seconds)) << call.seconds;
            }
            first = false;
            // A stamp not past the previous one goes in one tick of the video clock after it.
            handedOver.append(handedOver.isEmpty() ? call.seconds : std::max(call.seconds, handedOver.last() + 1.0 / 90000));
        }
        ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().value_or(QString()).toStdString();

        const auto probed = MediaProbe::probe(settings.path, true);
        ASSERT_TRUE(probed.has_value());
        const QMap<QString, ProbedTrack> tracks = probedTracks(*probed);
        ASSERT_TRUE(tracks.contains(QStringLiteral("video")));
        ASSERT_TRUE(tracks.contains(QStringLiteral("audio")));
        for (const QString& type : { QStringLiteral("video"), QStringLiteral("audio") }) {
            SCOPED_TRACE(type.toStdString());
            const ProbedTrack& track = tracks[type];
            for (qsizetype i = 1; i < track.dts.size(); ++i)
                EXPECT_GT(track.dts[i], track.dts[i - 1]) << "packet " << i;
            for (qsizetype i = 0; i < track.durations.size(); ++i)
                EXPECT_GT(track.durations[i], 0) << "packet " << i;
        }
        // Every picture is in the file at its own time: none lost, none moved by the muxer. (The
        // first one is shown from the start of its track.)
        QList<double> shown = tracks[QStringLiteral("video")].ptsTimes;
        std::sort(shown.begin(), shown.end());
        ASSERT_EQ(shown.size(), handedOver.size());
        for (qsizetype i = 2; i < shown.size(); ++i) {
            const double wanted = handedOver[i] - handedOver[1];
            EXPECT_NEAR(shown[i] - shown[1], wanted, 0.0011) << "picture " << i;
        }
        // The sound ends where it was handed over on the pictures' time line: no pause or gap
        // taken out of it or added to it.
        const ProbedTrack& sound = tracks[QStringLiteral("audio")];
        ASSERT_FALSE(sound.ptsTimes.isEmpty());
        ASSERT_EQ(sound.durations.size(), sound.ptsTimes.size());
        const double soundEnd = sound.ptsTimes.last() + sound.durations.last() / 48000.0;
        const double wantedEnd = shown[1] + (audioEnd - handedOver[1]);
        // Within the stamps' slack (overlapping buffers are laid end to end) and one AAC frame.
        EXPECT_NEAR(soundEnd, wantedEnd, 0.045);
    }
}

// What a crash leaves of a live recording (the application killed, the file as it is on disk at
// that moment): the pictures up to a few seconds before it, the last change of a still screen
// included. A still screen gets a picture each half second; an encoder that held a dozen pictures
// back held six seconds of them, and a recording of a still screen killed after six seconds left
// a file with no picture at all.
TEST(ScreenVideoWriter, AStillScreenKilledMidRecordingLeavesItsPicturesOnDisk)
{
    const QColor firstColour(200, 40, 40);
    const QColor changedColour(40, 60, 210);
    struct Case {
        const char* name;
        // Pictures 30 a second from the start until `moving` s; the screen changes once at
        // `change` s, then stays still (a picture each half second) until `end` s.
        double moving;
        double change;
        double end;
    };
    const Case cases[] = {
        { "still from the start", 0.0, 3.0, 8.0 },
        { "moving, then a last change and a still screen", 2.0, 2.0, 8.0 },
    };
    const QSize video(640, 360);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ScreenVideoWriterSettings settings = movieSettings(folder, video, 2000000, true);
        settings.frameRate = 30;
        auto writer = ScreenVideoWriter::create(settings);
        ASSERT_TRUE(writer->startWriting());
        QImage picture(video, QImage::Format_RGB32);
        double t = 0.0;
        for (int k = 0; t < c.moving; t = ++k / 30.0) {
            picture.fill(QColor::fromHsv((k * 23) % 360, 200, 200));
            ASSERT_TRUE(writer->appendVideo(picture, t));
        }
        picture.fill(t < c.change ? firstColour : changedColour);
        ASSERT_TRUE(writer->appendVideo(picture, t));
        for (t += 0.5; t <= c.end + 1e-9; t += 0.5) {
            if (std::abs(t - c.change) < 1e-9) {
                picture.fill(changedColour);
                ASSERT_TRUE(writer->appendVideo(picture, t));
            } else {
                ASSERT_TRUE(writer->appendRepeatedVideo(t));
            }
        }
        // The file as a crash leaves it: the writer neither finished nor cancelled.
        const QString left = folder.filePath(QStringLiteral("left.mp4"));
        ASSERT_TRUE(QFile::copy(settings.path, left));
        const auto probed = MediaProbe::probe(left, true);
        ASSERT_TRUE(probed.has_value()) << "ffprobe cannot read what the crash left";
        const QList<double> times = MediaProbe::videoPacketTimes(*probed);
        ASSERT_FALSE(times.isEmpty()) << "no picture on disk after " << c.end << " s";
        // Lost: the fragment being filled (a second), the pictures in the encoder's frame threads
        // (four at most for this size, each half a second here) and the one the muxer holds until
        // the next tells its length.
        EXPECT_GE(times.last(), c.end - 4.0) << "the pictures on disk end at " << times.last() << " s";
        const QList<QImage> frames = decodedFrames(left, video);
        ASSERT_FALSE(frames.isEmpty());
        const QColor last = frames.last().pixelColor(video.width() / 2, video.height() / 2);
        EXPECT_TRUE(near(last, changedColour)) << "the last picture on disk is " << last.name().toStdString();
        writer->cancelWriting();
    }
}
