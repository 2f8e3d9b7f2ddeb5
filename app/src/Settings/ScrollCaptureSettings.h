#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QString>
#include <QStringList>

// The scrolling capture.
class ScrollCaptureSettings : public SettingsGroup {
    Q_OBJECT
public:
    explicit ScrollCaptureSettings(QObject* parent = nullptr);

    double scrollCaptureInterval() const { return scrollCaptureInterval_; }
    void setScrollCaptureInterval(double value);
    double scrollCaptureOverlap() const { return scrollCaptureOverlap_; }
    void setScrollCaptureOverlap(double value);
    bool scrollCaptureAutoScroll() const { return scrollCaptureAutoScroll_; }
    void setScrollCaptureAutoScroll(bool value);
    int scrollCaptureAutoStep() const { return scrollCaptureAutoStep_; }
    void setScrollCaptureAutoStep(int value);
    int scrollCaptureMaxFrames() const { return scrollCaptureMaxFrames_; }
    void setScrollCaptureMaxFrames(int value);

    // Reads every key and assigns it, in declaration order.
    void reload(SettingsDefaults defaults);
    // From now on writes every assignment straight back to its key.
    void attachPersistence(SettingsDefaults defaults);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();

signals:
    void scrollCaptureIntervalChanged(double value);
    void scrollCaptureOverlapChanged(double value);
    void scrollCaptureAutoScrollChanged(bool value);
    void scrollCaptureAutoStepChanged(int value);
    void scrollCaptureMaxFramesChanged(int value);

private:
    double scrollCaptureInterval_;
    double scrollCaptureOverlap_;
    bool scrollCaptureAutoScroll_;
    int scrollCaptureAutoStep_;
    int scrollCaptureMaxFrames_;
};
