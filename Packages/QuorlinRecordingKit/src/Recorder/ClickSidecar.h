#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One click of a screen recording: seconds from the video's first frame (paused time left out)
// and where, in video pixels from the top-left corner.
struct ClickEvent {
    double t = 0.0;
    double x = 0.0;
    double y = 0.0;
    bool isLeft = true;

    bool operator==(const ClickEvent&) const = default;
};

// The clicks of a recording as the JSON file beside its MP4 ("<name>.clicks.json"), which the
// trim editor's auto-zoom reads back.
struct ClicksSidecar {
    // The largest sidecar read back, and the most clicks taken from one.
    static constexpr qint64 maximumFileBytes = 16 * 1024 * 1024;
    static constexpr qsizetype maximumClicks = 200000;

    int version = 1;
    QString videoFile;
    double videoScale = 2.0;
    std::optional<double> videoScaleX;
    std::optional<double> videoScaleY;
    QList<ClickEvent> clicks;

    bool operator==(const ClicksSidecar&) const = default;

    // Pretty-printed, keys in code-point order: clicks, version, videoFile, videoScale,
    // videoScaleX, videoScaleY; in each click isLeft, t, x, y. Absent scales are left out.
    QByteArray encode() const;
    // Every key is required except the two axis scales (which may be missing or null); unknown keys
    // are ignored; a missing key, a value of the wrong type or too many clicks reads as nothing.
    static std::optional<ClicksSidecar> decode(const QByteArray& json);

    // The sidecar's path for a video: its extension replaced by "clicks.json".
    static QString sidecarPath(const QString& videoPath);
    // Writes whole (temporary name, then rename); the reason on failure.
    bool save(const QString& path, QString* error = nullptr) const;
    static std::optional<ClicksSidecar> load(const QString& path);
};
