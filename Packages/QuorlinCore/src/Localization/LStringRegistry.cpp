#include "Localization/LStringRegistry.h"

#include "Defaults/UserDefaults.h"
#include "Localization/StableFNVHash.h"
#include "Storage/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QThread>

#include <memory>
#include <utility>

QString LStringRegistry::Entry::hash() const
{
    return stableFNVHash(ko);
}

LStringRegistry::LStringRegistry() = default;

LStringRegistry& LStringRegistry::shared()
{
    static LStringRegistry* const registry = [] {
        auto* created = new LStringRegistry();
        // Whoever asks first, the registry belongs to the main thread, where its list lives.
        if (QCoreApplication* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *registry;
}

void LStringRegistry::registerText(const QString& ko, const QString& en, const QString& km)
{
    {
        QMutexLocker locker(&lock_);
        if (seen_.contains(ko))
            return;
        seen_.insert(ko);
    }
    const Entry entry{ko, ko, en, km};
    queueOnMainThread([this, entry] { appendEntry(entry); });
}

void LStringRegistry::appendEntry(const Entry& entry)
{
    {
        QMutexLocker locker(&entriesLock_);
        for (const Entry& existing : std::as_const(entries_)) {
            if (existing.id == entry.id)
                return;
        }
        entries_.append(entry);
    }
    emit entriesChanged();
}

QList<LStringRegistry::Entry> LStringRegistry::entries() const
{
    QMutexLocker locker(&entriesLock_);
    return entries_;
}

void LStringRegistry::queueOnMainThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // No event loop to hand over to (command-line tools): do it now.
        work();
        return;
    }
    QPointer<LStringRegistry> weak(this);
    QMetaObject::invokeMethod(
        app,
        [weak, work = std::move(work)] {
            if (weak)
                work();
        },
        Qt::QueuedConnection);
}

QString LStringRegistry::overrideKey(const QString& hash, AppLanguage language)
{
    return QString::fromLatin1(overrideKeyPrefix) + rawValue(language) + QLatin1Char('.') + hash;
}

std::optional<QString> LStringRegistry::override(const Entry& entry, AppLanguage language) const
{
    const QVariant stored = UserDefaults::standard().value(overrideKey(entry.hash(), language));
    if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty())
        return std::nullopt;
    return stored.toString();
}

void LStringRegistry::setOverride(const Entry& entry, AppLanguage language, const QString& text)
{
    const QString key = overrideKey(entry.hash(), language);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        UserDefaults::standard().remove(key);
    else
        UserDefaults::standard().setValue(key, trimmed);
    queueOnMainThread([this] { emit willChange(); });
}

void LStringRegistry::clearAllOverrides()
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString prefix = QString::fromLatin1(overrideKeyPrefix);
    for (const QString& key : defaults.allKeys()) {
        if (key.startsWith(prefix))
            defaults.remove(key);
    }
    queueOnMainThread([this] { emit willChange(); });
}

int LStringRegistry::overrideCount() const
{
    const QString prefix = QString::fromLatin1(overrideKeyPrefix);
    int count = 0;
    for (const QString& key : UserDefaults::standard().allKeys()) {
        if (key.startsWith(prefix))
            ++count;
    }
    return count;
}

bool LStringRegistry::exportTemplate(AppLanguage language, const QString& filePath) const
{
    const QString code = rawValue(language);
    QJsonArray array;
    for (const Entry& entry : entries()) {
        QString text;
        if (const std::optional<QString> stored = override(entry, language)) {
            text = *stored;
        } else {
            switch (language) {
            case AppLanguage::korean:
                text = entry.ko;
                break;
            case AppLanguage::english:
                text = entry.en;
                break;
            case AppLanguage::khmer:
                text = entry.km.isEmpty() ? entry.en : entry.km;
                break;
            case AppLanguage::japanese:
            case AppLanguage::chinese:
                break;
            }
        }
        QJsonObject object{{QStringLiteral("ko"), entry.ko}};
        object.insert(code, text);  // for Korean this replaces "ko" itself
        array.append(object);
    }

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QJsonDocument writes the keys of each object sorted.
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int LStringRegistry::importTranslations(AppLanguage language, const QString& filePath)
{
    // Only a regular file of a sensible size, opened without waiting.
    const std::unique_ptr<QFile> file = RegularFile::openForReading(filePath);
    if (!file || file->size() > maximumTranslationFileBytes)
        return 0;
    const QByteArray bytes = file->read(maximumTranslationFileBytes + 1);
    if (bytes.size() > maximumTranslationFileBytes)
        return 0;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return 0;
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return 0;
        const QJsonObject object = element.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.value().isString())
                return 0;
        }
    }

    QHash<QString, Entry> byKorean;
    for (const Entry& entry : entries())
        byKorean.insert(entry.ko, entry);

    const QString code = rawValue(language);
    int imported = 0;
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        if (!object.contains(QStringLiteral("ko")) || !object.contains(code))
            continue;
        const QString ko = object.value(QStringLiteral("ko")).toString();
        const QString text = object.value(code).toString();
        const auto entry = byKorean.constFind(ko);
        if (text.isEmpty() || entry == byKorean.constEnd())
            continue;
        setOverride(entry.value(), language, text);
        ++imported;
    }
    return imported;
}

bool LStringRegistry::exportKmTemplate(const QString& filePath) const
{
    return exportTemplate(AppLanguage::khmer, filePath);
}

int LStringRegistry::importKmTranslations(const QString& filePath)
{
    return importTranslations(AppLanguage::khmer, filePath);
}
