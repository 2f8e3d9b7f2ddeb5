#pragma once

#include <QuorlinPlatform/Recognition/TextRecognizer.h>

#include <QList>
#include <QMutex>

// Answers with scripted lines and records what it was asked. Safe to use from any thread.
class FakeTextRecognizer : public TextRecognizer {
public:
    bool prepare(const QStringList& languages) override;
    std::optional<QStringList> recognizeLines(const QImage& image, const QStringList& languages) override;

    // What every recognition answers (std::nullopt: the recognition fails).
    void setLines(std::optional<QStringList> lines);
    // The language lists of the recognitions so far, in call order.
    QList<QStringList> requestedLanguages() const;
    // The size of the image of every recognition so far.
    QList<QSize> requestedImageSizes() const;

private:
    mutable QMutex m_mutex;
    std::optional<QStringList> m_lines = QStringList {};
    QList<QStringList> m_languages;
    QList<QSize> m_sizes;
};
