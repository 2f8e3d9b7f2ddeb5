#include "Settings/SettingsDefaults.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

const QString redKey = QStringLiteral("red");
const QString greenKey = QStringLiteral("green");
const QString blueKey = QStringLiteral("blue");
const QString alphaKey = QStringLiteral("alpha");

bool isSignedInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

bool isUnsignedInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatingPoint(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A whole double within the signed 64-bit range, converted; nothing otherwise.
std::optional<qint64> settingsWholeNumber(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(value) || std::trunc(value) != value || value < -limit || value >= limit)
        return std::nullopt;
    return static_cast<qint64>(value);
}

} // namespace

SettingsDefaults::SettingsDefaults(UserDefaults& store)
    : store_(&store)
{
}

std::optional<bool> SettingsDefaults::toBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const std::optional<qint64> number = (isSignedInteger(value) || isUnsignedInteger(value) || isFloatingPoint(value))
        ? toInteger(value)
        : std::nullopt;
    if (number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}

std::optional<qint64> SettingsDefaults::toInteger(const QVariant& value)
{
    if (isSignedInteger(value))
        return value.toLongLong();
    if (isUnsignedInteger(value)) {
        const qulonglong number = value.toULongLong();
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (isFloatingPoint(value))
        return settingsWholeNumber(value.toDouble());
    return std::nullopt;
}

std::optional<double> SettingsDefaults::toDouble(const QVariant& value)
{
    if (isFloatingPoint(value)) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }
    if (isSignedInteger(value)) {
        const qint64 number = value.toLongLong();
        const double converted = static_cast<double>(number);
        // Exact only when the double names the same integer (always below 2^53).
        if (settingsWholeNumber(converted) != number)
            return std::nullopt;
        return converted;
    }
    if (isUnsignedInteger(value)) {
        const qulonglong number = value.toULongLong();
        const double converted = static_cast<double>(number);
        if (converted >= 18446744073709551616.0 || static_cast<qulonglong>(converted) != number)
            return std::nullopt;
        return converted;
    }
    return std::nullopt;
}

std::optional<quint32> SettingsDefaults::toDisplayID(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return std::nullopt;
    const std::optional<qint64> number = toInteger(value);
    if (!number || *number < 0 || *number > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return static_cast<quint32>(*number);
}

std::optional<QString> SettingsDefaults::toText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (isSignedInteger(value))
        return QString::number(value.toLongLong());
    if (isUnsignedInteger(value))
        return QString::number(value.toULongLong());
    if (isFloatingPoint(value))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

std::optional<QColor> SettingsDefaults::toColor(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    double components[4] = {};
    const QString* keys[4] = { &redKey, &greenKey, &blueKey, &alphaKey };
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> component = toDouble(map.value(*keys[i]));
        if (!component || *component < 0.0 || *component > 1.0)
            return std::nullopt;
        components[i] = *component;
    }
    return QColor::fromRgbF(static_cast<float>(components[0]), static_cast<float>(components[1]),
        static_cast<float>(components[2]), static_cast<float>(components[3]));
}

QVariantMap SettingsDefaults::storedColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return QVariantMap { { redKey, rgb.redF() }, { greenKey, rgb.greenF() }, { blueKey, rgb.blueF() },
        { alphaKey, rgb.alphaF() } };
}

bool SettingsDefaults::boolValue(const QString& key, bool fallback) const
{
    return storedBool(key).value_or(fallback);
}

std::optional<bool> SettingsDefaults::storedBool(const QString& key) const
{
    return toBool(store_->value(key));
}

std::optional<int> SettingsDefaults::storedInteger(const QString& key) const
{
    const QVariant value = store_->value(key);
    if (value.typeId() == QMetaType::Bool)
        return std::nullopt;
    const std::optional<qint64> number = toInteger(value);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

int SettingsDefaults::integerValue(const QString& key, int fallback) const
{
    return storedInteger(key).value_or(fallback);
}

double SettingsDefaults::doubleValue(const QString& key, double fallback) const
{
    return toDouble(store_->value(key)).value_or(fallback);
}

int SettingsDefaults::integerValue(const QString& key, int fallback, int minimum, int maximum) const
{
    return std::clamp(integerValue(key, fallback), minimum, maximum);
}

double SettingsDefaults::doubleValue(const QString& key, double fallback, double minimum, double maximum) const
{
    const double value = doubleValue(key, fallback);
    if (std::isnan(value))
        return std::clamp(fallback, minimum, maximum);
    return std::clamp(value, minimum, maximum);
}

quint32 SettingsDefaults::displayIDValue(const QString& key, quint32 fallback) const
{
    return toDisplayID(store_->value(key)).value_or(fallback);
}

QString SettingsDefaults::stringValue(const QString& key, const QString& fallback) const
{
    return optionalStringValue(key).value_or(fallback);
}

std::optional<QString> SettingsDefaults::optionalStringValue(const QString& key) const
{
    return toText(store_->value(key));
}

QColor SettingsDefaults::colorValue(const QString& key, const QColor& fallback) const
{
    return toColor(store_->value(key)).value_or(fallback);
}

void SettingsDefaults::setBool(const QString& key, bool value)
{
    store_->setValue(key, value);
}

void SettingsDefaults::setInteger(const QString& key, int value)
{
    store_->setValue(key, static_cast<qint64>(value));
}

void SettingsDefaults::setDouble(const QString& key, double value)
{
    store_->setValue(key, value);
}

void SettingsDefaults::setDisplayID(const QString& key, quint32 value)
{
    store_->setValue(key, static_cast<qint64>(value));
}

void SettingsDefaults::setString(const QString& key, const QString& value)
{
    store_->setValue(key, value);
}

void SettingsDefaults::setOptionalString(const QString& key, const std::optional<QString>& value)
{
    if (value)
        store_->setValue(key, *value);
    else
        store_->remove(key);
}

void SettingsDefaults::setColor(const QString& key, const QColor& value)
{
    if (!value.isValid())
        return; // an invalid colour has no stored form; the key keeps what it held
    store_->setValue(key, storedColor(value));
}
