#pragma once

#include <QMutex>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <memory>

// The application's key-value store: one JSON file per domain in the XDG config folder
// ($XDG_CONFIG_HOME/tarnel/quorlin.json for the standard domain). Values are typed: bool,
// integer, double, string, arrays, dictionaries, byte data and date-times survive a round trip
// with their type. Every member may be called from any thread.
class UserDefaults {
public:
    static constexpr const char* organization = "tarnel";
    static constexpr const char* standardDomain = "quorlin";
    static constexpr const char* formerProductDomain = "vostik";

    // The standard domain, opened on first use.
    static UserDefaults& standard();
    // The former product's domain, read once by the settings migration.
    static UserDefaults& formerProduct();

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
    void remove(const QString& key);
    QStringList allKeys() const;
    void clear();
    // Writes pending changes to disk and picks up changes made by other processes.
    void sync();
    QString fileName() const;

    // The registered QSettings format behind every store ("json").
    static QSettings::Format jsonFormat();

private:
    mutable QMutex mutex_;
    std::unique_ptr<QSettings> settings_;
};
