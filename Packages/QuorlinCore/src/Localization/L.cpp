#include "Localization/L.h"

// Placeholder until the text registry and language choice land: English.
QString L::t(const QString& ko, const QString& en, const QString& km)
{
    Q_UNUSED(ko);
    Q_UNUSED(km);
    return en;
}
