#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <QString>
#include <QStringList>

#include <optional>

// The webcam overlay of screen recording.
class WebcamSettings : public SettingsGroup {
    Q_OBJECT
public:
    explicit WebcamSettings(QObject* parent = nullptr);

    bool webcamPIPEnabled() const { return webcamPIPEnabled_; }
    void setWebcamPIPEnabled(bool value);
    std::optional<QString> webcamDeviceUID() const { return webcamDeviceUID_; }
    void setWebcamDeviceUID(const std::optional<QString>& value);
    WebcamPIPWindow::Corner webcamPIPCorner() const { return webcamPIPCorner_; }
    void setWebcamPIPCorner(WebcamPIPWindow::Corner value);
    WebcamPIPWindow::Shape webcamPIPShape() const { return webcamPIPShape_; }
    void setWebcamPIPShape(WebcamPIPWindow::Shape value);

    // Reads every key and assigns it, in declaration order.
    void reload(SettingsDefaults defaults);
    // From now on writes every assignment straight back to its key.
    void attachPersistence(SettingsDefaults defaults);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();

signals:
    void webcamPIPEnabledChanged(bool value);
    void webcamDeviceUIDChanged(const std::optional<QString>& value);
    void webcamPIPCornerChanged(WebcamPIPWindow::Corner value);
    void webcamPIPShapeChanged(WebcamPIPWindow::Shape value);

private:
    bool webcamPIPEnabled_;
    std::optional<QString> webcamDeviceUID_;
    WebcamPIPWindow::Corner webcamPIPCorner_;
    WebcamPIPWindow::Shape webcamPIPShape_;
};
