#pragma once

#include <QuorlinCore/Localization/AppLanguage.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Every text triple the application has looked up, keyed by its Korean text (the first triple
// seen for a Korean text is the one kept), plus the per-language text overrides stored in the
// standard user defaults under "langOverride." + language code + "." + stableFNVHash(Korean).
// Overrides can be exported to and imported from a translation template file (a JSON array of
// {"ko": …, <code>: …} objects).
//
// registerText() and the override reads may be called from any thread; the entry list is
// appended on the main thread (the GUI thread) and its signals are emitted there.
class LStringRegistry : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString id;  // always equal to ko
        QString ko;
        QString en;
        QString km;

        // The stable hash of the Korean text: the last part of the entry's override keys.
        QString hash() const;
        bool operator==(const Entry& other) const = default;
    };

    static LStringRegistry& shared();

    // Records the triple the first time its Korean text is seen; afterwards one lock and one
    // set probe. Called by L::t on every lookup.
    void registerText(const QString& ko, const QString& en, const QString& km);

    // The recorded entries, in the order each Korean text was first seen.
    QList<Entry> entries() const;

    // The stored override of the entry for the language; nothing when absent or empty.
    std::optional<QString> override(const Entry& entry, AppLanguage language) const;
    // Stores the text trimmed of white space and line breaks; an empty result removes the key.
    void setOverride(const Entry& entry, AppLanguage language, const QString& text);
    // Removes every override of every language.
    void clearAllOverrides();
    // The number of stored override keys of all languages.
    int overrideCount() const;

    // Writes the template of the language (pretty-printed, keys sorted, replacing the target
    // atomically). False when it could not be written.
    bool exportTemplate(AppLanguage language, const QString& filePath) const;
    // The largest translation file read.
    static constexpr qint64 maximumTranslationFileBytes = 16 * 1024 * 1024;
    // Reads a template and stores its non-empty texts as overrides of registered entries.
    // Returns how many it stored; 0 for a file that cannot be read (not a regular file, larger
    // than maximumTranslationFileBytes) or has another shape.
    int importTranslations(AppLanguage language, const QString& filePath);
    bool exportKmTemplate(const QString& filePath) const;
    int importKmTranslations(const QString& filePath);

    // The user-defaults key prefix shared by every override.
    static constexpr const char* overrideKeyPrefix = "langOverride.";

signals:
    // The entry list grew.
    void entriesChanged();
    // Overrides are about to change: observers redraw their texts.
    void willChange();

private:
    LStringRegistry();
    static QString overrideKey(const QString& hash, AppLanguage language);
    // Runs the function on the main thread later, unless the registry is gone by then.
    void queueOnMainThread(std::function<void()> work);
    void appendEntry(const Entry& entry);

    mutable QMutex lock_;  // guards seen_
    QSet<QString> seen_;
    mutable QMutex entriesLock_;
    QList<Entry> entries_;
};
