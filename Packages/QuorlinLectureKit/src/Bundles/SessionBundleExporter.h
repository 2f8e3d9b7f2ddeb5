#pragma once

#include <QuorlinLectureKit/Bundles/SessionBundleError.h>

#include <QString>

#include <optional>

// One-file session bundles (".quorlinsession"): a ZIP of the session JSON, its audio, thumbnail
// and transcript, and a manifest with the original file names. Synchronous; any thread.
namespace SessionBundleExporter {

inline constexpr const char* bundleExtension = "quorlinsession";
inline constexpr const char* legacyBundleExtension = "vostiksession";

// The name a save panel proposes for a session's bundle: its stem, then ".quorlinsession".
QString proposedBundleName(const QString& sessionJSONPath);

// Packs the session at `sessionJSONPath` into a bundle at `destination`; a file already there is
// replaced only once the new bundle is complete. Empty on success.
std::optional<SessionBundleError> exportBundle(const QString& sessionJSONPath, const QString& destination);

struct ImportResult {
    QString sessionJSONPath; // the new session, on success
    std::optional<SessionBundleError> error;
};

// Unpacks a bundle into `folder` (created when missing) under a stem that none of the session's
// four files uses yet: the original stem, else the stem with "-imported-" and 8 hexadecimal
// digits. Nothing is written outside `folder` and no existing file is replaced. A bundle whose
// entries would take more than the folder's free space, or expand out of all proportion to their
// stored size, is refused before anything is decoded or written.
ImportResult importBundle(const QString& bundlePath, const QString& folder);

} // namespace SessionBundleExporter
