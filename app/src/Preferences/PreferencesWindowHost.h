#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include <QWidget>

// Owns the preferences window: built on first use, re-shown afterwards (closing only hides it).
class PreferencesWindowHost : public QObject {
    Q_OBJECT
public:
    explicit PreferencesWindowHost(QObject* parent = nullptr);
    ~PreferencesWindowHost() override;

    // Shows the window in front, building it the first time.
    void open();
    QWidget* window() const { return window_.data(); }
    bool isVisible() const;

    // Called when the window closes (the controller settles its state then).
    std::function<void()> onClose;

private:
    QWidget* build();

    QPointer<QWidget> window_;
};
