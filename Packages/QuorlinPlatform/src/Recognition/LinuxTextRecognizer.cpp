#include <QuorlinPlatform/Recognition/LinuxTextRecognizer.h>

#include <QuorlinPlatform/Platform/LazyLibraries.h>
#include <QuorlinPlatform/Recognition/RecognitionImage.h>

#include <QtDebug>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/capi.h>
#include <tesseract/resultiterator.h>

namespace {

// Tesseract model names of the languages the application deals in.
QString modelName(const QString& tag)
{
    const QStringList parts = tag.toLower().replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'));
    const QString primary = parts.value(0);
    if (primary == QLatin1String("ko"))
        return QStringLiteral("kor");
    if (primary == QLatin1String("en"))
        return QStringLiteral("eng");
    if (primary == QLatin1String("km"))
        return QStringLiteral("khm");
    if (primary == QLatin1String("ja"))
        return QStringLiteral("jpn");
    if (primary == QLatin1String("zh")) {
        const bool traditional = parts.contains(QLatin1String("hant")) || parts.contains(QLatin1String("tw"))
            || parts.contains(QLatin1String("hk")) || parts.contains(QLatin1String("mo"));
        return traditional ? QStringLiteral("chi_tra") : QStringLiteral("chi_sim");
    }
    return {};
}

// Tesseract refuses images narrower or lower than this.
constexpr int minimumSide = 3;
// Screens are read as 96 dpi; without a resolution Tesseract warns and guesses.
constexpr int screenResolution = 96;

} // namespace

class LinuxTextRecognizer::Engine {
public:
    explicit Engine(QString languages)
        : m_languages(std::move(languages))
    {
    }
    ~Engine()
    {
        if (m_initialised)
            m_api.End();
    }

    // Both below must be called with `mutex` held.
    bool ensureInitialised()
    {
        if (m_initialised)
            return true;
        // A null data path: TESSDATA_PREFIX, else the folder the tessdata packages install into.
        if (m_api.Init(nullptr, m_languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0) {
            if (!m_warned)
                qWarning().noquote() << "Quorlin: text recognition unavailable languages=" + m_languages;
            m_warned = true;
            return false;
        }
        m_api.SetPageSegMode(tesseract::PSM_AUTO);
        // Tesseract narrates its layout analysis ("Detected 4 diacritics") on standard error.
        m_api.SetVariable("debug_file", "/dev/null");
        m_initialised = true;
        return true;
    }

    std::optional<QStringList> recognize(const QImage& grey)
    {
        if (!ensureInitialised())
            return std::nullopt;
        // Tesseract's LSTM splits its matrix work over OpenMP teams whose threads spin while they
        // wait. With other work on the machine (a screen recording, a build) that made a full-HD
        // page 5-10 times slower and burned 12-20 times the processor time, so the recognition
        // runs on the calling thread alone. The setting belongs to this thread only.
        omp_set_max_active_levels(0);
        m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
        m_api.SetSourceResolution(screenResolution);
        if (m_api.Recognize(nullptr) != 0) {
            m_api.Clear();
            return std::nullopt;
        }
        QStringList lines;
        // Deleted by the library itself: the iterator's class data stays inside the library, which
        // is loaded on first use.
        const std::unique_ptr<tesseract::ResultIterator, decltype(&TessResultIteratorDelete)> iterator(
            m_api.GetIterator(), &TessResultIteratorDelete);
        if (iterator) {
            do {
                const std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!text)
                    continue;
                const QString line = QString::fromUtf8(text.get()).trimmed();
                if (!line.isEmpty())
                    lines.append(line);
            } while (iterator->Next(tesseract::RIL_TEXTLINE));
        }
        m_api.Clear();
        return lines;
    }

    QMutex mutex;

private:
    const QString m_languages;
    tesseract::TessBaseAPI m_api;
    bool m_initialised = false;
    bool m_warned = false;
};

LinuxTextRecognizer::LinuxTextRecognizer() = default;
LinuxTextRecognizer::~LinuxTextRecognizer() = default;

QString LinuxTextRecognizer::tesseractLanguages(const QStringList& languages)
{
    QStringList models;
    for (const QString& tag : languages) {
        const QString model = modelName(tag);
        if (!model.isEmpty() && !models.contains(model))
            models.append(model);
    }
    return models.join(QLatin1Char('+'));
}

LinuxTextRecognizer::Engine& LinuxTextRecognizer::engine(const QString& tesseractLanguages)
{
    QMutexLocker lock(&m_enginesMutex);
    auto& slot = m_engines[tesseractLanguages];
    if (!slot)
        slot = std::make_unique<Engine>(tesseractLanguages);
    return *slot;
}

bool LinuxTextRecognizer::prepare(const QStringList& languages)
{
    const QString models = tesseractLanguages(languages);
    if (models.isEmpty())
        return false;
    Engine& chosen = engine(models);
    QMutexLocker lock(&chosen.mutex);
    return chosen.ensureInitialised();
}

std::optional<QStringList> LinuxTextRecognizer::recognizeLines(const QImage& image, const QStringList& languages)
{
    const QString models = tesseractLanguages(languages);
    if (models.isEmpty() || image.isNull())
        return std::nullopt;
    if (image.width() < minimumSide || image.height() < minimumSide)
        return QStringList {};
    if (!LazyLibraries::available(LazyLibraries::recognition))
        return std::nullopt;
    const QImage grey = RecognitionImage::greyscale(image);
    Engine& chosen = engine(models);
    QMutexLocker lock(&chosen.mutex);
    return chosen.recognize(grey);
}
