#pragma once

#include <QuorlinPlatform/Recognition/TextRecognizer.h>

#include <QMutex>
#include <QString>

#include <map>
#include <memory>
#include <vector>

// Text recognition with Tesseract (LSTM models from the tessdata packages). Loading the models
// of a language set takes about 100 ms, so the engines of a language set are made on first use and
// kept for the life of the recogniser: one for a small picture, up to four for the bands of a large
// screen, read side by side. Tesseract's engine is not thread-safe: each engine has its own lock.
class LinuxTextRecognizer : public TextRecognizer {
public:
    LinuxTextRecognizer();
    ~LinuxTextRecognizer() override;

    bool prepare(const QStringList& languages) override;
    std::optional<QStringList> recognizeLines(const QImage& image, const QStringList& languages) override;

    // Tesseract's name for a language set: the model of each tag that has one, in the given
    // order, without repeats, joined by "+" ("ko-KR", "en-US" → "kor+eng"). Empty when no tag
    // names a language with a model name.
    static QString tesseractLanguages(const QStringList& languages);

private:
    class Engine;
    // An engine of a language set, made on first use (not yet initialised); index 0 is the one
    // every recognition uses, the others read the further bands of a large page.
    Engine& engine(const QString& tesseractLanguages, size_t index);

    QMutex m_enginesMutex;
    std::map<QString, std::vector<std::unique_ptr<Engine>>> m_engines;
};
