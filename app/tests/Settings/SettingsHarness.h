#pragma once

#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinApp/Settings/SettingsEnvironment.h>

#include <QuorlinCore/Defaults/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A settings object over stores in a temporary folder, with a scripted uptime clock, main display
// and Documents folder. `restart()` drops the stores and opens them again from their files, the
// way a relaunch of the application sees them.
class SettingsHarness {
public:
    SettingsHarness()
        : documents_(dir_.filePath(QStringLiteral("Documents")))
    {
        QDir().mkpath(documents_);
        reopenStores();
    }

    // Writes the standard store's file by hand before anything opens it again.
    void writeStandardFile(const QByteArray& json)
    {
        standard_.reset();
        QFile file(standardPath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(json);
        file.close();
        reopenStores();
    }

    std::unique_ptr<AppSettings> make()
    {
        SettingsEnvironment environment;
        environment.defaults = standard_.get();
        environment.formerProduct = former_.get();
        environment.documentsFolder = [this] { return documents_; };
        environment.mainDisplayID = [this] { return mainDisplayID; };
        environment.uptime = [this] { return uptime; };
        return std::make_unique<AppSettings>(environment);
    }

    // Reopens both stores from their files; any settings object made before must be gone.
    void restart() { reopenStores(); }

    UserDefaults& standard() { return *standard_; }
    UserDefaults& former() { return *former_; }
    QString standardPath() const { return dir_.filePath(QStringLiteral("quorlin.json")); }
    QString folder() const { return dir_.path(); }
    QString documents() const { return documents_; }

    quint32 mainDisplayID = 42;
    double uptime = 1000.0;

private:
    void reopenStores()
    {
        standard_.reset();
        former_.reset();
        standard_ = std::make_unique<UserDefaults>(standardPath());
        former_ = std::make_unique<UserDefaults>(dir_.filePath(QStringLiteral("vostik.json")));
    }

    QTemporaryDir dir_;
    QString documents_;
    std::unique_ptr<UserDefaults> standard_;
    std::unique_ptr<UserDefaults> former_;
};
