#include "Defaults/UserDefaults.h"

#include "Logging/QuorlinLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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

// A file that does not parse is moved aside before QSettings can replace it, so that nothing the
// user had is lost and the next start does not meet (and keep) it again; the store then starts
// from the in-code defaults.
void keepUnreadableFile(QIODevice& device)
{
    auto* file = qobject_cast<QFile*>(&device);
    if (!file || file->fileName().isEmpty())
        return;
    const QString aside = file->fileName() + ".unreadable-" +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    if (QFile::rename(file->fileName(), aside))
        quorlinLog(QStringLiteral("Quorlin: settings file unreadable, kept as %1").arg(quorlinQuoted(aside)));
    else
        quorlinLog(QStringLiteral("Quorlin: settings file unreadable and cannot be kept aside path=%1")
                       .arg(quorlinQuoted(file->fileName())));
}

// A settings path that names something other than a regular file (a FIFO would block the start
// for ever, a device would be read without end) is moved aside without being opened. False when
// it is still there: then nothing may open that path.
bool moveAsideIfNotRegular(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return true;
    const QString aside = path + ".unreadable-" +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
        quorlinLog(QStringLiteral("Quorlin: settings path is not a regular file, moved to %1").arg(quorlinQuoted(aside)));
        return true;
    }
    quorlinLog(QStringLiteral("Quorlin: settings path is not a regular file and cannot be moved path=%1 error=%2")
                   .arg(quorlinQuoted(path), QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

// The system's error number of why nothing can be written next to `path` (0 when none is found).
int writeFailureCode(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return errno;
    QTemporaryFile probe(folder + QStringLiteral("/.quorlin-write-probe-XXXXXX"));
    if (!probe.open())
        return errno;
    if (probe.write(QByteArray(64 * 1024, ' ')) < 0 || !probe.flush())
        return errno;
    if (info.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return errno;
    return 0;
}

QMutex failureHandlerMutex;
UserDefaults::WriteFailureHandler& failureHandler()
{
    static UserDefaults::WriteFailureHandler handler;
    return handler;
}

QString standardFilePath(const QString& organization, const QString& application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + organization
        + QLatin1Char('/') + application + QStringLiteral(".json");
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    // A settings file is a few kilobytes: one far larger is not ours and is not read into memory.
    if (device.size() > UserDefaults::maximumFileSize) {
        keepUnreadableFile(device);
        return false;
    }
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

std::atomic<quint64> fileWrites {0};

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    ++fileWrites;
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

void UserDefaults::startStandardDomainsOver()
{
    standard().startOver(standardFilePath(QString::fromLatin1(organization), QString::fromLatin1(standardDomain)));
    formerProduct().startOver(
        standardFilePath(QString::fromLatin1(organization), QString::fromLatin1(formerProductDomain)));
}

void UserDefaults::startOver(const QString& filePath)
{
    QMutexLocker lock(&mutex_);
    settings_.reset();
    memory_.reset();
    QFile::remove(filePath);
    open(filePath);
    lastWriteSucceeded_ = true;
    failureReported_ = false;
}

UserDefaults::UserDefaults(const QString& filePath)
{
    open(filePath);
}

UserDefaults::UserDefaults(const QString& organization, const QString& application)
{
    open(standardFilePath(organization, application));
}

void UserDefaults::open(const QString& filePath)
{
    if (!moveAsideIfNotRegular(filePath)) {
        // Not even QSettings may look at it (it reads the file again at every sync): the values
        // live in memory for this run, starting from the defaults.
        memoryPath_ = filePath;
        memory_.emplace();
        quorlinLog(QStringLiteral("Quorlin: settings start from the defaults and are kept in memory only; changes "
                                  "will not be saved path=%1")
                       .arg(quorlinQuoted(filePath)));
        return;
    }
    settings_ = std::make_unique<QSettings>(filePath, jsonFormat());
    // A file that did not parse has been moved aside while it was read: start over without it,
    // so that the store's status speaks only of what happens from here on.
    if (settings_->status() == QSettings::FormatError)
        settings_ = std::make_unique<QSettings>(filePath, jsonFormat());
}

quint64 UserDefaults::fileWritesSoFar()
{
    return fileWrites.load();
}

void UserDefaults::setWriteFailureHandler(WriteFailureHandler handler)
{
    QMutexLocker lock(&failureHandlerMutex);
    failureHandler() = std::move(handler);
}

bool UserDefaults::lastWriteSucceeded() const
{
    QMutexLocker lock(&mutex_);
    return lastWriteSucceeded_;
}

void UserDefaults::syncAndCheck()
{
    if (memory_) {
        lastWriteSucceeded_ = false;
    } else {
        settings_->sync();
        lastWriteSucceeded_ = settings_->status() == QSettings::NoError;
    }
    if (lastWriteSucceeded_ || failureReported_)
        return;
    failureReported_ = true;
    const QString file = fileNameLocked();
    // The log has the system's words; the user reads plain words of the interface language.
    const int code = memory_ ? 0 : writeFailureCode(file);
    const QString logged = memory_ ? QStringLiteral("not a regular file")
        : code != 0               ? QString::fromLocal8Bit(std::strerror(code))
                                  : QStringLiteral("unknown");
    // Put in words by the handler: the words are looked up in these very defaults, whose lock is held.
    const SystemFailure failure = memory_ ? SystemFailure::notRegularFile : SystemFailures::ofErrno(code);
    quorlinLog(QStringLiteral("Quorlin: settings cannot be saved path=%1 reason=%2 errno=%3")
                   .arg(quorlinQuoted(file), logged)
                   .arg(code));
    WriteFailureHandler handler;
    {
        QMutexLocker handlerLock(&failureHandlerMutex);
        handler = failureHandler();
    }
    if (handler)
        handler(file, failure);
}

UserDefaults::~UserDefaults() = default;

QVariant UserDefaults::value(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return memory_ ? memory_->value(key) : settings_->value(key);
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return memory_ ? memory_->contains(key) : settings_->contains(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&mutex_);
    store(key, value);
    syncAndCheck();
}

void UserDefaults::setValues(const QVariantMap& values)
{
    QMutexLocker lock(&mutex_);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store(it.key(), it.value());
    syncAndCheck();
}

void UserDefaults::remove(const QString& key)
{
    QMutexLocker lock(&mutex_);
    store(key, QVariant());
    syncAndCheck();
}

QStringList UserDefaults::allKeys() const
{
    QMutexLocker lock(&mutex_);
    return memory_ ? memory_->keys() : settings_->allKeys();
}

void UserDefaults::clear()
{
    QMutexLocker lock(&mutex_);
    if (memory_)
        memory_->clear();
    else
        settings_->clear();
    syncAndCheck();
}

void UserDefaults::sync()
{
    QMutexLocker lock(&mutex_);
    syncAndCheck();
}

QString UserDefaults::fileName() const
{
    QMutexLocker lock(&mutex_);
    return fileNameLocked();
}

QString UserDefaults::fileNameLocked() const
{
    return memory_ ? memoryPath_ : settings_->fileName();
}

bool UserDefaults::isInMemoryOnly() const
{
    QMutexLocker lock(&mutex_);
    return memory_.has_value();
}

void UserDefaults::store(const QString& key, const QVariant& value)
{
    if (memory_) {
        if (value.isValid())
            memory_->insert(key, value);
        else
            memory_->remove(key);
    } else if (value.isValid()) {
        settings_->setValue(key, value);
    } else {
        settings_->remove(key);
    }
}
