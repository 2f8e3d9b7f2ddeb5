#include "Preferences/Kit/PreferenceValueText.h"

#include <algorithm>
#include <cmath>

namespace {

QString truncated(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::trunc(std::clamp(value, -1e15, 1e15))));
}

} // namespace

QString PreferenceValueText::percent(double fraction)
{
    return truncated(fraction * 100.0 + 1e-9) + QLatin1Char('%');
}

QString PreferenceValueText::whole(double value, const QString& unit)
{
    return truncated(value) + unit;
}

QString PreferenceValueText::seconds(double value)
{
    return QString::asprintf("%.1fs", value);
}

QString PreferenceValueText::factor(double value)
{
    return QString::asprintf("%.1f", value) + QChar(0x00D7);
}
