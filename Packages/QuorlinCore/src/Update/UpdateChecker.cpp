#include "Update/UpdateChecker.h"

#include "Build/BuildInformation.h"
#include "Defaults/UserDefaults.h"
#include "Localization/L.h"
#include "Logging/QuorlinLog.h"
#include "Modal/QuorlinModalRouter.h"

#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <charconv>
#include <memory>
#include <string>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A piece of a version: an optional sign and decimal digits within the 64-bit range.
std::optional<qint64> versionPiece(const QString& piece)
{
    const std::string text = piece.toStdString();
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end || (*begin == '-' && begin + 1 == end))
        return std::nullopt;
    qint64 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

QList<qint64> versionPieces(const QString& version)
{
    QList<qint64> result;
    for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (const auto value = versionPiece(piece))
            result.append(*value);
    }
    return result;
}

// "version+build" with both halves trimmed, so that padding in either never counts.
QString normalisedSkipValue(const QString& stored)
{
    const qsizetype plus = stored.lastIndexOf(QLatin1Char('+'));
    if (plus < 0)
        return stored.trimmed();
    return stored.left(plus).trimmed() + QLatin1Char('+') + stored.mid(plus + 1).trimmed();
}

}  // namespace

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent)
{
}

QNetworkAccessManager& UpdateChecker::network()
{
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    return *network_;
}

void UpdateChecker::setAlertPresenter(AlertPresenter presenter)
{
    presenter_ = std::move(presenter);
}

void UpdateChecker::setClock(std::function<double()> clock)
{
    clock_ = std::move(clock);
}

