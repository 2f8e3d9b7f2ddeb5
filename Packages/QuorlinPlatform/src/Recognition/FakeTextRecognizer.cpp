#include <QuorlinPlatform/Recognition/FakeTextRecognizer.h>

bool FakeTextRecognizer::prepare(const QStringList&)
{
    return true;
}

std::optional<QStringList> FakeTextRecognizer::recognizeLines(const QImage& image, const QStringList& languages)
{
    QMutexLocker lock(&m_mutex);
    m_languages.append(languages);
    m_sizes.append(image.size());
    return m_lines;
}

void FakeTextRecognizer::setLines(std::optional<QStringList> lines)
{
    QMutexLocker lock(&m_mutex);
    m_lines = std::move(lines);
}

QList<QStringList> FakeTextRecognizer::requestedLanguages() const
{
    QMutexLocker lock(&m_mutex);
    return m_languages;
}

QList<QSize> FakeTextRecognizer::requestedImageSizes() const
{
    QMutexLocker lock(&m_mutex);
    return m_sizes;
}
