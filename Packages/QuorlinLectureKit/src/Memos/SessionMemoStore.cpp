#include "Memos/SessionMemoStore.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/StableFNVHash.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A decimal page number: an optional sign and digits only, within the signed 64-bit range.
std::optional<qint64> pageNumber(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(name).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = name.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

SessionMemoStore::SessionMemoStore(QObject* parent, UserDefaults* defaults)
    : QObject(parent)
    , defaults_(defaults ? defaults : &UserDefaults::standard())
    , saveTimer_(this)
{
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(saveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &SessionMemoStore::flushPending);
}

SessionMemoStore::~SessionMemoStore() = default;

QString SessionMemoStore::key(const QString& deckPath)
{
    return QStringLiteral("sessionMemo.") + stableFNVHash(deckPath);
}

void SessionMemoStore::bind(const std::optional<QUrl>& deck)
{
    flushPending();
    boundDeck_ = deck;
    if (!deck) {
        currentKey_.reset();
        setMemos({});
        return;
    }
    currentKey_ = key(deck->isLocalFile() ? deck->toLocalFile() : deck->path());
    const QVariant stored = defaults_->value(*currentKey_);
    QMap<qint64, QString> loaded;
    if (stored.typeId() == QMetaType::QByteArray) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray(), &error);
        bool allStrings = document.isObject();
        const QJsonObject object = document.object();
        for (auto it = object.begin(); allStrings && it != object.end(); ++it)
            allStrings = it.value().isString();
        if (error.error == QJsonParseError::NoError && allStrings) {
            for (auto it = object.begin(); it != object.end(); ++it) {
                if (const std::optional<qint64> page = pageNumber(it.key()))
                    loaded.insert(*page, it.value().toString());
            }
        }
    }
    setMemos(loaded);
}

void SessionMemoStore::setMemo(const QString& text, qint64 page)
{
    QMap<qint64, QString> next = memos_;
    if (text.isEmpty())
        next.remove(page);
    else
        next.insert(page, text);
    setMemos(next);
    saveTimer_.start();
}

void SessionMemoStore::flushPending()
{
    saveTimer_.stop();
    if (!currentKey_)
        return;
    if (memos_.isEmpty()) {
        defaults_->remove(*currentKey_);
        return;
    }
    QJsonObject object;
    for (auto it = memos_.cbegin(); it != memos_.cend(); ++it)
        object.insert(QString::number(it.key()), it.value());
    defaults_->setValue(*currentKey_, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void SessionMemoStore::setMemos(const QMap<qint64, QString>& memos)
{
    emit objectWillChange();
    memos_ = memos;
    emit memosChanged(memos_);
}
