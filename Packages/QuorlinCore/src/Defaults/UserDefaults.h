#pragma once

#include <QMutex>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// The application's key-value store: one JSON file per domain in the XDG config folder
// ($XDG_CONFIG_HOME/tarnel/quorlin.json for the standard domain). Values are typed: bool,
// integer, double, string, arrays, dictionaries, byte data and date-times survive a round trip
// with their type. Every member may be called from any thread.
//
// A file that is not a regular file (a FIFO, a device, a folder) is never opened: it is moved
// aside like a file that does not parse, and the store starts empty. A change that cannot be
// written keeps its value in memory; the first such failure of a store is logged with the
// system's reason and reported once to the write-failure handler.
class UserDefaults {
public:
    static constexpr const char* organization = "tarnel";
    static constexpr const char* standardDomain = "quorlin";
    static constexpr const char* formerProductDomain = "vostik";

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
    // How many times any store has written its file in this process (tests, diagnostics).
    static quint64 fileWritesSoFar();

    // Called (on the writing thread) the first time in a run that a store cannot write its file,
    // with the file and the system's reason. The application tells the user.
    using WriteFailureHandler = std::function<void(const QString& fileName, const QString& reason)>;
    static void setWriteFailureHandler(WriteFailureHandler handler);

    // The registered QSettings format behind every store ("json").
    static QSettings::Format jsonFormat();

private:
    void open(const QString& filePath);
    void startOver(const QString& filePath);
    void syncAndCheck();

    mutable QMutex mutex_;
    std::unique_ptr<QSettings> settings_;
    bool lastWriteSucceeded_ = true;
    bool failureReported_ = false;
};
