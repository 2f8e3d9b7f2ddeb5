#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Recognizes the speech of an audio file, per locale. A locale without an installed model is
// unavailable. recognize() blocks for about as long as the audio plays: call it on a worker.
class SpeechRecognizer {
public:
    // One recognized word, in seconds from the start of the file, with the number of the
    // utterance it belongs to (the recognizer ends an utterance where speech pauses).
    struct Segment {
        double start = 0.0;
        double duration = 0.0;
        QString text;
        int utterance = 0;
        bool operator==(const Segment&) const = default;
    };

    virtual ~SpeechRecognizer() = default;

    // Whether a model for the locale ("en-US") is installed.
    virtual bool isAvailable(const QString& locale) const = 0;
    // The words of the file in order; nothing, with `error` set, when the file cannot be decoded
    // or the locale has no model. Safe to call from any thread, one call per object at a time.
    virtual std::optional<QList<Segment>> recognize(const QString& audioPath, const QString& locale, QString* error)
        = 0;

    // PocketSphinx with the installed US English model, or the fake when the platform runs on
    // fakes.
    static std::unique_ptr<SpeechRecognizer> create();
};

// A recognizer a test scripts: the locales it offers and the words it answers for every file.
class FakeSpeechRecognizer : public SpeechRecognizer {
public:
    bool isAvailable(const QString& locale) const override { return availableLocales.contains(locale); }
    std::optional<QList<Segment>> recognize(const QString& audioPath, const QString& locale, QString* error) override;

    QList<QString> availableLocales { QStringLiteral("en-US") };
    QList<Segment> words;
    std::optional<QString> failure;
    QList<QString> recognizedPaths;
};
