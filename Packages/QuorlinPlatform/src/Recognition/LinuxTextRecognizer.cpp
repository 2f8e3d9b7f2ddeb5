#include <QuorlinPlatform/Recognition/LinuxTextRecognizer.h>

#include <QuorlinPlatform/Platform/LazyLibraries.h>
#include <QuorlinPlatform/Recognition/RecognitionImage.h>

#include <QList>
#include <QRect>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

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

// Screen type is small: 12 to 16 pixel text makes lines 12 to 19 pixels high, where Tesseract
// misreads a fair share of Hangul ("오늘" as "25") and loses whole lines of a window's side bar.
// A page whose typical line is lower than this is read at twice its size; larger type reads as
// well or better at its own size. Measured on windows and full-HD screens of Korean and English.
constexpr int smallTextLineHeight = 20;
constexpr int smallTextScale = 2;
// The enlarged page stays within what Tesseract takes (its sides are 16-bit) and within a memory
// budget a long scrolling capture could otherwise blow (the page is copied several times inside).
constexpr int largestScaledSide = 32000;
constexpr qint64 largestScaledPixels = 40'000'000;

// The height of the middle text line of the layout (0 without lines).
int medianLineHeight(tesseract::PageIterator& iterator)
{
    std::vector<int> heights;
    do {
        if (!tesseract::PTIsTextType(iterator.BlockType()))
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        if (iterator.BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            heights.push_back(bottom - top);
    } while (iterator.Next(tesseract::RIL_TEXTLINE));
    if (heights.empty())
        return 0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

// Whether most of the page is dark (a dark theme, a terminal). Tesseract's models read dark text
// on light best: light text on dark lost words such as "질문은" that the same page turned over
// reads, and the page reads faster as it no longer tries each line both ways round.
bool mostlyDark(const QImage& grey)
{
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            sum += row[x];
    }
    return sum < qint64(grey.width()) * grey.height() * 128;
}

// A large page is read in bands, each by an engine of its own on a thread of its own: a full-HD
// screen read at twice its size takes several seconds on one core. Bands are cut only across rows
// without a stroke (between text lines), so no line is split; a page smaller than this, or without
// such rows, is read whole.
constexpr qint64 smallestBandedPage = 3'000'000;
constexpr int mostBands = 4;

// Rows that no stroke crosses: no step between neighbouring pixels stronger than a glyph's edge.
// Flat areas of different shades (a side bar beside the page) leave a row blank.
std::vector<bool> blankRows(const QImage& grey)
{
    std::vector<bool> blank(static_cast<size_t>(grey.height()), true);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x) {
            if (std::abs(int(row[x]) - int(row[x - 1])) > 32) {
                blank[static_cast<size_t>(y)] = false;
                break;
            }
        }
    }
    return blank;
}

// The page's bands from top to bottom, cut at the blank row nearest each even share of its height.
QList<QRect> pageBands(const QImage& page, int count)
{
    if (count < 2 || qint64(page.width()) * page.height() < smallestBandedPage)
        return { page.rect() };
    const std::vector<bool> blank = blankRows(page);
    const int reach = page.height() / (3 * count);
    QList<int> cuts;
    for (int k = 1; k < count; ++k) {
        const int target = page.height() * k / count;
        for (int d = 0; d <= reach; ++d) {
            const int below = target + d;
            const int above = target - d;
            const int found = below < page.height() && blank[size_t(below)] ? below
                : above > 0 && blank[size_t(above)]                         ? above
                                                                            : -1;
            if (found > 0 && (cuts.isEmpty() || found > cuts.last())) {
                cuts << found;
                break;
            }
        }
    }
    QList<QRect> bands;
    int top = 0;
    for (int cut : cuts) {
        bands << QRect(0, top, page.width(), cut - top);
        top = cut;
    }
    bands << QRect(0, top, page.width(), page.height() - top);
    return bands;
}

