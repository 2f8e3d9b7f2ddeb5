#include "Displays/DisplayRoleResolver.h"

#include <QSet>

namespace {

quint32 firstOtherThan(const QList<DisplayRoleCandidate>& displays, quint32 id)
{
    for (const DisplayRoleCandidate& display : displays) {
        if (display.id != id)
            return display.id;
    }
    return 0;
}

} // namespace

DisplayRolePair DisplayRoleResolver::defaultPair(const QList<DisplayRoleCandidate>& displays)
{
    if (displays.isEmpty())
        return {};
    if (displays.size() == 1)
        return { displays.first().id, displays.first().id };
    const DisplayRoleCandidate* builtIn = nullptr;
    const DisplayRoleCandidate* external = nullptr;
    for (const DisplayRoleCandidate& display : displays) {
        if (display.builtIn && !builtIn)
            builtIn = &display;
        if (!display.builtIn && !external)
            external = &display;
    }
    if (builtIn && external)
        return { external->id, builtIn->id };
    const quint32 first = displays.first().id;
    quint32 presenter = firstOtherThan(displays, first);
    if (presenter == 0)
        presenter = first;
    quint32 control = firstOtherThan(displays, presenter);
    if (control == 0)
        control = first;
    return { presenter, control };
}

DisplayRolePair DisplayRoleResolver::resolve(
    const QList<DisplayRoleCandidate>& displays, quint32 preferredPresenter, quint32 preferredControl)
{
    if (displays.isEmpty())
        return {};
    QSet<quint32> ids;
    for (const DisplayRoleCandidate& display : displays)
        ids.insert(display.id);
    if (displays.size() == 1)
        return { displays.first().id, displays.first().id };
    // A pair naming one display for both roles is what a single display leaves behind; it says
    // nothing about which display should present once a second one is back.
    const bool singleDisplayPair = preferredPresenter == preferredControl;
    const auto counts = [&](quint32 id) { return !singleDisplayPair && id != 0 && ids.contains(id); };
    const DisplayRolePair fallback = defaultPair(displays);
    DisplayRolePair pair { counts(preferredPresenter) ? preferredPresenter : fallback.presenter,
        counts(preferredControl) ? preferredControl : fallback.control };
    if (pair.presenter == pair.control) {
        const quint32 other = firstOtherThan(displays, pair.presenter);
        pair.control = other != 0 ? other : fallback.control;
    }
    return pair;
}
