// Which leftovers of a recording that did not finish lead to which outcome.
#include <QuorlinRecordingKit/Recovery/RecoveryPlanner.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using File = RecoveryPlanner::File;
using Told = RecoveryPlanner::Told;

const QString video = QStringLiteral("/c/Quorlin Recording 1.mp4");
const QString mic = QStringLiteral("/c/.Quorlin Recording 1-mic-A.m4a");
const QString mic2 = QStringLiteral("/c/.Quorlin Recording 1-mic-B.m4a");
const QString backup = QStringLiteral("/c/.Quorlin Recording 1-unmixed-C.mp4");
const QString mixed = QStringLiteral("/c/.Quorlin Recording 1-mixed-D.mp4");
const QString scratch = QStringLiteral("/c/.Quorlin Recording 1-mixing-E.f32");

File playing(const QString& path)
{
    return { path, true, 500000, true, true, true };
}
// The header of a recording killed before its first second reached the disk.
File headerOnly(const QString& path)
{
    return { path, true, 1258, true, false, false };
}
File empty(const QString& path)
{
    return { path, true, 0, false, false, false };
}
File missing(const QString& path)
{
    return { path, false, 0, false, false, false };
}
File voice(const QString& path)
{
    return { path, true, 80000, true, false, true };
}
File silentSideFile(const QString& path)
{
    return { path, true, 700, true, false, false };
}
// A file that is there but cannot be read as a movie (not because it is empty).
File unreadable(const QString& path)
{
    return { path, true, 90000, false, false, false };
}

} // namespace

TEST(RecoveryPlanner, EachLeftoverLeadsToItsOutcome)
{
    struct Case {
        const char* name;
        RecoveryPlanner::Found found;
        QStringList remove;
        std::optional<QString> restoreBackup;
        std::optional<QString> mixVoice;
        QStringList keepVoices;
        std::optional<QString> keepBackupApart;
        Told told;
    };
    const Case cases[] = {
        { "killed while recording with the microphone", { playing(video), true, { voice(mic) }, {}, {}, {} }, {},
            std::nullopt, mic, {}, std::nullopt, Told::videoWithVoice },
        { "the same without its note (an earlier version)", { playing(video), false, { voice(mic) }, {}, {}, {} }, {},
            std::nullopt, mic, {}, std::nullopt, Told::videoWithVoice },
        { "killed while recording without a microphone", { playing(video), true, {}, {}, {}, {} }, {}, std::nullopt,
            std::nullopt, {}, std::nullopt, Told::videoKept },
        { "a side file that holds no sound goes", { playing(video), true, { silentSideFile(mic) }, {}, {}, {} },
            { mic }, std::nullopt, std::nullopt, {}, std::nullopt, Told::videoKept },
        { "killed in the first second: no picture, a voice", { headerOnly(video), true, { voice(mic) }, {}, {}, {} },
            { video }, std::nullopt, std::nullopt, { mic }, std::nullopt, Told::voiceOnly },
        { "no picture and its side file without a note", { headerOnly(video), false, { voice(mic) }, {}, {}, {} },
            { video }, std::nullopt, std::nullopt, { mic }, std::nullopt, Told::voiceOnly },
        { "no picture, no voice", { headerOnly(video), true, {}, {}, {}, {} }, { video }, std::nullopt, std::nullopt,
            {}, std::nullopt, Told::nothingKept },
        { "an empty file that only held the name", { empty(video), true, { silentSideFile(mic) }, {}, {}, {} },
            { mic, video }, std::nullopt, std::nullopt, {}, std::nullopt, Told::nothingKept },
        { "no video at all, its voice", { missing(video), true, { voice(mic) }, {}, {}, {} }, {}, std::nullopt,
            std::nullopt, { mic }, std::nullopt, Told::voiceOnly },
        { "a note whose files are gone", { missing(video), true, {}, {}, {}, {} }, {}, std::nullopt, std::nullopt, {},
            std::nullopt, Told::nothing },
        { "quit during the mix-down", { playing(video), true, { voice(mic) }, {}, { mixed }, {} }, { mixed },
            std::nullopt, mic, {}, std::nullopt, Told::videoWithVoice },
        { "killed between the two moves of the mix",
            { missing(video), true, { voice(mic) }, { playing(backup) }, { mixed }, {} }, { mixed }, backup, mic, {},
            std::nullopt, Told::videoWithVoice },
        { "killed after the mix took the video's name",
            { playing(video), true, { voice(mic) }, { playing(backup) }, {}, {} }, { backup, mic }, std::nullopt,
            std::nullopt, {}, std::nullopt, Told::videoWithVoice },
        { "killed as the backup was going", { playing(video), false, {}, { playing(backup) }, {}, {} }, { backup },
            std::nullopt, std::nullopt, {}, std::nullopt, Told::videoWithVoice },
        { "leftovers beside a finished recording", { playing(video), false, {}, {}, { mixed }, { scratch } },
            { mixed, scratch }, std::nullopt, std::nullopt, {}, std::nullopt, Told::nothing },
        { "two side files: one is mixed in, the other kept",
            { playing(video), true, { voice(mic), voice(mic2) }, {}, {}, {} }, {}, std::nullopt, mic, { mic2 },
            std::nullopt, Told::videoWithVoice },
        { "a video that cannot be read is never removed", { unreadable(video), true, { voice(mic) }, {}, {}, {} }, {},
            std::nullopt, std::nullopt, { mic }, std::nullopt, Told::voiceOnly },
        { "a link (not a file) in the video's place is left alone",
            { File { video, true, -1, false, false, false }, true, { voice(mic) }, {}, {}, {} }, {}, std::nullopt,
            std::nullopt, { mic }, std::nullopt, Told::voiceOnly },
        { "something unreadable holds the name of a swapped recording",
            { unreadable(video), true, { voice(mic) }, { playing(backup) }, {}, {} }, {}, std::nullopt, std::nullopt,
            { mic }, backup, Told::videoKept },
        { "a backup without a picture goes", { playing(video), true, {}, { headerOnly(backup) }, {}, {} }, { backup },
            std::nullopt, std::nullopt, {}, std::nullopt, Told::videoKept },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecoveryPlanner::Plan plan = RecoveryPlanner::plan(c.found);
        QStringList removed = plan.remove;
        QStringList expected = c.remove;
        removed.sort();
        expected.sort();
        EXPECT_EQ(removed, expected);
        EXPECT_EQ(plan.restoreBackup, c.restoreBackup);
        EXPECT_EQ(plan.mixVoice, c.mixVoice);
        EXPECT_EQ(plan.keepVoices, c.keepVoices);
        EXPECT_EQ(plan.keepBackupApart, c.keepBackupApart);
        EXPECT_EQ(plan.told, c.told);
        // Whatever the plan, the user's voice is never among what goes.
        for (const File& microphone : c.found.microphones) {
            if (microphone.sound && plan.told != Told::videoWithVoice) {
                EXPECT_FALSE(plan.remove.contains(microphone.path)) << qPrintable(microphone.path);
            }
        }
    }
}