bool fitsWhenScaled(const QSize& size, int scale)
{
    return qint64(size.width()) * scale <= largestScaledSide && qint64(size.height()) * scale <= largestScaledSide
        && qint64(size.width()) * size.height() * scale * scale <= largestScaledPixels;
}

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

    // Tesseract's LSTM splits its matrix work over OpenMP teams whose threads spin while they
    // wait. With other work on the machine (a screen recording, a build) that made a full-HD page
    // 5-10 times slower and burned 12-20 times the processor time, so each recognition runs on its
    // calling thread alone (a large page is shared out over engines instead). The setting belongs
    // to the calling thread only.
    static void useCallingThreadOnly() { omp_set_max_active_levels(0); }

    // The lines of a page `scale` times the size of the screen it shows.
    std::optional<QStringList> recognize(const QImage& page, int scale)
    {
        if (!ensureInitialised())
            return std::nullopt;
        useCallingThreadOnly();
        m_api.SetImage(page.constBits(), page.width(), page.height(), 1, static_cast<int>(page.bytesPerLine()));
        m_api.SetSourceResolution(screenResolution * scale);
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

    // How much larger the page is read: the layout of the page at its own size tells the height
    // of its text lines (a tenth of the recognition's time on a full-HD screen).
    int scaleFor(const QImage& grey)
    {
        if (!fitsWhenScaled(grey.size(), smallTextScale) || !ensureInitialised())
            return 1;
        useCallingThreadOnly();
        m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
        m_api.SetSourceResolution(screenResolution);
        const std::unique_ptr<tesseract::PageIterator, decltype(&TessPageIteratorDelete)> layout(
            m_api.AnalyseLayout(), &TessPageIteratorDelete);
        const int height = layout ? medianLineHeight(*layout) : 0;
        m_api.Clear();
        return height > 0 && height < smallTextLineHeight ? smallTextScale : 1;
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

LinuxTextRecognizer::Engine& LinuxTextRecognizer::engine(const QString& tesseractLanguages, size_t index)
{
    QMutexLocker lock(&m_enginesMutex);
    auto& engines = m_engines[tesseractLanguages];
    while (engines.size() <= index)
        engines.push_back(std::make_unique<Engine>(tesseractLanguages));
    return *engines[index];
}

bool LinuxTextRecognizer::prepare(const QStringList& languages)
{
    const QString models = tesseractLanguages(languages);
    if (models.isEmpty())
        return false;
    Engine& chosen = engine(models, 0);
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
    QImage grey = RecognitionImage::greyscale(image);
    if (mostlyDark(grey))
        grey.invertPixels();

    Engine& lead = engine(models, 0);
    int scale = 1;
    {
        QMutexLocker lock(&lead.mutex);
        if (!lead.ensureInitialised())
            return std::nullopt;
        scale = lead.scaleFor(grey);
    }
    const QImage page
        = scale == 1 ? grey : grey.scaled(grey.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QList<QRect> bands
        = pageBands(page, std::min(mostBands, std::max(1, static_cast<int>(std::thread::hardware_concurrency()))));

    std::vector<std::optional<QStringList>> readings(static_cast<size_t>(bands.size()));
    auto readBand = [&](size_t index) {
        Engine& reader = engine(models, index);
        QMutexLocker lock(&reader.mutex);
        const QImage band = bands.size() == 1 ? page : page.copy(bands.at(static_cast<qsizetype>(index)));
        readings[index] = reader.recognize(band, scale);
    };
    std::vector<std::thread> helpers;
    for (size_t index = 1; index < readings.size(); ++index)
        helpers.emplace_back(readBand, index);
    readBand(0);
    for (std::thread& helper : helpers)
        helper.join();

    QStringList lines;
    for (const std::optional<QStringList>& reading : readings) {
        if (!reading)
            return std::nullopt;
        lines += *reading;
    }
    return lines;
}
