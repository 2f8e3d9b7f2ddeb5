#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QString>
#include <QStringList>

// The automatic zoom of the video trim editor.
class AutoZoomSettings : public SettingsGroup {
    Q_OBJECT
public:
    explicit AutoZoomSettings(QObject* parent = nullptr);

    bool autoZoomEnabled() const { return autoZoomEnabled_; }
    void setAutoZoomEnabled(bool value);
    double autoZoomFactor() const { return autoZoomFactor_; }
    void setAutoZoomFactor(double value);
    double autoZoomHoldSeconds() const { return autoZoomHoldSeconds_; }
    void setAutoZoomHoldSeconds(double value);
    double autoZoomTransitionSeconds() const { return autoZoomTransitionSeconds_; }
    void setAutoZoomTransitionSeconds(double value);

    // Reads every key and assigns it, in declaration order.
    void reload(SettingsDefaults defaults);
    // From now on writes every assignment straight back to its key.
    void attachPersistence(SettingsDefaults defaults);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();

signals:
    void autoZoomEnabledChanged(bool value);
    void autoZoomFactorChanged(double value);
    void autoZoomHoldSecondsChanged(double value);
    void autoZoomTransitionSecondsChanged(double value);

private:
    bool autoZoomEnabled_;
    double autoZoomFactor_;
    double autoZoomHoldSeconds_;
    double autoZoomTransitionSeconds_;
};
