#pragma once

#include <QuorlinLectureKit/Chrome/PresentationChromeModels.h>

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

class UserDefaults;

// Where the presenter left the two capsule panels, one point per slot and display, as text
// "{x, y}" in the stored convention: global coordinates with the origin at the bottom left of the
// main display and y growing upward (callers convert with ScreenCoordinates). The right capsule
// keeps its top-right corner under "presentationChrome.rightCapsule.<display>.originV2", the tool
// capsule its top centre under "presentationChrome.toolCapsule.<display>.anchorV2"; the other
// slots' ".origin" keys are only read as a fallback and cleared. A point of exactly (0, 0), or
// text that does not parse, reads as absent.
namespace PresentationChromeAnchorStore {

void saveOrigin(const QPointF& point, PresentationChromeSlot slot, quint32 displayID);
void saveToolCapsuleAnchor(const QPointF& point, quint32 displayID);
std::optional<QPointF> savedOrigin(PresentationChromeSlot slot, quint32 displayID);
std::optional<QPointF> savedToolCapsuleAnchor(quint32 displayID);
// Removes the five keys of every given display (the connected ones), in display order.
void clearAllSavedAnchors(const QList<quint32>& displayIDs);
// The keys clearAllSavedAnchors removes for one display, in order.
QStringList keysForDisplay(quint32 displayID);

// The point's text, "{x, y}", and back (absent for text that does not parse).
QString pointString(const QPointF& point);
std::optional<QPointF> pointFromString(const QString& text);

// Tests: the store the functions use (the standard one when null).
void setDefaultsForTesting(UserDefaults* defaults);

} // namespace PresentationChromeAnchorStore
