#include "Media/AudioFileReader.h"
#include "Media/LibavSupport.h"
#include "Platform/LazyLibraries.h"
#include "Platform/PlatformMode.h"
#include "Speech/SpeechRecognizer.h"

#include <QFileInfo>

#include <pocketsphinx.h>

#include <algorithm>
#include <vector>

namespace {

// Where pocketsphinx-en-us installs its model.
const char* const modelFolder = "/usr/share/pocketsphinx/model/en-us";
constexpr int recognizerRate = 16000;
constexpr double framesPerSecond = 100.0;

QString modelPath(const char* name)
{
    return QString::fromLatin1(modelFolder) + QLatin1Char('/') + QLatin1String(name);
}

bool modelInstalled()
{
    return QFileInfo(modelPath("en-us")).isDir() && QFileInfo::exists(modelPath("en-us.lm.bin"))
        && QFileInfo::exists(modelPath("cmudict-en-us.dict"));
}

// The file's first audio stream as 16 kHz mono 16-bit samples.
std::optional<std::vector<int16_t>> decode(const QString& path, QString* error)
{
    AudioFileReader::OpenResult opened = AudioFileReader::open(path);
    if (opened.status != AudioFileReader::OpenStatus::opened) {
        *error = opened.error.isEmpty() ? QStringLiteral("The audio file cannot be read.") : opened.error;
        return std::nullopt;
    }
    AudioFileReader& reader = *opened.reader;
    const int channels = reader.info().channels;
    AVChannelLayout input;
    av_channel_layout_default(&input, channels);
    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_S16, recognizerRate, &input, AV_SAMPLE_FMT_FLT,
            reader.info().sampleRate, 0, nullptr)
            < 0
        || swr_init(raw) < 0) {
        swr_free(&raw);
        *error = QStringLiteral("The audio cannot be converted for recognition.");
        return std::nullopt;
    }
    Libav::Swr swr(raw);
    std::vector<int16_t> samples;
    std::vector<float> block;
    std::vector<int16_t> converted;
    for (;;) {
        qint64 first = 0;
        const qsizetype frames = reader.read(block, &first);
        if (frames < 0) {
            *error = QStringLiteral("The audio file cannot be decoded.");
            return std::nullopt;
        }
        const int room = swr_get_out_samples(swr.get(), int(frames));
        converted.resize(size_t(std::max(room, 0)) + 16);
        auto* target = reinterpret_cast<uint8_t*>(converted.data());
        const auto* source = reinterpret_cast<const uint8_t*>(block.data());
        const int made
            = swr_convert(swr.get(), &target, int(converted.size()), frames > 0 ? &source : nullptr, int(frames));
        if (made < 0) {
            *error = QStringLiteral("The audio cannot be converted for recognition.");
            return std::nullopt;
        }
        samples.insert(samples.end(), converted.begin(), converted.begin() + made);
        if (frames == 0 && made == 0)
            break;
    }
    return samples;
}

// Words only: no sentence marks, silences or noises; "word(2)" is a pronunciation of "word".
std::optional<QString> spokenWord(const char* raw)
{
    QString word = QString::fromUtf8(raw);
    if (word.isEmpty() || word.startsWith(QLatin1Char('<')) || word.startsWith(QLatin1Char('['))
        || word.startsWith(QLatin1String("++")) || word == QLatin1String("(NULL)"))
        return std::nullopt;
    const qsizetype alternate = word.indexOf(QLatin1Char('('));
    if (alternate > 0)
        word.truncate(alternate);
    return word;
}

class PocketSphinxRecognizer : public SpeechRecognizer {
public:
    bool isAvailable(const QString& locale) const override
    {
        return locale.compare(QLatin1String("en-US"), Qt::CaseInsensitive) == 0 && modelInstalled();
    }

    std::optional<QList<Segment>> recognize(const QString& audioPath, const QString& locale, QString* error) override
    {
        QString ignored;
        QString& reason = error ? *error : ignored;
        if (!isAvailable(locale)) {
            reason = QStringLiteral("Recognizer unavailable: ") + locale;
            return std::nullopt;
        }
        if (!LazyLibraries::available(LazyLibraries::media) || !LazyLibraries::available(LazyLibraries::speech)) {
            reason = QStringLiteral("Recognizer unavailable: its libraries cannot be loaded");
            return std::nullopt;
        }
        const std::optional<std::vector<int16_t>> samples = decode(audioPath, &reason);
        if (!samples)
            return std::nullopt;

        const QByteArray hmm = modelPath("en-us").toUtf8();
        const QByteArray lm = modelPath("en-us.lm.bin").toUtf8();
        const QByteArray dict = modelPath("cmudict-en-us.dict").toUtf8();
        cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
            "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
        if (!config) {
            reason = QStringLiteral("Recognizer unavailable: ") + locale;
            return std::nullopt;
        }
        ps_decoder_t* decoder = ps_init(config);
        cmd_ln_free_r(config);
        if (!decoder) {
            reason = QStringLiteral("Recognizer unavailable: ") + locale;
            return std::nullopt;
        }

        // Utterances end where speech stops, so a long lecture never becomes one huge search. The
        // decoder numbers its frames from the start of the file across utterances (a word placed
        // before its own utterance began shows a decoder that counts from the utterance instead),
        // and a word never lasts past the end of the sound.
        QList<Segment> words;
        const size_t chunk = 2048;
        const double fileSeconds = double(samples->size()) / recognizerRate;
        size_t position = 0;
        size_t utteranceStart = 0;
        int utterance = 0;
        bool inSpeech = false;
        auto collect = [&] {
            const double began = double(utteranceStart) / recognizerRate;
            for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
                const std::optional<QString> word = spokenWord(ps_seg_word(seg));
                if (!word)
                    continue;
                int startFrame = 0;
                int endFrame = 0;
                ps_seg_frames(seg, &startFrame, &endFrame);
                const double offset = startFrame / framesPerSecond + 0.3 < began ? began : 0.0;
                const double start = std::min(offset + startFrame / framesPerSecond, fileSeconds);
                const double end = std::clamp(offset + (endFrame + 1) / framesPerSecond, start, fileSeconds);
                words.append({ start, end - start, *word, utterance });
            }
        };
        ps_start_utt(decoder);
        while (position < samples->size()) {
            const size_t count = std::min(chunk, samples->size() - position);
            ps_process_raw(decoder, samples->data() + position, count, FALSE, FALSE);
            position += count;
            const bool speaking = ps_get_in_speech(decoder);
            if (inSpeech && !speaking) {
                ps_end_utt(decoder);
                collect();
                ++utterance;
                utteranceStart = position;
                ps_start_utt(decoder);
            }
            inSpeech = speaking;
        }
        ps_end_utt(decoder);
        collect();
        ps_free(decoder);
        return words;
    }
};

} // namespace

std::unique_ptr<SpeechRecognizer> SpeechRecognizer::create()
{
    if (Platform::useFakes())
        return std::make_unique<FakeSpeechRecognizer>();
    return std::make_unique<PocketSphinxRecognizer>();
}
