#pragma once

// The scrolling-capture settings, read by the scrolling-capture controller when a capture runs;
// the application's settings object implements it (each write is stored at once).
class ScrollCaptureSettingsProviding {
public:
    virtual ~ScrollCaptureSettingsProviding() = default;

    virtual double scrollCaptureInterval() const = 0;
    virtual void setScrollCaptureInterval(double seconds) = 0;
    virtual double scrollCaptureOverlap() const = 0;
    virtual void setScrollCaptureOverlap(double overlap) = 0;
    virtual bool scrollCaptureAutoScroll() const = 0;
    virtual void setScrollCaptureAutoScroll(bool enabled) = 0;
    virtual int scrollCaptureAutoStep() const = 0;
    virtual void setScrollCaptureAutoStep(int step) = 0;
    virtual int scrollCaptureMaxFrames() const = 0;
    virtual void setScrollCaptureMaxFrames(int frames) = 0;
};
