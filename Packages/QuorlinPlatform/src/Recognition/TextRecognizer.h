#pragma once

#include <QImage>
#include <QStringList>

#include <memory>
#include <optional>

// Reads the text in an image. Languages are BCP-47 tags in order of preference ("ko-KR",
// "en-US"); the recogniser uses every one it has a model for. Implementations are safe to call
// from any thread; a call may block for as long as the recognition takes.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // Makes the recogniser for these languages ready, so that the first recognition does not pay
    // for loading the models. Returns whether it is ready.
    virtual bool prepare(const QStringList& languages) = 0;

    // The lines of text in the image in reading order, each the recogniser's best reading of that
    // line; lines that read as nothing are left out. An image without text gives an empty list.
    // std::nullopt when the recognition could not run (no model for any of the languages, a null
    // image).
    virtual std::optional<QStringList> recognizeLines(const QImage& image, const QStringList& languages) = 0;

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    // Shared ownership, so that a recognition in flight keeps its recogniser alive.
    static std::shared_ptr<TextRecognizer> shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::shared_ptr<TextRecognizer> recognizer);
};
