#pragma once

// The video trim editor's automatic-zoom settings: read when the editor opens, written back as
// the user changes them. The application's settings object implements it.
class RecordingTrimSettingsProviding {
public:
    virtual ~RecordingTrimSettingsProviding() = default;

    virtual bool autoZoomEnabled() const = 0;
    virtual void setAutoZoomEnabled(bool enabled) = 0;
    virtual double autoZoomFactor() const = 0;
    virtual void setAutoZoomFactor(double factor) = 0;
    virtual double autoZoomHoldSeconds() const = 0;
    virtual void setAutoZoomHoldSeconds(double seconds) = 0;
    virtual double autoZoomTransitionSeconds() const = 0;
    virtual void setAutoZoomTransitionSeconds(double seconds) = 0;
};