double UpdateChecker::now() const
{
    return clock_ ? clock_() : static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

int UpdateChecker::present(const QuorlinAlert& alert)
{
    if (presenter_)
        return presenter_(alert);
    return QuorlinModalRouter::alert(alert);
}

void UpdateChecker::start()
{
    stop();
    delete firstCheckTimer_;
    firstCheckTimer_ = new QTimer(this);
    firstCheckTimer_->setSingleShot(true);
    connect(firstCheckTimer_, &QTimer::timeout, this, &UpdateChecker::checkIfNeeded);
    firstCheckTimer_->start(firstCheckDelayMs);

    periodicTimer_ = new QTimer(this);
    periodicTimer_->setInterval(periodicIntervalMs);
    connect(periodicTimer_, &QTimer::timeout, this, &UpdateChecker::checkIfNeeded);
    periodicTimer_->start();
}

void UpdateChecker::stop()
{
    if (!periodicTimer_)
        return;
    delete periodicTimer_;
    periodicTimer_ = nullptr;
}

void UpdateChecker::checkIfNeeded()
{
    const double last = UserDefaults::standard().value(QString::fromLatin1(lastCheckKey)).toDouble();
    if (now() - last >= minimumCheckInterval)
        performCheck(true);
}

void UpdateChecker::checkForUpdatesManual()
{
    performCheck(false);
}

void UpdateChecker::openAvailableUpdateOrCheck()
{
    if (availableRelease_ && ReleaseManifest::isAcceptablePageURL(availableRelease_->pageURL)) {
        DesktopService::shared().openUrl(availableRelease_->pageURL);
        return;
    }
    checkForUpdatesManual();
}

std::optional<QUrl> UpdateChecker::manifestURL()
{
    const QVariant configured = BuildInformation::value(QString::fromLatin1(BuildInformation::updateManifestURLKey));
    if (configured.typeId() == QMetaType::QString) {
        const QString text = configured.toString();
        const QUrl url(text);
        if (!text.trimmed().isEmpty() && url.isValid())
            return url;
    }
    const QString host = BuildInformation::string(QString::fromLatin1(BuildInformation::releaseHostKey)).trimmed();
    if (host.isEmpty())
        return std::nullopt;
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/quorlin/releases/") + updateChannel()
            + QStringLiteral(".json"),
        QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString UpdateChecker::updateChannel()
{
    const QString channel
        = BuildInformation::string(QString::fromLatin1(BuildInformation::updateChannelKey)).trimmed().toLower();
    return channel.isEmpty() ? QStringLiteral("beta") : channel;
}

QString UpdateChecker::currentVersion()
{
    const QString version = BuildInformation::version();
    return version.trimmed().isEmpty() ? QStringLiteral("0.0") : version;
}

QString UpdateChecker::currentBuild()
{
    const QString build = BuildInformation::buildNumber();
    return build.trimmed().isEmpty() ? QStringLiteral("0") : build;
}

int UpdateChecker::compareNumerically(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Compare the runs by value: drop leading zeros, then the longer run is greater.
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a.at(si) == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && b.at(sj) == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            const int runs = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (runs != 0)
                return runs < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool UpdateChecker::isVersion(const QString& a, const QString& b)
{
    const QList<qint64> left = versionPieces(a);
    const QList<qint64> right = versionPieces(b);
    if (left.isEmpty() || right.isEmpty())
        return compareNumerically(a, b) > 0;
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype k = 0; k < count; ++k) {
        const qint64 x = k < left.size() ? left.at(k) : 0;
        const qint64 y = k < right.size() ? right.at(k) : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

void UpdateChecker::setAvailableRelease(std::optional<ReleaseManifest> release)
{
    availableRelease_ = std::move(release);
    emit availableReleaseChanged();
}

void UpdateChecker::performCheck(bool silent)
{
    const std::optional<QUrl> url = manifestURL();
    if (!url) {
        // A build without an update address is updated with the system's packages: nothing
        // failed, so the answer is an information.
        if (!silent)
            presentPackageManaged(currentVersion(), currentBuild());
        emit checkFinished();
        return;
    }
    quorlinLog(QStringLiteral("Quorlin UpdateChecker: checking silent=%1 current=%2(%3) channel=%4 url=%5")
                   .arg(boolText(silent), currentVersion(), currentBuild(), updateChannel(), url->toString()));

    QNetworkRequest request(*url);
    request.setTransferTimeout(requestTimeoutMs);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "Quorlin-UpdateChecker");
    // Every redirect is checked here before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);

    // The time of the request counts as the latest check, whatever its outcome.
    UserDefaults::standard().setValue(QString::fromLatin1(lastCheckKey), now());

    QNetworkReply* reply = network().get(request);
    // The body is read as it arrives, so that an oversized one is dropped before it is held.
    struct Transfer {
        QByteArray body;
        QString abandoned;
    };
    auto transfer = std::make_shared<Transfer>();
    const auto abandon = [reply, transfer](const QString& reason) {
        if (transfer->abandoned.isEmpty())
            transfer->abandoned = reason;
        reply->abort();
    };
    const QString invalid = L::t(QStringLiteral("응답이 올바르지 않습니다."), QStringLiteral("Invalid response."));
    connect(reply, &QNetworkReply::readyRead, this, [reply, transfer, abandon, invalid] {
        if (!transfer->abandoned.isEmpty())
            return;
        transfer->body += reply->read(maximumManifestBytes + 1 - transfer->body.size());
        if (transfer->body.size() > maximumManifestBytes) {
            quorlinLog(QStringLiteral("Quorlin UpdateChecker: manifest larger than %1 bytes, abandoned")
                           .arg(maximumManifestBytes));
            transfer->body.clear();
            abandon(invalid);
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, abandon, invalid] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maximumManifestBytes) {
            quorlinLog(QStringLiteral("Quorlin UpdateChecker: manifest of %1 bytes refused").arg(length.toLongLong()));
            abandon(invalid);
        }
    });
    connect(reply, &QNetworkReply::redirected, this, [reply, requested = *url, abandon](const QUrl& target) {
        if (isAllowedRedirect(requested, target)) {
            emit reply->redirectAllowed();
            return;
        }
        quorlinLog(QStringLiteral("Quorlin UpdateChecker: redirect refused to=%1").arg(quorlinQuoted(target.toString())));
        abandon(L::t(QStringLiteral("다른 주소로의 전환이 거부되었습니다."),
            QStringLiteral("The server redirected to an address that is not allowed.")));
    });
    // One deadline for the whole check, however slowly the answer trickles in.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [abandon, ms = checkDeadlineMs_] {
        quorlinLog(QStringLiteral("Quorlin UpdateChecker: check abandoned after %1 ms").arg(ms));
        abandon(L::t(QStringLiteral("업데이트 서버가 제때 응답하지 않았습니다."),
            QStringLiteral("The update server did not answer in time.")));
    });
    deadline->start(checkDeadlineMs_);
    connect(reply, &QNetworkReply::finished, this, [this, reply, transfer, silent] {
        reply->deleteLater();
        if (transfer->abandoned.isEmpty())
            transfer->body += reply->read(maximumManifestBytes + 1 - transfer->body.size());
        if (transfer->abandoned.isEmpty() && transfer->body.size() > maximumManifestBytes)
            transfer->abandoned = L::t(QStringLiteral("응답이 올바르지 않습니다."), QStringLiteral("Invalid response."));
        handleReply(reply, transfer->body, transfer->abandoned, silent);
        emit checkFinished();
    });
}

bool UpdateChecker::isAllowedRedirect(const QUrl& requested, const QUrl& target)
{
    const QUrl resolved = requested.resolved(target);
    return resolved.isValid() && resolved.scheme() == QLatin1String("https")
        && resolved.host().compare(requested.host(), Qt::CaseInsensitive) == 0 && !resolved.host().isEmpty();
}

