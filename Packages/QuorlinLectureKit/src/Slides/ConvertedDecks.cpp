#include "Slides/ConvertedDecks.h"

#include <QuorlinCore/Storage/RegularFile.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUuid>
#include <QWaitCondition>

#include <unistd.h>

#include <memory>
#include <utility>

struct ConvertedDecks::Record {
    QString source; // the deck's canonical path
    bool running = true;
    QByteArray digest;
    std::weak_ptr<OwnedFile> pdf; // once converted
    std::vector<std::shared_ptr<Waiter>> waiters;
};

struct ConvertedDecks::Waiter {
    QString folder;
    bool answered = false;
    std::optional<EarlierConversion> answer;
};

namespace {

// The lock over the record, and the news of a conversion that ended, for the loads that wait.
QMutex& convertedDecksMutex()
{
    static QMutex instance;
    return instance;
}

QWaitCondition& convertedDecksChanged()
{
    static QWaitCondition instance;
    return instance;
}

} // namespace

ConvertedDecks::Running::Running(std::shared_ptr<Record> record)
    : record_(std::move(record))
{
}

ConvertedDecks::Running::~Running()
{
    finish({}, nullptr);
}

void ConvertedDecks::Running::finish(const QByteArray& digest, const std::shared_ptr<OwnedFile>& pdf)
{
    const QMutexLocker lock(&convertedDecksMutex());
    if (!record_->running)
        return;
    record_->running = false;
    record_->digest = digest;
    record_->pdf = pdf;
    for (const std::shared_ptr<Waiter>& waiter : record_->waiters) {
        if (pdf)
            waiter->answer = linked(*pdf, digest, waiter->folder);
        waiter->answered = true;
    }
    record_->waiters.clear();
    convertedDecksChanged().wakeAll();
}

std::optional<QByteArray> ConvertedDecks::contentDigest(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(file.get()))
        return std::nullopt;
    return hash.result();
}

QString ConvertedDecks::newPdfPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("converted-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".pdf"));
}

ConvertedDecks::Plan ConvertedDecks::plan(const QString& deckPath, const QString& folder)
{
    Plan plan;
    const QString source = QFileInfo(deckPath).canonicalFilePath();
    if (source.isEmpty())
        return plan;
    const QMutexLocker lock(&convertedDecksMutex());
    prune();
    for (auto entry = entries().rbegin(); entry != entries().rend(); ++entry) {
        Record& record = **entry;
        if (record.source != source)
            continue;
        if (record.running) {
            plan.waiter = std::make_shared<Waiter>(Waiter { folder, false, std::nullopt });
            record.waiters.push_back(plan.waiter);
            return plan;
        }
        if (const std::shared_ptr<OwnedFile> held = record.pdf.lock()) {
            plan.earlier = linked(*held, record.digest, folder);
            if (plan.earlier)
                return plan;
        }
    }
    auto record = std::make_shared<Record>();
    record->source = source;
    entries().push_back(record);
    plan.running = std::make_shared<Running>(record);
    return plan;
}

std::optional<EarlierConversion> ConvertedDecks::wait(
    Waiter& waiter, std::chrono::milliseconds limit, const std::function<bool()>& cancelled)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QMutexLocker lock(&convertedDecksMutex());
    while (!waiter.answered && !cancelled() && std::chrono::steady_clock::now() < deadline)
        convertedDecksChanged().wait(&convertedDecksMutex(), QDeadlineTimer(100));
    return std::exchange(waiter.answer, std::nullopt);
}

std::shared_ptr<ConvertedDecks::Running> ConvertedDecks::begin(const QString& deckPath)
{
    auto record = std::make_shared<Record>();
    record->source = QFileInfo(deckPath).canonicalFilePath();
    const QMutexLocker lock(&convertedDecksMutex());
    prune();
    entries().push_back(record);
    return std::make_shared<Running>(record);
}

void ConvertedDecks::remember(const QString& deckPath, const QByteArray& digest, const std::shared_ptr<OwnedFile>& pdf)
{
    auto record = std::make_shared<Record>();
    record->source = QFileInfo(deckPath).canonicalFilePath();
    record->running = false;
    record->digest = digest;
    record->pdf = pdf;
    const QMutexLocker lock(&convertedDecksMutex());
    prune();
    entries().push_back(std::move(record));
}

std::optional<EarlierConversion> ConvertedDecks::linked(
    const OwnedFile& pdf, const QByteArray& digest, const QString& folder)
{
    const QString link = newPdfPath(folder);
    if (::link(QFile::encodeName(pdf.path()).constData(), QFile::encodeName(link).constData()) != 0)
        return std::nullopt;
    return EarlierConversion { digest, std::make_shared<OwnedFile>(link) };
}

void ConvertedDecks::prune()
{
    std::erase_if(entries(), [](const std::shared_ptr<Record>& record) {
        return !record->running && (record->digest.isEmpty() || record->pdf.expired());
    });
}

std::vector<std::shared_ptr<ConvertedDecks::Record>>& ConvertedDecks::entries()
{
    static std::vector<std::shared_ptr<Record>> instance;
    return instance;
}
