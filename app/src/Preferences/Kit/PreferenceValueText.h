#pragma once

#include <QString>

// Every number the preferences show is formed here: whole numbers by truncation toward zero,
// fractions as percentages, one-decimal seconds and factors, the unit without a space.
class PreferenceValueText {
public:
    PreferenceValueText() = delete;

    // trunc(value × 100) followed by "%": 0.58 reads "58%", 0.249999 "24%". A tiny allowance
    // keeps a fraction stored as 0.57999… (the nearest double to 0.58) from reading one low.
    static QString percent(double fraction);
    // The value truncated toward zero, then the unit: whole(130.9, "pt") is "130pt".
    static QString whole(double value, const QString& unit = QString());
    // "%.1fs": 0.4 reads "0.4s", 2 reads "2.0s".
    static QString seconds(double value);
    // "%.1f×": 2 reads "2.0×".
    static QString factor(double value);
};
