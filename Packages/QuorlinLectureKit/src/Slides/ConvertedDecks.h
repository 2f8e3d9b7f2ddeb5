#pragma once

#include "Slides/SlideDeckDocument.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QString>
#include <QUuid>
#include <QWaitCondition>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

// A fresh name part: upper-case hex digits and dashes.
inline QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The SHA-256 of a file's bytes; nothing when it cannot be read whole.
inline std::optional<QByteArray> contentDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

// The conversions of this process, so that a deck is not converted again while an earlier
// conversion of the same bytes is held or under way (converting takes the converter seconds of
// processor time): the replay's deck while a split draws part 2's thumbnail, the same deck again
// for the part shown after the split. Each is known by its deck's canonical path and the digest
// of the bytes it was converted from; a load reads an earlier PDF only when the deck's bytes
// still have that digest, and converts itself otherwise.
struct EarlierConversion {
    QByteArray digest;
    std::shared_ptr<OwnedFile> pdf; // a link of the earlier PDF in the new load's own folder
};

class ConvertedDecks {
    struct Waiter;
    struct Record {
        QString source; // the deck's canonical path
        bool running = true;
        QByteArray digest;
        std::weak_ptr<OwnedFile> pdf; // once converted
        std::vector<std::shared_ptr<Waiter>> waiters;
    };
    struct Waiter {
        QString folder;
        bool answered = false;
        std::optional<EarlierConversion> answer;
    };

public:
    // A conversion under way, until it ends (or its load is dropped before it ran).
    class Running {
    public:
        explicit Running(std::shared_ptr<Record> record)
            : record_(std::move(record))
        {
        }
        ~Running() { finish({}, nullptr); }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        // Its PDF (none: it failed, or the deck changed meanwhile) goes to the loads waiting for it.
        void finish(const QByteArray& digest, const std::shared_ptr<OwnedFile>& pdf)
        {
            const QMutexLocker lock(&mutex());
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
            changed().wakeAll();
        }

    private:
        std::shared_ptr<Record> record_;
    };

    // What a load of a converted kind does first.
    struct Plan {
        std::optional<EarlierConversion> earlier; // a PDF held by another deck, linked already
        std::shared_ptr<Waiter> waiter; // a conversion of the deck under way, to wait for
        std::shared_ptr<Running> running; // else this load converts, and others may wait for it
    };

    // On the GUI thread, where loaders are destroyed: a PDF linked here cannot go before it is.
    static Plan plan(const QString& deckPath, const QString& folder)
    {
        Plan plan;
        const QString source = QFileInfo(deckPath).canonicalFilePath();
        if (source.isEmpty())
            return plan;
        const QMutexLocker lock(&mutex());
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

    // On the worker: the waiter's answer once the conversion it waits for ends, or nothing when
    // it fails, the limit passes or the load is cancelled.
    static std::optional<EarlierConversion> wait(
        Waiter& waiter, std::chrono::milliseconds limit, const std::function<bool()>& cancelled)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        QMutexLocker lock(&mutex());
        while (!waiter.answered && !cancelled() && std::chrono::steady_clock::now() < deadline)
            changed().wait(&mutex(), QDeadlineTimer(100));
        return std::exchange(waiter.answer, std::nullopt);
    }

    // A conversion this load makes after all (it waited, or found the deck changed).
    static std::shared_ptr<Running> begin(const QString& deckPath)
    {
        auto record = std::make_shared<Record>();
        record->source = QFileInfo(deckPath).canonicalFilePath();
        const QMutexLocker lock(&mutex());
        prune();
        entries().push_back(record);
        return std::make_shared<Running>(record);
    }

    // A PDF this load reads that others may read too while it holds it.
    static void remember(const QString& deckPath, const QByteArray& digest, const std::shared_ptr<OwnedFile>& pdf)
    {
        auto record = std::make_shared<Record>();
        record->source = QFileInfo(deckPath).canonicalFilePath();
        record->running = false;
        record->digest = digest;
        record->pdf = pdf;
        const QMutexLocker lock(&mutex());
        prune();
        entries().push_back(std::move(record));
    }

private:
    static std::optional<EarlierConversion> linked(
        const OwnedFile& pdf, const QByteArray& digest, const QString& folder)
    {
        const QString link
            = QDir(folder).filePath(QStringLiteral("converted-") + newUuidText() + QStringLiteral(".pdf"));
        if (::link(QFile::encodeName(pdf.path()).constData(), QFile::encodeName(link).constData()) != 0)
            return std::nullopt;
        return EarlierConversion { digest, std::make_shared<OwnedFile>(link) };
    }
    static QMutex& mutex()
    {
        static QMutex instance;
        return instance;
    }
    static QWaitCondition& changed()
    {
        static QWaitCondition instance;
        return instance;
    }
    static std::vector<std::shared_ptr<Record>>& entries()
    {
        static std::vector<std::shared_ptr<Record>> instance;
        return instance;
    }
    // Conversions that failed, and those no deck holds any more (their files are gone).
    static void prune()
    {
        std::erase_if(entries(), [](const std::shared_ptr<Record>& record) {
            return !record->running && (record->digest.isEmpty() || record->pdf.expired());
        });
    }
};
