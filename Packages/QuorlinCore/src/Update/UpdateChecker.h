#pragma once

#include <QuorlinCore/Modal/QuorlinAlert.h>
#include <QuorlinCore/Update/ReleaseManifest.h>

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

// Finds out whether a newer build has been published on the release channel this build was made
// for, tells the user and offers the download page (it installs nothing; "Download" opens the
// page in the browser). Automatic checks run 5 s after start() and then on a 6-hourly tick, but
// contact the server at most once a day and speak only about a newer release the user has not
// skipped; a manual check always runs and always ends in an alert. Main thread only.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QObject* parent = nullptr);

    static constexpr const char* lastCheckKey = "quorlinLastUpdateCheck";
    static constexpr const char* skippedVersionKey = "quorlinSkippedUpdateVersion";
    static constexpr int firstCheckDelayMs = 5000;
    static constexpr int periodicIntervalMs = 21600 * 1000;
    static constexpr double minimumCheckInterval = 86400;
    static constexpr int requestTimeoutMs = 15000;
    // Bounds on what a server can make a check cost: the manifest's size, the time the whole
    // check may take, and the release notes an alert shows.
    static constexpr qint64 maximumManifestBytes = 256 * 1024;
    static constexpr int defaultCheckDeadlineMs = 30000;
    static constexpr qsizetype maximumNotesCharacters = 4000;

    // Schedules the first automatic check and starts the 6-hourly tick (a second call restarts
    // both instead of adding more).
    void start();
    // Ends the tick; a check already scheduled or under way goes on.
    void stop();
    // Runs an automatic check when a day or more has passed since the latest one.
    void checkIfNeeded();
    void checkForUpdatesManual();
    // Opens the known newer release's page, or runs a manual check when none is known.
    void openAvailableUpdateOrCheck();

    bool hasAvailableUpdate() const { return availableRelease_.has_value(); }
    const std::optional<ReleaseManifest>& availableRelease() const { return availableRelease_; }
    QTimer* periodicTimer() const { return periodicTimer_; }
    QTimer* firstCheckTimer() const { return firstCheckTimer_; }

    // The manifest's address: the build's "QuorlinUpdateManifestURL", else
    // https://<release host>/quorlin/releases/<channel>.json; none without a release host.
    static std::optional<QUrl> manifestURL();
    static QString updateChannel();
    static QString currentVersion();
    static QString currentBuild();
    // Dotted versions compared piece by piece as integers (non-numeric pieces left out).
    static bool isVersion(const QString& a, const QString& newerThan);
    // Texts compared with digit runs taken by value: -1, 0 or 1.
    static int compareNumerically(const QString& a, const QString& b);
    // A redirect is followed only to https on the host that was asked.
    static bool isAllowedRedirect(const QUrl& requested, const QUrl& target);

    // The alert that offers a newer release: Download, Later and, with `allowSkip`, Skip This
    // Version; Escape answers Later.
    static QuorlinAlert updateAvailableAlert(const ReleaseManifest& release, bool allowSkip);

    // Shows an alert and answers QuorlinAlert::firstButtonReturn + the index of the button
    // pressed. The default runs it through the modal router.
    using AlertPresenter = std::function<int(const QuorlinAlert&)>;
    void setAlertPresenter(AlertPresenter presenter);
    // Seconds since 1970; the default is the system clock.
    void setClock(std::function<double()> clock);
    // Tests: the time a whole check may take before it is abandoned.
    void setCheckDeadlineMs(int ms) { checkDeadlineMs_ = ms; }
    // Made on the first check: an application that never checks leaves the network code alone.
    QNetworkAccessManager& network();

signals:
    void availableReleaseChanged();
    // A check has handled its answer (or found no address): tests and diagnostics.
    void checkFinished();

private:
    void performCheck(bool silent);
    void handleReply(QNetworkReply* reply, const QByteArray& body, const QString& abandoned, bool silent);
    void handleManifest(const ReleaseManifest& manifest, bool silent);
    void presentUpdateAvailable(const ReleaseManifest& release, bool allowSkip);
    void presentUpToDate(const QString& version, const QString& build);
    // A build without an update address: its updates come with the system's packages.
    void presentPackageManaged(const QString& version, const QString& build);
    void presentErrorAlert(const QString& message);
    void setAvailableRelease(std::optional<ReleaseManifest> release);
    int present(const QuorlinAlert& alert);
    double now() const;

    QTimer* periodicTimer_ = nullptr;
    QTimer* firstCheckTimer_ = nullptr;
    std::optional<ReleaseManifest> availableRelease_;
    std::unique_ptr<QNetworkAccessManager> network_;
    AlertPresenter presenter_;
    std::function<double()> clock_;
    int checkDeadlineMs_ = defaultCheckDeadlineMs;
};
