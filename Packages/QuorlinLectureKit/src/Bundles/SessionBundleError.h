#pragma once

#include <QuorlinCore/Localization/L.h>

#include <QString>

#include <optional>

// Why packing or unpacking a session bundle failed, described in the interface language (the cause
// after the colon is the system's or the file format's own words).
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
            return L::t(QStringLiteral("번들을 만들지 못했습니다: "), QStringLiteral("Bundle packaging failed: "))
                + payload;
        case Kind::unpackFailure:
            return L::t(QStringLiteral("번들을 풀지 못했습니다: "), QStringLiteral("Bundle unpacking failed: "))
                + payload;
        case Kind::invalidBundle:
            return L::t(QStringLiteral("올바른 세션 번들이 아닙니다: "), QStringLiteral("Invalid session bundle: "))
                + payload;
        case Kind::unsupportedCompression:
            return L::t(QStringLiteral("지원하지 않는 ZIP 압축 방식입니다: "),
                       QStringLiteral("Unsupported ZIP compression method: "))
                + QString::number(method);
        case Kind::noSession:
            return L::t(QStringLiteral("번들로 묶을 세션이 없습니다"), QStringLiteral("No session to bundle"));
        }
        return {};
    }

    bool operator==(const SessionBundleError&) const = default;
};
