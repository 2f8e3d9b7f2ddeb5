#pragma once

#include <QString>
#include <QVariantMap>

// The build's information list: the switches chosen when the application was built
// ("QuorlinEdition", "QuorlinUpdateManifestURL", "QuorlinUpdateChannel", the version and the
// build number), compiled in as a resource. All readers go through this accessor, so tests can
// set any value.
class BuildInformation {
public:
    static constexpr const char* editionKey = "QuorlinEdition";
    static constexpr const char* updateManifestURLKey = "QuorlinUpdateManifestURL";
    static constexpr const char* updateChannelKey = "QuorlinUpdateChannel";
    static constexpr const char* releaseHostKey = "QuorlinReleaseHost";
    static constexpr const char* versionKey = "CFBundleShortVersionString";
    static constexpr const char* buildNumberKey = "CFBundleVersion";

    // The value under a key, or an invalid QVariant.
    static QVariant value(const QString& key);
    static QString string(const QString& key);
    static QString version();
    static QString buildNumber();

    // The whole compiled-in list.
    static QVariantMap compiledIn();

    // Tests: replace single keys (an invalid value removes the key); reset restores the build's.
    static void setOverride(const QString& key, const QVariant& value);
    static void resetOverrides();
};
