#pragma once

#include <QList>
#include <QtGlobal>

// One connected display as the role choice sees it.
struct DisplayRoleCandidate {
    quint32 id = 0;
    bool builtIn = false;
    bool operator==(const DisplayRoleCandidate&) const = default;
};

// The (presenter, control) pair of lecture mode: the presenter display faces the audience, the
// control display is the one the presenter works on. 0 names no display.
struct DisplayRolePair {
    quint32 presenter = 0;
    quint32 control = 0;
    bool operator==(const DisplayRolePair&) const = default;
};

// Chooses the display roles from the connected displays, given in the platform's order with the
// main display first.
class DisplayRoleResolver {
public:
    DisplayRoleResolver() = delete;

    // The stored choice where it still names a connected display, the default pair otherwise;
    // each role falls back on its own, and the two never coincide while there are two displays.
    // A stored pair with one display in both roles (left by a single display) counts as no choice,
    // so plugging a projector back in gives it the presenter role again.
    static DisplayRolePair resolve(
        const QList<DisplayRoleCandidate>& displays, quint32 preferredPresenter, quint32 preferredControl);
    // An external display presents and the built-in one controls; without that mix, the second
    // display presents and the first controls.
    static DisplayRolePair defaultPair(const QList<DisplayRoleCandidate>& displays);
};
