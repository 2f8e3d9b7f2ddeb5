#pragma once

#include <QuorlinPlatform/Recognition/TextRecognizer.h>

#include <QMutex>
#include <QString>

#include <map>
#include <memory>

// Text recognition with Tesseract (LSTM models from the tessdata packages). Loading the models
// of a language set takes about 100 ms, so one engine per language set is made on first use and
// kept for the life of the recogniser. Tesseract's engine is not thread-safe: each engine has its
// own lock, and recognitions with the same language set run one after another.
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
    // The engine of a language set, made on first use (not yet initialised).
    Engine& engine(const QString& tesseractLanguages);

    QMutex m_enginesMutex;
    std::map<QString, std::unique_ptr<Engine>> m_engines;
};