void UpdateChecker::handleReply(QNetworkReply* reply, const QByteArray& body, const QString& abandoned, bool silent)
{
    if (!abandoned.isEmpty()) {
        if (!silent)
            presentErrorAlert(abandoned);
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Errors from 200 on describe an HTTP answer that did arrive (a 404, a 500); below that the
    // exchange itself failed.
    const bool transportFailed
        = error != QNetworkReply::NoError && (!statusAttribute.isValid() || error < QNetworkReply::ContentAccessDenied);
    if (transportFailed) {
        quorlinLog(QStringLiteral("Quorlin UpdateChecker: ") + reply->errorString());
        if (!silent)
            presentErrorAlert(reply->errorString());
        return;
    }
    // Only an HTTP exchange answers (a file: address has no status of its own).
    const QString scheme = reply->url().scheme();
    if (!statusAttribute.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (!silent)
            presentErrorAlert(L::t(QStringLiteral("응답이 올바르지 않습니다."), QStringLiteral("Invalid response.")));
        return;
    }

    const int status = statusAttribute.toInt();
    if (status == 404) {
        quorlinLog(QStringLiteral("Quorlin UpdateChecker: manifest 404 — treating as no release available"));
        setAvailableRelease(std::nullopt);
        if (!silent)
            presentUpToDate(currentVersion(), currentBuild());
        return;
    }

    if (status >= 200 && status <= 299 && !body.isEmpty()) {
        QString decodeError;
        const std::optional<ReleaseManifest> manifest = ReleaseManifest::decode(body, &decodeError);
        if (!manifest) {
            quorlinLog(QStringLiteral("Quorlin UpdateChecker decode: ") + decodeError);
            if (!silent)
                presentErrorAlert(decodeError);
            return;
        }
        quorlinLog(QStringLiteral("Quorlin UpdateChecker: fetched version=%1(%2) page=%3 download=%4")
                       .arg(manifest->version, manifest->build, manifest->pageURL.toString(),
                           manifest->downloadURL ? manifest->downloadURL->toString() : QStringLiteral("-")));
        handleManifest(*manifest, silent);
        return;
    }

    if (!silent)
        presentErrorAlert(
            L::t(QStringLiteral("서버 응답 오류 (HTTP %1)"), QStringLiteral("Server error (HTTP %1)")).arg(status));
}

void UpdateChecker::handleManifest(const ReleaseManifest& manifest, bool silent)
{
    const QString latestVersion = manifest.version.trimmed();
    const QString latestBuild = manifest.build.trimmed();
    const QString version = currentVersion();
    const QString build = currentBuild();
    quorlinLog(QStringLiteral("Quorlin UpdateChecker: compare current=%1(%2) latest=%3(%4) silent=%5")
                   .arg(version, build, latestVersion, latestBuild, boolText(silent)));

    const bool newer = isVersion(latestVersion, version)
        || (!isVersion(version, latestVersion) && compareNumerically(latestBuild, build) > 0);
    if (!newer) {
        setAvailableRelease(std::nullopt);
        if (!silent)
            presentUpToDate(version, build);
        return;
    }

    const QString latest = latestVersion + QLatin1Char('+') + latestBuild;
    if (silent) {
        const QString skipped = UserDefaults::standard().value(QString::fromLatin1(skippedVersionKey)).toString();
        if (!skipped.isEmpty() && normalisedSkipValue(skipped) == latest) {
            quorlinLog(QStringLiteral("Quorlin UpdateChecker: skipped latest=%1").arg(latest));
            setAvailableRelease(std::nullopt);
            return;
        }
    }
    setAvailableRelease(manifest);
    presentUpdateAvailable(manifest, silent);
}

QuorlinAlert UpdateChecker::updateAvailableAlert(const ReleaseManifest& m, bool allowSkip)
{
    const QString channel = m.channel.toUpper();
    QuorlinAlert alert;
    alert.title = L::t(QStringLiteral("새 ") + channel + QStringLiteral(" 버전이 있습니다: Quorlin ") + m.version,
        QStringLiteral("A new ") + channel + QStringLiteral(" version is available: Quorlin ") + m.version);

    const QString version = currentVersion();
    const QString build = currentBuild();
    QString text = L::t(QStringLiteral("현재 %1 (%2) → 최신 %3 (%4)").arg(version, build, m.version, m.build),
        QStringLiteral("Current %1 (%2) → Latest %3 (%4)").arg(version, build, m.version, m.build));
    if (m.statusLabel && !m.statusLabel->trimmed().isEmpty())
        text += QLatin1Char('\n') + *m.statusLabel;
    if (m.publishedAt && !m.publishedAt->trimmed().isEmpty())
        text += QLatin1Char('\n')
            + L::t(QStringLiteral("배포 시각: ") + *m.publishedAt, QStringLiteral("Published: ") + *m.publishedAt);
    if (!m.releaseNotes.isEmpty()) {
        QStringList bullets;
        for (const QString& note : m.releaseNotes.mid(0, 10))
            bullets.append(QStringLiteral("• ") + note);
        QString notes = bullets.join(QLatin1Char('\n'));
        // However long the server's notes, the alert shows a readable part of them.
        if (notes.size() > maximumNotesCharacters) {
            qsizetype cut = maximumNotesCharacters;
            if (notes.at(cut - 1).isHighSurrogate())
                --cut;
            notes = notes.left(cut) + QChar(0x2026);
        }
        text += QStringLiteral("\n\n") + notes;
    }
    alert.text = text;
    alert.style = QuorlinAlert::Style::informational;
    alert.buttons = {L::t(QStringLiteral("다운로드"), QStringLiteral("Download")),
        L::t(QStringLiteral("나중에"), QStringLiteral("Later"))};
    if (allowSkip)
        alert.buttons.append(L::t(QStringLiteral("이 버전 건너뛰기"), QStringLiteral("Skip This Version")));
    // Escape puts the question off; it never skips the version.
    alert.cancelButton = 1;
    return alert;
}

void UpdateChecker::presentUpdateAvailable(const ReleaseManifest& m, bool allowSkip)
{
    quorlinLog(QStringLiteral("Quorlin UpdateChecker: presenting update version=%1(%2) page=%3 allowSkip=%4")
                   .arg(m.version, m.build, m.pageURL.toString(), boolText(allowSkip)));

    const int response = present(updateAvailableAlert(m, allowSkip));
    if (response == QuorlinAlert::firstButtonReturn) {
        quorlinLog(QStringLiteral("Quorlin UpdateChecker: user selected download page=%1").arg(m.pageURL.toString()));
        if (ReleaseManifest::isAcceptablePageURL(m.pageURL))
            DesktopService::shared().openUrl(m.pageURL);
        return;
    }
    if (allowSkip && response == QuorlinAlert::thirdButtonReturn) {
        // Stored as compared: trimmed, so that a padded manifest stays skipped.
        const QString skippedVersion = m.version.trimmed();
        const QString skippedBuild = m.build.trimmed();
        quorlinLog(
            QStringLiteral("Quorlin UpdateChecker: user skipped version=%1+%2").arg(skippedVersion, skippedBuild));
        UserDefaults::standard().setValue(
            QString::fromLatin1(skippedVersionKey), skippedVersion + QLatin1Char('+') + skippedBuild);
        setAvailableRelease(std::nullopt);
        return;
    }
    quorlinLog(QStringLiteral("Quorlin UpdateChecker: user dismissed update alert"));
}

void UpdateChecker::presentUpToDate(const QString& version, const QString& build)
{
    QuorlinAlert alert;
    alert.title = L::t(QStringLiteral("최신 버전을 사용 중입니다"), QStringLiteral("You're up to date"));
    alert.text = L::t(QStringLiteral("Quorlin %1 (%2) 이 최신 버전입니다.").arg(version, build),
        QStringLiteral("Quorlin %1 (%2) is the latest version.").arg(version, build));
    alert.style = QuorlinAlert::Style::informational;
    alert.buttons = {L::t(QStringLiteral("확인"), QStringLiteral("OK"))};
    present(alert);
}

void UpdateChecker::presentPackageManaged(const QString& version, const QString& build)
{
    QuorlinAlert alert;
    alert.title = L::t(QStringLiteral("Quorlin %1 (%2) 사용 중").arg(version, build),
        QStringLiteral("Quorlin %1 (%2) is installed").arg(version, build));
    alert.text = L::t(QStringLiteral("이 Quorlin은 설치한 패키지 저장소를 통해 업데이트됩니다."),
        QStringLiteral("This copy of Quorlin gets its updates from the package source it was installed from."),
        QStringLiteral("Quorlin នេះទទួលបានការធ្វើបច្ចុប្បន្នភាពពីប្រភពកញ្ចប់ដែលវាត្រូវបានដំឡើង។"));
    alert.style = QuorlinAlert::Style::informational;
    alert.buttons = {L::t(QStringLiteral("확인"), QStringLiteral("OK"))};
    present(alert);
}

void UpdateChecker::presentErrorAlert(const QString& message)
{
    QuorlinAlert alert;
    alert.title = L::t(QStringLiteral("업데이트 확인 실패"), QStringLiteral("Update check failed"));
    alert.text = message;
    alert.style = QuorlinAlert::Style::warning;
    alert.buttons = {L::t(QStringLiteral("확인"), QStringLiteral("OK"))};
    present(alert);
}
