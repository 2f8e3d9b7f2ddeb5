#pragma once

#include <QuorlinLectureKit/Standby/PresentationStandbyTemplate.h>

#include <QList>
#include <QString>

// The audience standby screen's default texts and sizes, the allowed size ranges and the five
// templates the standby editors offer. Texts are looked up in the interface language current at
// each call.
class PresentationStandbyDefaults {
public:
    PresentationStandbyDefaults() = delete;

    static QString title();
    static QString message();
    // The product name, not localised.
    static QString footer();

    static constexpr double titleSize = 34.0;
    static constexpr double messageSize = 16.0;
    static constexpr double titleSizeMinimum = 16.0;
    static constexpr double titleSizeMaximum = 96.0;
    static constexpr double messageSizeMinimum = 10.0;
    static constexpr double messageSizeMaximum = 60.0;

    // "beforeStart", "break", "resumeSoon", "questions", "finished", built anew on each call.
    static QList<PresentationStandbyTemplate> templates();

    // True when title, message and footer equal the template's; canonically equivalent Unicode
    // forms (decomposed and precomposed Hangul, say) count as equal. Id, label and symbol are not
    // compared.
    static bool matches(const PresentationStandbyTemplate& standbyTemplate, const QString& title,
        const QString& message, const QString& footer);
};
