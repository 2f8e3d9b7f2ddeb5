#pragma once

#include "Preferences/PreferencesServices.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include <QWidget>

class AppSettings;
class PreferencesView;

// Owns the preferences window: built on first use, re-shown afterwards (closing only hides it),
// holding the preferences view over the shared settings. The window manager's frame stays; the
// view's own header lies below it.
class PreferencesWindowHost : public QObject {
    Q_OBJECT
public:
    explicit PreferencesWindowHost(AppSettings* settings, QObject* parent = nullptr);
    ~PreferencesWindowHost() override;

    // Shows the window in front, building it the first time.
    void open();
    QWidget* window() const { return window_.data(); }
    PreferencesView* view() const;
    bool isVisible() const;

    // What the pages use of the running application; set before the first open().
    void setServices(const PreferencesServices& services) { services_ = services; }

    // Called when the window closes (the controller settles its state then).
    std::function<void()> onClose;

private:
    QWidget* build();

    AppSettings* settings_;
    PreferencesServices services_;
    QPointer<QWidget> window_;
    QPointer<PreferencesView> view_;
};
