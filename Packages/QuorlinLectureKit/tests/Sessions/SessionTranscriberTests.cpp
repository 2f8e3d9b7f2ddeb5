#include <QuorlinLectureKit/Sessions/SessionTranscriber.h>
#include <QuorlinPlatform/Speech/SpeechRecognizer.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

using namespace SessionTranscriber;

const QString goForward = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

TEST(SessionTranscriber, RecognizesEnglishSpeechWithRisingTimes)
{
    if (!QFile::exists(goForward))
        GTEST_SKIP() << "pocketsphinx-testdata is not installed";
    QTemporaryDir dir;
    // The session's audio is AAC in M4A; the test recording is raw 16 kHz samples.
    const QString audio = dir.filePath("session-2025-03-14T09-26-53Z.m4a");
    ASSERT_TRUE(DeckFixtures::run("ffmpeg",
        { "-v", "error", "-f", "s16le", "-ar", "16000", "-ac", "1", "-i", goForward, "-ar", "44100", "-c:a", "aac",
            audio }));
    std::unique_ptr<SpeechRecognizer> recognizer = SpeechRecognizer::create();
    ASSERT_TRUE(recognizer->isAvailable("en-US"));
    EXPECT_FALSE(recognizer->isAvailable("ko-KR"));

    const Result result = transcribeNow(*recognizer, audio, { "ko-KR", "en-US" });
    ASSERT_TRUE(std::holds_alternative<Transcript>(result))
        << qPrintable(std::get<TranscribeError>(result).description());
    const Transcript& transcript = std::get<Transcript>(result);
    EXPECT_EQ(transcript.locale, "en-US");
    EXPECT_EQ(transcript.sessionName, "session-2025-03-14T09-26-53Z");
    QStringList words;
    double previous = -1;
    for (const Segment& segment : transcript.segments) {
        words.append(segment.text);
        EXPECT_GT(segment.t, previous);
        EXPECT_GT(segment.d, 0);
        previous = segment.t;
        EXPECT_FALSE(segment.text.startsWith('<') || segment.text.startsWith('['));
    }
    EXPECT_TRUE(words.join(' ').contains("forward")) << qPrintable(words.join('|'));
    EXPECT_TRUE(std::any_of(words.cbegin(), words.cend(), [](const QString& phrase) { return phrase.contains(' '); }))
        << "words of one utterance make a phrase: " << qPrintable(words.join('|'));
    EXPECT_LT(previous, 5.0);
}

