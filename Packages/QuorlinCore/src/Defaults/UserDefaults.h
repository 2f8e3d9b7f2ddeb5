#pragma once

#include <QuorlinPlatform/Platform/SystemFailure.h>

#include <QMutex>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The application's key-value store: one JSON file per domain in the XDG config folder
// ($XDG_CONFIG_HOME/tarnel/quorlin.json for the standard domain). Values are typed: bool,
// integer, double, string, arrays, dictionaries, byte data and date-times survive a round trip
// with their type. Every member may be called from any thread.
//
// A file that is not a regular file (a FIFO, a device, a folder) is never opened: it is moved
// aside like a file that does not parse, and the store starts empty. When it cannot be moved (a
// read-only folder), the store keeps its values in memory for the run and writes nothing; each
// change then counts as a write that failed. A change that cannot be
// written keeps its value in memory; the first such failure of a store is logged with the
// system's reason and reported once to the write-failure handler.
class UserDefaults {
public:
    static constexpr const char* organization = "tarnel";
    static constexpr const char* standardDomain = "quorlin";
    static constexpr const char* formerProductDomain = "vostik";
    // A larger file is not read: it is moved aside like one that does not parse.
    static constexpr qint64 maximumFileSize = 8 * 1024 * 1024;

    // The standard domain, opened on first use.
    static UserDefaults& standard();
    // The former product's domain, read once by the settings migration.
    static UserDefaults& formerProduct();
    // Forgets what the standard and former-product domains hold, removes their files and opens
    // them again where the configuration folder is now, as a process that has just started would
    // find them. For test programs that run many cases in one process.
    static void startStandardDomainsOver();

    // A store over an explicit file (tests, tools).
    explicit UserDefaults(const QString& filePath);
    UserDefaults(const QString& organization, const QString& application);
    ~UserDefaults();

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The stored value, or an invalid QVariant when the key is missing.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    // Several values in one write (an invalid value removes its key).
    void setValues(const QVariantMap& values);
    void remove(const QString& key);
    QStringList allKeys() const;
    void clear();
    // Writes pending changes to disk and picks up changes made by other processes.
    void sync();
    QString fileName() const;

    // Whether the latest write reached the file.
    bool lastWriteSucceeded() const;
    // Whether the values live in memory only, the file's path naming something that may not be
    // opened (a FIFO that could not be moved aside).
    bool isInMemoryOnly() const;
    // How many times any store has written its file in this process (tests, diagnostics).
    static quint64 fileWritesSoFar();

    // Called (on the writing thread) the first time in a run that a store cannot write its file,
    // with the file and the kind of failure (put in words with PlainReasons, not within the
    // handler's call: the words are themselves looked up in the defaults). The application tells
    // the user.
    using WriteFailureHandler = std::function<void(const QString& fileName, SystemFailure failure)>;
    static void setWriteFailureHandler(WriteFailureHandler handler);

    // The registered QSettings format behind every store ("json").
    static QSettings::Format jsonFormat();

private:
    void open(const QString& filePath);
    void startOver(const QString& filePath);
    void syncAndCheck();
    // Sets the value, or removes the key for an invalid one (mutex_ held).
    void store(const QString& key, const QVariant& value);
    QString fileNameLocked() const;

    mutable QMutex mutex_;
    std::unique_ptr<QSettings> settings_;
    // The values when the file may not be opened (then settings_ is empty).
    std::optional<QVariantMap> memory_;
    QString memoryPath_;
    bool lastWriteSucceeded_ = true;
    bool failureReported_ = false;
};
