#include "Speech/SpeechRecognizer.h"

std::optional<QList<SpeechRecognizer::Segment>> FakeSpeechRecognizer::recognize(
    const QString& audioPath, const QString& locale, QString* error)
{
    recognizedPaths.append(audioPath);
    if (!isAvailable(locale) || failure) {
        if (error)
            *error = failure.value_or(QStringLiteral("Recognizer unavailable: ") + locale);
        return std::nullopt;
    }
    return words;
}
