#pragma once

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

// Typed reading and writing of the settings store's keys, shared by every settings group.
//
// Reading never trusts what the file holds: a value counts only when it is of the key's kind,
// otherwise the caller's fallback applies to that key alone (nothing else is affected and the
// stored value is left as it is until the setting is next assigned).
//   Boolean            a stored boolean, or a number equal to 0 or 1
//   integer            a number that converts to `int` without loss (7.5 does not; 12.0 does)
//   double             a number that converts to a double without loss
//   display identifier a number that converts to an unsigned 32-bit integer without loss
//   text               a stored text, or the text form of a stored number
//   enumeration        a text that equals a case's raw value exactly (case-sensitive)
//   colour             a dictionary {"red", "green", "blue", "alpha"} of sRGB components, each a
//                      number from 0 to 1 (how the settings store writes colours)
class SettingsDefaults {
public:
    explicit SettingsDefaults(UserDefaults& store);

    UserDefaults& store() const { return *store_; }

    bool boolValue(const QString& key, bool fallback) const;
    int integerValue(const QString& key, int fallback) const;
    double doubleValue(const QString& key, double fallback) const;
    // The same, kept within [minimum, maximum]: whatever a file holds (1e308 for a radius), the
    // setting stays in a range the code that uses it can compute with.
    int integerValue(const QString& key, int fallback, int minimum, int maximum) const;
    double doubleValue(const QString& key, double fallback, double minimum, double maximum) const;
    quint32 displayIDValue(const QString& key, quint32 fallback) const;
    QString stringValue(const QString& key, const QString& fallback) const;
    // No value when the key is missing or holds no text.
    std::optional<QString> optionalStringValue(const QString& key) const;
    QColor colorValue(const QString& key, const QColor& fallback) const;
    template <typename E> E enumValue(const QString& key, E fallback) const
    {
        const std::optional<QString> text = optionalStringValue(key);
        if (!text)
            return fallback;
        return fromRawValue<E>(*text).value_or(fallback);
    }

    // The stored Boolean, or nothing when the key holds none.
    std::optional<bool> storedBool(const QString& key) const;
    // The stored integer, or nothing when the key holds none.
    std::optional<int> storedInteger(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, int value);
    void setDouble(const QString& key, double value);
    void setDisplayID(const QString& key, quint32 value);
    void setString(const QString& key, const QString& value);
    // No value removes the key.
    void setOptionalString(const QString& key, const std::optional<QString>& value);
    void setColor(const QString& key, const QColor& value);
    template <typename E> void setEnum(const QString& key, E value) { setString(key, rawValue(value)); }

    // The value-kind rules on a single stored value.
    static std::optional<bool> toBool(const QVariant& value);
    static std::optional<qint64> toInteger(const QVariant& value);
    static std::optional<double> toDouble(const QVariant& value);
    static std::optional<quint32> toDisplayID(const QVariant& value);
    static std::optional<QString> toText(const QVariant& value);
    static std::optional<QColor> toColor(const QVariant& value);
    // The stored form of a colour.
    static QVariantMap storedColor(const QColor& color);

private:
    UserDefaults* store_;
};