// Speech at known moments of a session (synthesised passages between silences): every segment of
// the transcript stands where its words are spoken, in the first utterance as in the later ones,
// and none runs past the end of the session.
TEST(SessionTranscriber, EverySegmentStandsWhereItsWordsAreSpoken)
{
    QTemporaryDir dir;
    struct Passage {
        double at;
        const char* text;
        double length = 0.0; // of the synthesised speech, measured
    };
    Passage passages[] = {
        { 10.1, "go forward ten meters and then turn left at the door" },
        { 30.3, "the quick brown fox jumps over the lazy dog" },
        { 43.7, "please open your books to page seven and read the first line" },
    };
    constexpr double sessionLength = 57.5;
    QStringList mix { "-m" };
    for (size_t i = 0; i < std::size(passages); ++i) {
        Passage& passage = passages[i];
        const QString spoken = dir.filePath(QStringLiteral("spoken-%1.wav").arg(i));
        const QString placed = dir.filePath(QStringLiteral("placed-%1.wav").arg(i));
        if (!DeckFixtures::run("espeak-ng", { "-v", "en-us", "-w", spoken, passage.text }))
            GTEST_SKIP() << "espeak-ng is not installed";
        ASSERT_TRUE(DeckFixtures::run(
            "sox", { spoken, "-r", "16000", "-c", "1", placed, "pad", QString::number(passage.at), "0" }));
        QByteArray length;
        ASSERT_TRUE(DeckFixtures::run("soxi", { "-D", spoken }, 120000, &length));
        passage.length = length.trimmed().toDouble();
        ASSERT_GT(passage.length, 1.0);
        mix += { "-v", "1", placed };
    }
    const QString wav = dir.filePath("session.wav");
    ASSERT_TRUE(DeckFixtures::run("sox",
        mix
            + QStringList {
                wav, "pad", "0", QString::number(sessionLength), "trim", "0", QString::number(sessionLength) }));
    const QString audio = dir.filePath("session-2025-03-14T09-26-53Z.m4a");
    ASSERT_TRUE(DeckFixtures::run("ffmpeg", { "-v", "error", "-i", wav, "-ar", "44100", "-c:a", "aac", audio }));

    std::unique_ptr<SpeechRecognizer> recognizer = SpeechRecognizer::create();
    if (!recognizer->isAvailable("en-US"))
        GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    const Result result = transcribeNow(*recognizer, audio, { "en-US" });
    ASSERT_TRUE(std::holds_alternative<Transcript>(result))
        << qPrintable(std::get<TranscribeError>(result).description());
    const Transcript& transcript = std::get<Transcript>(result);
    ASSERT_FALSE(transcript.segments.isEmpty());
    constexpr double tolerance = 0.5;
    int heard[std::size(passages)] = {};
    for (const Segment& segment : transcript.segments) {
        SCOPED_TRACE(
            qPrintable(QStringLiteral("\"%1\" at %2 s for %3 s").arg(segment.text).arg(segment.t).arg(segment.d)));
        EXPECT_LE(segment.t + segment.d, sessionLength);
        bool within = false;
        for (size_t i = 0; i < std::size(passages); ++i) {
            if (segment.t >= passages[i].at - tolerance
                && segment.t + segment.d <= passages[i].at + passages[i].length + tolerance) {
                within = true;
                ++heard[i];
            }
        }
        EXPECT_TRUE(within) << "the segment stands where no words are spoken";
    }
    for (size_t i = 0; i < std::size(passages); ++i)
        EXPECT_GT(heard[i], 0) << "nothing heard of the passage at " << passages[i].at << " s";
}

TEST(SessionTranscriber, LocalesAreTriedInOrderAndTheLastFailureIsReported)
{
    FakeSpeechRecognizer recognizer;
    recognizer.words = { { 0.5, 0.3, "hello", 0 }, { 1.0, 0.2, "there", 1 } };
    struct Case {
        QStringList locales;
        QStringList available;
        std::optional<QString> failure;
        QString expected; // a locale, or an error's description
    };
    const QList<Case> cases {
        { { "ko-KR", "en-US" }, { "en-US" }, std::nullopt, "en-US" },
        { { "ko-KR", "en-US" }, { "ko-KR", "en-US" }, std::nullopt, "ko-KR" },
        { {}, { "en-US" }, std::nullopt, "Recognizer unavailable: no locale succeeded" },
        { { "ko-KR", "en-US" }, {}, std::nullopt, "Recognizer unavailable: en-US" },
        { { "en-US" }, { "en-US" }, QStringLiteral("The audio file cannot be read."),
            "The audio file cannot be read." },
    };
    for (const Case& c : cases) {
        recognizer.availableLocales = c.available;
        recognizer.failure = c.failure;
        const Result result = transcribeNow(recognizer, "/nowhere/a.m4a", c.locales);
        if (const auto* transcript = std::get_if<Transcript>(&result)) {
            EXPECT_EQ(transcript->locale, c.expected);
            EXPECT_EQ(transcript->segments.size(), 2);
        } else {
            EXPECT_EQ(std::get<TranscribeError>(result).description(), c.expected) << qPrintable(c.locales.join(','));
        }
    }
}

