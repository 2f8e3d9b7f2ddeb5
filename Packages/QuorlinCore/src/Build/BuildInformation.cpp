#include "Build/BuildInformation.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {

QMutex overridesMutex;

QVariantMap& overrides()
{
    static QVariantMap map;
    return map;
}

QStringList& removedKeys()
{
    static QStringList keys;
    return keys;
}

}  // namespace

QVariantMap BuildInformation::compiledIn()
{
    static const QVariantMap map = [] {
        QFile file(QStringLiteral(":/quorlin/buildinfo.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QVariantMap{};
        return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
    }();
    return map;
}

QVariant BuildInformation::value(const QString& key)
{
    {
        QMutexLocker lock(&overridesMutex);
        if (removedKeys().contains(key))
            return {};
        const auto it = overrides().constFind(key);
        if (it != overrides().constEnd())
            return it.value();
    }
    return compiledIn().value(key);
}

QString BuildInformation::string(const QString& key)
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QString BuildInformation::version()
{
    return string(QString::fromLatin1(versionKey));
}

QString BuildInformation::buildNumber()
{
    return string(QString::fromLatin1(buildNumberKey));
}

void BuildInformation::setOverride(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&overridesMutex);
    overrides().remove(key);
    removedKeys().removeAll(key);
    if (value.isValid())
        overrides().insert(key, value);
    else
        removedKeys().append(key);
}

void BuildInformation::resetOverrides()
{
    QMutexLocker lock(&overridesMutex);
    overrides().clear();
    removedKeys().clear();
}
