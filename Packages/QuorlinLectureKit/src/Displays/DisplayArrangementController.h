#pragma once

#include <QuorlinLectureKit/Displays/DisplayRoleResolver.h>

#include <QList>
#include <QtGlobal>

#include <optional>

class QScreen;

// Switches the desktop's displays between repeating one display and extending the desktop, for
// good (the change is the display server's and outlives the application). Every step is logged
// with "[DisplayArrangement] " lines. A switch that cannot be made whole is not made at all: the
// arrangement stays as it was and the call answers false. Offered by the package; the application
// does not use it. GUI thread only.
class DisplayArrangementController {
public:
    DisplayArrangementController() = delete;

    // The online displays, those repeating another included, in the platform's order.
    static QList<quint32> allOnlineDisplayIDs();
    static bool isMultiDisplay();
    // Makes every other online display repeat the built-in one (or the first one without a
    // built-in display). True when they all do afterwards.
    static bool enableMirrorToBuiltIn();
    // Makes every online display show its own area again (where it stood before repeating).
    static bool disableMirroring();
    // A screen that is not the built-in one: the first other than the first built-in screen, else
    // the first screen; none without screens.
    static QScreen* externalOrSecondaryScreen();
    // The same choice over displays in screen order: the index of the chosen one.
    static std::optional<qsizetype> externalOrSecondaryIndex(const QList<DisplayRoleCandidate>& screens);
};
