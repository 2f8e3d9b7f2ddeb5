#include "Defaults/UserDefaults.h"

#include "Logging/QuorlinLog.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Byte data and date-times have no JSON form of their own; they are stored as one-key objects.
constexpr const char* dataTag = "$data";
constexpr const char* dateTag = "$date";

QJsonValue toJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray:
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        return QJsonObject{{dateTag, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList())
            array.append(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    default:
        return value.toString();
    }
}

QVariant fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // Whole numbers written as integers read back as integers.
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return v.toLongLong();
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& element : value.toArray())
            list.append(fromJson(element));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.size() == 1 && object.contains(dataTag) && object.value(dataTag).isString())
            return QByteArray::fromBase64(object.value(dataTag).toString().toLatin1());
        if (object.size() == 1 && object.contains(dateTag) && object.value(dateTag).isString())
            return QDateTime::fromString(object.value(dateTag).toString(), Qt::ISODateWithMs);
        QVariantMap map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default:
        return {};
    }
}

// A file that does not parse is kept aside before QSettings can replace it, so that nothing the
// user had is lost; the store then starts from the in-code defaults.
void keepUnreadableFile(QIODevice& device)
{
    auto* file = qobject_cast<QFile*>(&device);
    if (!file || file->fileName().isEmpty())
        return;
    const QString aside = file->fileName() + ".unreadable-" +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (QFile::copy(file->fileName(), aside))
        quorlinLog(QStringLiteral("Quorlin: settings file unreadable, kept as %1").arg(aside));
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        keepUnreadableFile(device);
        return false;
    }
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), toJson(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

}  // namespace

QSettings::Format UserDefaults::jsonFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson, Qt::CaseSensitive);
    return format;
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults(QString::fromLatin1(organization), QString::fromLatin1(standardDomain));
    return defaults;
}

UserDefaults& UserDefaults::formerProduct()
{
    static UserDefaults defaults(QString::fromLatin1(organization), QString::fromLatin1(formerProductDomain));
    return defaults;
}

UserDefaults::UserDefaults(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, jsonFormat()))
{
}

UserDefaults::UserDefaults(const QString& organization, const QString& application)
    : settings_(std::make_unique<QSettings>(jsonFormat(), QSettings::UserScope, organization, application))
{
}

UserDefaults::~UserDefaults() = default;

QVariant UserDefaults::value(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return settings_->value(key);
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return settings_->contains(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&mutex_);
    if (!value.isValid()) {
        settings_->remove(key);
    } else {
        settings_->setValue(key, value);
    }
    settings_->sync();
}

void UserDefaults::remove(const QString& key)
{
    QMutexLocker lock(&mutex_);
    settings_->remove(key);
    settings_->sync();
}

QStringList UserDefaults::allKeys() const
{
    QMutexLocker lock(&mutex_);
    return settings_->allKeys();
}

void UserDefaults::clear()
{
    QMutexLocker lock(&mutex_);
    settings_->clear();
    settings_->sync();
}

void UserDefaults::sync()
{
    QMutexLocker lock(&mutex_);
    settings_->sync();
}

QString UserDefaults::fileName() const
{
    QMutexLocker lock(&mutex_);
    return settings_->fileName();
}
