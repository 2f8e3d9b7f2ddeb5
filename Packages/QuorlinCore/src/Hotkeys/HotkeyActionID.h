#pragma once

#include <QHashFunctions>
#include <QString>

// The stable name of a registered action ("capture.area", "recording.toggle"). Equality and
// hashing are those of the text; any text makes an id.
struct HotkeyActionID {
    QString rawValue;

    HotkeyActionID() = default;
    explicit HotkeyActionID(QString rawValue)
        : rawValue(std::move(rawValue))
    {
    }

    bool operator==(const HotkeyActionID&) const = default;
};

inline size_t qHash(const HotkeyActionID& id, size_t seed = 0)
{
    return qHash(id.rawValue, seed);
}
