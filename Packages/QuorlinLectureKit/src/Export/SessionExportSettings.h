#pragma once

#include <QuorlinLectureKit/Export/SessionVideoExporter.h>

#include <QList>

#include <optional>

class UserDefaults;

// The replay window's export settings as kept in the user defaults. A stored value is clamped when
// it is read (a value written from outside never reaches the encoder as it stands): video sides
// even within 16–7680 × 16–4320, 1–120 frames a second, 1–200 Mbit/s, PNG sides within 16–8192.
// A missing or non-numeric value reads as its default.
struct SessionExportSettings {
    static constexpr const char* widthKey = "export.width";
    static constexpr const char* heightKey = "export.height";
    static constexpr const char* fpsKey = "export.fps";
    static constexpr const char* bitrateKey = "export.bitrateMbps";
    static constexpr const char* annotationWidthKey = "annotationExport.width";
    static constexpr const char* annotationHeightKey = "annotationExport.height";

    // The popover's sliders.
    static constexpr int sliderMinimumFps = 15;
    static constexpr int sliderMaximumFps = 60;
    static constexpr int sliderMinimumMbps = 2;
    static constexpr int sliderMaximumMbps = 40;

    int width = 1920;
    int height = 1080;
    int fps = 30;
    int bitrateMbps = 8;
    int annotationWidth = 1920;
    int annotationHeight = 1080;
    bool operator==(const SessionExportSettings&) const = default;

    static SessionExportSettings read(const UserDefaults& defaults);
    void write(UserDefaults& defaults) const;
    // What the exporter is given: the bit rate in bits per second.
    SessionVideoExporter::Config exporterConfig() const;

    // The preset sizes of the popover, in display order.
    struct ResolutionPreset {
        int width = 0;
        int height = 0;
        bool operator==(const ResolutionPreset&) const = default;
    };
    static QList<ResolutionPreset> resolutionPresets();
    // The preset a stored size selects, if any.
    static std::optional<ResolutionPreset> selectedPreset(int width, int height);
};
