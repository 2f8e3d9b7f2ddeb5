#pragma once

#include "Preferences/PreferencesServices.h"
#include "Preferences/TabScroll.h"

class AppSettings;
class DeviceDiscoveryCache;

// The floating webcam overlay: on or off, its camera, shape and corner, under a sketch of the
// result. The overlay itself follows these settings.
class WebcamTab : public TabScroll {
    Q_OBJECT
public:
    WebcamTab(AppSettings* settings, const PreferencesServices& services, QWidget* parent = nullptr);

    // "Default Camera" (""), then every connected camera.
    static QList<QPair<QString, QString>> cameraOptions(const DeviceDiscoveryCache& devices);
};
