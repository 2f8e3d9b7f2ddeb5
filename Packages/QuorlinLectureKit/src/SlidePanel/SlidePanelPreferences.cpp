#include "SlidePanel/SlidePanelPreferences.h"

#include <QuorlinCore/Defaults/UserDefaults.h>

SlidePanelPreferences::SlidePanelPreferences(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
{
    const QVariant storedCollapsed = defaults_.value(QString::fromLatin1(collapsedKey));
    collapsed_ = storedCollapsed.typeId() == QMetaType::Bool && storedCollapsed.toBool();
    const QVariant storedMode = defaults_.value(QString::fromLatin1(layoutModeKey));
    layoutModeRaw_ = storedMode.typeId() == QMetaType::QString ? storedMode.toString() : QStringLiteral("list");
}

void SlidePanelPreferences::setCollapsed(bool value)
{
    emit objectWillChange();
    collapsed_ = value;
    emit collapsedChanged(value);
    defaults_.setValue(QString::fromLatin1(collapsedKey), value);
}

void SlidePanelPreferences::setLayoutModeRaw(const QString& value)
{
    emit objectWillChange();
    layoutModeRaw_ = value;
    emit layoutModeRawChanged(value);
    defaults_.setValue(QString::fromLatin1(layoutModeKey), value);
}
