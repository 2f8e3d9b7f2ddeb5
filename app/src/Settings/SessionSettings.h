#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QString>
#include <QStringList>

#include <functional>

// Lecture-session preferences. An empty (or blank) folder path means the default session folder.
class SessionSettings : public SettingsGroup {
    Q_OBJECT
public:
    explicit SessionSettings(QObject* parent = nullptr);

    bool autoRecordSession() const { return autoRecordSession_; }
    void setAutoRecordSession(bool value);
    QString sessionStoragePath() const { return sessionStoragePath_; }
    void setSessionStoragePath(const QString& value);

    // Reads every key and assigns it, in declaration order.
    void reload(SettingsDefaults defaults);
    // From now on writes every assignment straight back to its key. Storing a folder path that
    // is blank (only spaces and tabs) also runs `clearBookmark`, which forgets the chosen folder.
    void attachPersistence(SettingsDefaults defaults, std::function<void()> clearBookmark);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();

signals:
    void autoRecordSessionChanged(bool value);
    void sessionStoragePathChanged(const QString& value);

private:
    bool autoRecordSession_;
    QString sessionStoragePath_;
};