TEST(SessionTranscriber, WordsAreCutIntoPhrasesAtPausesAndUtterances)
{
    const QString longWord = QString(25, QLatin1Char('w'));
    const struct {
        const char* name;
        QList<SpeechRecognizer::Segment> words;
        QList<Segment> expected;
    } cases[] = {
        { "one utterance without pauses is one phrase",
            { { 1.0, 0.3, "go", 0 }, { 1.35, 0.4, "forward", 0 }, { 1.8, 0.3, "ten", 0 } },
            { { 1.0, 1.1, "go forward ten" } } },
        { "a new utterance starts a phrase",
            { { 1.0, 0.3, "go", 0 }, { 1.35, 0.4, "forward", 1 } }, { { 1.0, 0.3, "go" }, { 1.35, 0.4, "forward" } } },
        { "a pause of 0.3 s starts a phrase",
            { { 1.0, 0.3, "go", 0 }, { 1.65, 0.35, "forward", 0 }, { 2.1, 0.2, "now", 0 } },
            { { 1.0, 0.3, "go" }, { 1.65, 0.65, "forward now" } } },
        { "a phrase ends before it passes 60 characters",
            { { 0.0, 0.1, longWord, 0 }, { 0.1, 0.1, longWord, 0 }, { 0.2, 0.1, longWord, 0 } },
            { { 0.0, 0.2, longWord + " " + longWord }, { 0.2, 0.1, longWord } } },
        { "empty words are left out", { { 0.0, 0.1, " ", 0 }, { 0.1, 0.1, "yes", 0 } }, { { 0.1, 0.1, "yes" } } },
    };
    for (const auto& c : cases) {
        const QList<Segment> cut = phrases(c.words);
        ASSERT_EQ(cut.size(), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < cut.size(); ++i) {
            EXPECT_EQ(cut[i].text, c.expected[i].text) << c.name;
            EXPECT_NEAR(cut[i].t, c.expected[i].t, 1e-9) << c.name;
            EXPECT_NEAR(cut[i].d, c.expected[i].d, 1e-9) << c.name;
        }
    }
}

TEST(SessionTranscriber, RunsOnAWorkerAndAnswersOnTheCallersThread)
{
    QObject context;
    std::optional<Result> answer;
    transcribe(
        "/nowhere/a.m4a", { "en-US" }, &context, [&](Result result) { answer = std::move(result); },
        [] {
            auto fake = std::make_unique<FakeSpeechRecognizer>();
            fake->words = { { 0.0, 0.1, "x" } };
            return fake;
        });
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<Transcript>(*answer));
}

TEST(SessionTranscriber, TranscriptFileIsSortedStrictAndReplacedWhole)
{
    QTemporaryDir dir;
    const QString json = dir.filePath("session-x.json");
    Transcript transcript { "en-US", "session-x", QDateTime(QDate(2025, 3, 14), QTime(9, 30, 0), QTimeZone::utc()),
        { { 0.5, 0.25, " go" }, { 1.0, 0.5, "forward" } } };
    const std::optional<QString> path = save(transcript, json);
    ASSERT_EQ(path, dir.filePath("session-x.transcript.json"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object().keys(),
        (QStringList { "createdAt", "locale", "segments", "sessionName" }));
    EXPECT_TRUE(bytes.contains("\"createdAt\": \"2025-03-14T09:30:00Z\""));
    EXPECT_EQ(load(json), transcript);

    transcript.segments.removeLast();
    ASSERT_TRUE(save(transcript, json));
    EXPECT_EQ(load(json), transcript);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "session-x.transcript.json" });

    EXPECT_EQ(transcript.segmentAt(0.4), std::nullopt);
    EXPECT_EQ(transcript.segmentAt(100)->text, " go");
    EXPECT_EQ(Transcript {}.segmentAt(1), std::nullopt);

    const QList<QByteArray> broken {
        R"({"createdAt":"2025-03-14T09:30:00Z","locale":"en-US","segments":[]})",
        R"({"createdAt":"2025-03-14T09:30:00.5Z","locale":"en-US","segments":[],"sessionName":"s"})",
        R"({"createdAt":"2025-03-14T09:30:00Z","locale":"en-US","segments":[{"t":1,"text":"a"}],"sessionName":"s"})",
    };
    for (const QByteArray& json : broken)
        EXPECT_FALSE(decoded(json)) << json.constData();
}

} // namespace
