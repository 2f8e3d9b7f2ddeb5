#include "Chrome/PresentationChromeAnchorStore.h"

#include <QuorlinCore/Defaults/UserDefaults.h>

#include <QRegularExpression>

#include <cmath>

namespace PresentationChromeAnchorStore {
namespace {

UserDefaults* testDefaults = nullptr;

UserDefaults& defaults()
{
    return testDefaults ? *testDefaults : UserDefaults::standard();
}

QString slotKey(PresentationChromeSlot slot, quint32 displayID)
{
    const QString suffix
        = slot == PresentationChromeSlot::rightCapsule ? QStringLiteral(".originV2") : QStringLiteral(".origin");
    return QStringLiteral("presentationChrome.") + PresentationChromeSlots::rawValue(slot) + QLatin1Char('.')
        + QString::number(displayID) + suffix;
}

QString anchorKey(quint32 displayID)
{
    return QStringLiteral("presentationChrome.toolCapsule.") + QString::number(displayID) + QStringLiteral(".anchorV2");
}

std::optional<QPointF> read(const QString& key)
{
    const QVariant value = defaults().value(key);
    if (!value.isValid())
        return std::nullopt;
    const std::optional<QPointF> point = pointFromString(value.toString());
    if (!point || (point->x() == 0 && point->y() == 0))
        return std::nullopt;
    return point;
}

} // namespace

QString pointString(const QPointF& point)
{
    return QStringLiteral("{%1, %2}").arg(point.x(), 0, 'g', 17).arg(point.y(), 0, 'g', 17);
}

std::optional<QPointF> pointFromString(const QString& text)
{
    // Bounded input: a point's text is short.
    if (text.size() > 128)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool okX = false;
    bool okY = false;
    const double x = match.captured(1).toDouble(&okX);
    const double y = match.captured(2).toDouble(&okY);
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QPointF(x, y);
}

void saveOrigin(const QPointF& point, PresentationChromeSlot slot, quint32 displayID)
{
    defaults().setValue(slotKey(slot, displayID), pointString(point));
}

void saveToolCapsuleAnchor(const QPointF& point, quint32 displayID)
{
    defaults().setValue(anchorKey(displayID), pointString(point));
}

std::optional<QPointF> savedOrigin(PresentationChromeSlot slot, quint32 displayID)
{
    return read(slotKey(slot, displayID));
}

std::optional<QPointF> savedToolCapsuleAnchor(quint32 displayID)
{
    return read(anchorKey(displayID));
}

QStringList keysForDisplay(quint32 displayID)
{
    QStringList keys;
    for (PresentationChromeSlot slot : PresentationChromeSlots::allCases())
        keys << slotKey(slot, displayID);
    keys << anchorKey(displayID);
    return keys;
}

void clearAllSavedAnchors(const QList<quint32>& displayIDs)
{
    QVariantMap removals;
    for (quint32 display : displayIDs) {
        for (const QString& key : keysForDisplay(display))
            removals.insert(key, QVariant());
    }
    if (!removals.isEmpty())
        defaults().setValues(removals);
}

void setDefaultsForTesting(UserDefaults* store)
{
    testDefaults = store;
}

} // namespace PresentationChromeAnchorStore
