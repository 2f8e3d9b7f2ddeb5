#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QuorlinCaptureKit/Screenshot/ScreenshotNamingMode.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotPostAction.h>

#include <QString>
#include <QStringList>

#include <functional>

// Still-capture preferences.
class CaptureSettings : public SettingsGroup {
    Q_OBJECT
public:
    // `mainDisplayID` gives the display to use while no usable one is stored; it is asked at
    // creation and again by every reload that finds none.
    explicit CaptureSettings(std::function<quint32()> mainDisplayID, QObject* parent = nullptr);

    quint32 screenshotDisplayID() const { return screenshotDisplayID_; }
    void setScreenshotDisplayID(quint32 value);
    ScreenshotPostAction screenshotPostAction() const { return screenshotPostAction_; }
    void setScreenshotPostAction(ScreenshotPostAction value);
    ScreenshotNamingMode screenshotNaming() const { return screenshotNaming_; }
    void setScreenshotNaming(ScreenshotNamingMode value);

    // Reads every key and assigns it, in declaration order.
    void reload(SettingsDefaults defaults);
    // From now on writes every assignment straight back to its key.
    void attachPersistence(SettingsDefaults defaults);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();

signals:
    void screenshotDisplayIDChanged(quint32 value);
    void screenshotPostActionChanged(ScreenshotPostAction value);
    void screenshotNamingChanged(ScreenshotNamingMode value);

private:
    std::function<quint32()> mainDisplayID_;
    quint32 screenshotDisplayID_;
    ScreenshotPostAction screenshotPostAction_;
    ScreenshotNamingMode screenshotNaming_;
};
