#pragma once

#include "Slides/SlideDeckDocument.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A PDF converted earlier from the same bytes, for a new load of a deck.
struct EarlierConversion {
    QByteArray digest;
    std::shared_ptr<OwnedFile> pdf; // a link of the earlier PDF in the new load's own folder
};

// The conversions of this process, so that a deck is not converted again while an earlier
// conversion of the same bytes is held or under way (converting takes the converter seconds of
// processor time): the replay's deck while a split draws part 2's thumbnail, the same deck again
// for the part shown after the split. Each is known by its deck's canonical path and the digest
// of the bytes it was converted from; a load reads an earlier PDF only when the deck's bytes
// still have that digest, and converts itself otherwise.
class ConvertedDecks {
    struct Waiter;
    struct Record;

public:
    // A conversion under way, until it ends (or its load is dropped before it ran).
    class Running {
    public:
        explicit Running(std::shared_ptr<Record> record);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        // Its PDF (none: it failed, or the deck changed meanwhile) goes to the loads waiting for it.
        void finish(const QByteArray& digest, const std::shared_ptr<OwnedFile>& pdf);

    private:
        std::shared_ptr<Record> record_;
    };

    // What a load of a converted kind does first.
    struct Plan {
        std::optional<EarlierConversion> earlier; // a PDF held by another deck, linked already
        std::shared_ptr<Waiter> waiter; // a conversion of the deck under way, to wait for
        std::shared_ptr<Running> running; // else this load converts, and others may wait for it
    };

    // The SHA-256 of a file's bytes; nothing when it cannot be read whole.
    static std::optional<QByteArray> contentDigest(const QString& path);
    // A fresh name for a converted PDF in the folder ("converted-<UUID>.pdf").
    static QString newPdfPath(const QString& folder);

    // On the GUI thread, where loaders are destroyed: a PDF linked here cannot go before it is.
    static Plan plan(const QString& deckPath, const QString& folder);
    // On the worker: the waiter's answer once the conversion it waits for ends, or nothing when
    // it fails, the limit passes or the load is cancelled.
    static std::optional<EarlierConversion> wait(
        Waiter& waiter, std::chrono::milliseconds limit, const std::function<bool()>& cancelled);
    // A conversion this load makes after all (it waited, or found the deck changed).
    static std::shared_ptr<Running> begin(const QString& deckPath);
    // A PDF this load reads that others may read too while it holds it.
    static void remember(const QString& deckPath, const QByteArray& digest, const std::shared_ptr<OwnedFile>& pdf);

private:
    // A hard link of the PDF in the folder, under a fresh name (nothing when it cannot be made:
    // another file system).
    static std::optional<EarlierConversion> linked(
        const OwnedFile& pdf, const QByteArray& digest, const QString& folder);
    // Conversions that failed, and those no deck holds any more (their files are gone). Called
    // with the record's lock held.
    static void prune();
    static std::vector<std::shared_ptr<Record>>& entries();
};
