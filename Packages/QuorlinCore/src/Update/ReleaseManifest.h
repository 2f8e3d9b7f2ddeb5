#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The release server's description of the latest build of a channel: one small JSON object.
// Keys are read in the order channel, version, build, publishedAt, releaseNotes, statusLabel,
// pageUrl, downloadUrl; the first one missing or of the wrong kind fails the whole decoding. The
// page address is opened in the browser, so only an https address is accepted.
struct ReleaseManifest {
    QString channel;
    QString version;
    QString build;
    QUrl pageURL;
    std::optional<QUrl> downloadURL;
    std::optional<QString> publishedAt;
    QStringList releaseNotes;
    std::optional<QString> statusLabel;

    // The manifest, or nullopt with a message for the user in `error`.
    static std::optional<ReleaseManifest> decode(const QByteArray& json, QString* error);
    // An https address with a host: the only kind of page the checker opens.
    static bool isAcceptablePageURL(const QUrl& url);

    bool operator==(const ReleaseManifest&) const = default;
};
