#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QuorlinCore/Overlay/ClickEffectStyle.h>
#include <QuorlinCore/Overlay/KeyDisplayPosition.h>

#include <QColor>
#include <QString>
#include <QStringList>

// The live pointer effects and the screen magnifier.
class LiveOverlaySettings : public SettingsGroup {
    Q_OBJECT
public:
    explicit LiveOverlaySettings(QObject* parent = nullptr);

    bool cursorHaloEnabled() const { return cursorHaloEnabled_; }
    void setCursorHaloEnabled(bool value);
    bool laserPointerEnabled() const { return laserPointerEnabled_; }
    void setLaserPointerEnabled(bool value);
    bool clickEffectsEnabled() const { return clickEffectsEnabled_; }
    void setClickEffectsEnabled(bool value);
    bool keyDisplayEnabled() const { return keyDisplayEnabled_; }
    void setKeyDisplayEnabled(bool value);
    double spotlightRadius() const { return spotlightRadius_; }
    void setSpotlightRadius(double value);
    double dimOpacity() const { return dimOpacity_; }
    void setDimOpacity(double value);
    QColor haloColor() const { return haloColor_; }
    void setHaloColor(const QColor& value);
    double haloRadius() const { return haloRadius_; }
    void setHaloRadius(double value);
    double haloOpacity() const { return haloOpacity_; }
    void setHaloOpacity(double value);
    QColor leftClickColor() const { return leftClickColor_; }
    void setLeftClickColor(const QColor& value);
    QColor rightClickColor() const { return rightClickColor_; }
    void setRightClickColor(const QColor& value);
    ClickEffectStyle clickEffectStyle() const { return clickEffectStyle_; }
    void setClickEffectStyle(ClickEffectStyle value);
    double clickEffectDuration() const { return clickEffectDuration_; }
    void setClickEffectDuration(double value);
    bool keyDisplayOnlyModifiers() const { return keyDisplayOnlyModifiers_; }
    void setKeyDisplayOnlyModifiers(bool value);
    KeyDisplayPosition keyDisplayPosition() const { return keyDisplayPosition_; }
    void setKeyDisplayPosition(KeyDisplayPosition value);
    double zoomFactor() const { return zoomFactor_; }
    void setZoomFactor(double value);
    double zoomRadius() const { return zoomRadius_; }
    void setZoomRadius(double value);

    // Reads every key and assigns it, in declaration order. A stored halo and laser pointer that
    // are both on load as halo on, laser off (the stored laser value stays until next assigned).
    void reload(SettingsDefaults defaults);
    // From now on writes every assignment straight back to its key.
    void attachPersistence(SettingsDefaults defaults);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();

signals:
    void cursorHaloEnabledChanged(bool value);
    void laserPointerEnabledChanged(bool value);
    void clickEffectsEnabledChanged(bool value);
    void keyDisplayEnabledChanged(bool value);
    void spotlightRadiusChanged(double value);
    void dimOpacityChanged(double value);
    void haloColorChanged(const QColor& value);
    void haloRadiusChanged(double value);
    void haloOpacityChanged(double value);
    void leftClickColorChanged(const QColor& value);
    void rightClickColorChanged(const QColor& value);
    void clickEffectStyleChanged(ClickEffectStyle value);
    void clickEffectDurationChanged(double value);
    void keyDisplayOnlyModifiersChanged(bool value);
    void keyDisplayPositionChanged(KeyDisplayPosition value);
    void zoomFactorChanged(double value);
    void zoomRadiusChanged(double value);

private:
    bool cursorHaloEnabled_;
    bool laserPointerEnabled_;
    bool clickEffectsEnabled_;
    bool keyDisplayEnabled_;
    double spotlightRadius_;
    double dimOpacity_;
    QColor haloColor_;
    double haloRadius_;
    double haloOpacity_;
    QColor leftClickColor_;
    QColor rightClickColor_;
    ClickEffectStyle clickEffectStyle_;
    double clickEffectDuration_;
    bool keyDisplayOnlyModifiers_;
    KeyDisplayPosition keyDisplayPosition_;
    double zoomFactor_;
    double zoomRadius_;
};
