#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The pieces of the replay window's exports that need no window: proposed file names, the
// progress text, the messages, and the transparent ink picture of one slide.
namespace SessionReplayExports {

// "quorlin-session-2025-03-04T09-15-30Z.mp4" for that moment (UTC, ":" made "-").
QString proposedVideoFileName(const QDateTime& now);
// The loaded session's file name (or "quorlin-annotation") without any ".json", then "-slide",
// the page number from 1 and ".png". A page of a session on several decks names its deck part
// (from 1) ahead of it, "-deck2-slide3", so two decks' pages of one number get two names.
QString proposedAnnotationFileName(
    const std::optional<QString>& sessionFileName, qint64 slideIndex, std::optional<qint64> deckPart = std::nullopt);
inline constexpr const char* proposedCSVFileName = "quorlin-sessions.csv";

// The progress row's percentage: the fraction × 100 cut toward zero, then "%".
QString progressText(double fraction);

// Texts of the replay window's export alerts.
QString exportFailedTitle();
QString noAnnotationsMessage();
QString notEnoughSessionsMessage();

// The ink over a transparent picture of that size (the ink takes the picture's proportions).
QImage renderAnnotations(const QList<DrawnItem>& items, int width, int height);
// Writes the picture as PNG, whole (temporary file, then rename); false with the reason.
bool writePNG(const QImage& image, const QString& path, QString* error);

} // namespace SessionReplayExports
