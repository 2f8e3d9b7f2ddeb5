#pragma once

#include <QString>

#include <optional>

// Why packing or unpacking a session bundle failed. The descriptions are English only: they name
// file-format facts, not interface texts.
struct SessionBundleError {
    enum class Kind { packageFailure, unpackFailure, invalidBundle, unsupportedCompression, noSession };

    Kind kind = Kind::invalidBundle;
    QString payload; // the cause (not for unsupportedCompression and noSession)
    quint16 method = 0; // unsupportedCompression only

    static SessionBundleError packageFailure(const QString& why) { return { Kind::packageFailure, why, 0 }; }
    static SessionBundleError unpackFailure(const QString& why) { return { Kind::unpackFailure, why, 0 }; }
    static SessionBundleError invalidBundle(const QString& why) { return { Kind::invalidBundle, why, 0 }; }
    static SessionBundleError unsupportedCompression(quint16 method)
    {
        return { Kind::unsupportedCompression, {}, method };
    }
    static SessionBundleError noSession() { return { Kind::noSession, {}, 0 }; }

    QString localizedDescription() const
    {
        switch (kind) {
        case Kind::packageFailure:
            return QStringLiteral("Bundle packaging failed: ") + payload;
        case Kind::unpackFailure:
            return QStringLiteral("Bundle unpacking failed: ") + payload;
        case Kind::invalidBundle:
            return QStringLiteral("Invalid session bundle: ") + payload;
        case Kind::unsupportedCompression:
            return QStringLiteral("Unsupported ZIP compression method: ") + QString::number(method);
        case Kind::noSession:
            return QStringLiteral("No session to bundle");
        }
        return {};
    }

    bool operator==(const SessionBundleError&) const = default;
};
