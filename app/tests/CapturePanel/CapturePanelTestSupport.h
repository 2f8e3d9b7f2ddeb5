#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelCardLayout.h>
#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Defaults/UserDefaults.h>

#include <QStringList>
#include <QVariant>

// Runs a test as the given edition, with no stored card layout, and restores the build's edition.
class PanelEditionScope {
public:
    explicit PanelEditionScope(const QString& edition)
    {
        BuildInformation::setOverride(QString::fromLatin1(BuildInformation::editionKey), edition);
        UserDefaults::standard().remove(QString::fromLatin1(CapturePanelCardLayout::cardOrderKey));
        UserDefaults::standard().remove(QString::fromLatin1(CapturePanelCardLayout::collapsedCardsKey));
    }
    ~PanelEditionScope() { BuildInformation::resetOverrides(); }
    PanelEditionScope(const PanelEditionScope&) = delete;
    PanelEditionScope& operator=(const PanelEditionScope&) = delete;
};

inline QVariant storedPanelValue(const char* key)
{
    return UserDefaults::standard().value(QString::fromLatin1(key));
}

inline void storePanelValue(const char* key, const QVariant& value)
{
    UserDefaults::standard().setValue(QString::fromLatin1(key), value);
}

inline QStringList rawValues(const QList<CapturePanelCardID>& cards)
{
    QStringList values;
    for (const CapturePanelCardID card : cards)
        values << rawValue(card);
    return values;
}
