#pragma once

#include <QuorlinCore/Localization/L.h>

#include <QString>

#include <optional>

// Why packing or unpacking a session bundle failed, described in the interface language: the cause
// after the colon is in plain words of that language too. What exactly broke in the file (the
// ZIP structure's own terms) is kept in `detail` for the log and is never shown.
struct SessionBundleError {
    enum class Kind { packageFailure, unpackFailure, invalidBundle, unsupportedCompression, noSession };

    Kind kind = Kind::invalidBundle;
    QString payload; // the cause, in the interface language (not for unsupportedCompression and noSession)
    quint16 method = 0; // unsupportedCompression only
    QString detail; // what broke, in the file format's terms; for the log

    static SessionBundleError packageFailure(const QString& why) { return { Kind::packageFailure, why, 0, {} }; }
    static SessionBundleError unpackFailure(const QString& why) { return { Kind::unpackFailure, why, 0, {} }; }
    static SessionBundleError invalidBundle(const QString& why) { return { Kind::invalidBundle, why, 0, {} }; }
    // A file whose structure is broken: the user reads that it is damaged, the log what broke.
    static SessionBundleError damaged(const QString& what, Kind kind = Kind::invalidBundle)
    {
        return { kind,
            L::t(QStringLiteral("세션 번들이 아니거나 손상된 파일입니다"),
                QStringLiteral("the file is not a session bundle or is damaged"),
                QStringLiteral("ឯកសារនេះមិនមែនជាបណ្តុំសម័យ ឬខូចហើយ")),
            0, what };
    }
    static SessionBundleError unsupportedCompression(quint16 method)
    {
        return { Kind::unsupportedCompression, {}, method, {} };
    }
    static SessionBundleError noSession() { return { Kind::noSession, {}, 0, {} }; }

    QString localizedDescription() const
    {
        switch (kind) {
        case Kind::packageFailure:
            return L::t(QStringLiteral("번들을 만들지 못했습니다: "), QStringLiteral("Bundle packaging failed: "),
                       QStringLiteral("មិនអាចបង្កើតបណ្តុំបានទេ: "))
                + payload;
        case Kind::unpackFailure:
            return L::t(QStringLiteral("번들을 풀지 못했습니다: "), QStringLiteral("Bundle unpacking failed: "),
                       QStringLiteral("មិនអាចពន្លាបណ្តុំបានទេ: "))
                + payload;
        case Kind::invalidBundle:
            return L::t(QStringLiteral("올바른 세션 번들이 아닙니다: "), QStringLiteral("Invalid session bundle: "),
                       QStringLiteral("បណ្តុំសម័យមិនត្រឹមត្រូវ: "))
                + payload;
        case Kind::unsupportedCompression:
            return L::t(QStringLiteral("지원하지 않는 ZIP 압축 방식입니다: "),
                       QStringLiteral("Unsupported ZIP compression method: "),
                       QStringLiteral("វិធីបង្ហាប់ ZIP ដែលមិនគាំទ្រ: "))
                + QString::number(method);
        case Kind::noSession:
            return L::t(QStringLiteral("번들로 묶을 세션이 없습니다"), QStringLiteral("No session to bundle"),
                QStringLiteral("គ្មានសម័យដើម្បីដាក់ក្នុងបណ្តុំទេ"));
        }
        return {};
    }

    bool operator==(const SessionBundleError&) const = default;
};
