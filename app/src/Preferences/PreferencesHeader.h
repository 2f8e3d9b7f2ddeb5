#pragma once

#include <QuorlinCore/Modal/QuorlinAlert.h>

#include <QWidget>

#include <functional>

class AppSettings;
class PDangerGhostButton;

// The strip above the pages: the title "Quorlin Preferences" in the chalk face and the reset
// button. The reset asks first; confirmed, it returns every preference to its default and
// relaunches Quorlin.
class PreferencesHeader : public QWidget {
    Q_OBJECT
public:
    // `relaunch` starts the new instance (false when that failed; this one then keeps running).
    PreferencesHeader(AppSettings* settings, std::function<bool()> relaunch, QWidget* parent = nullptr);

    PDangerGhostButton* resetButton() const { return resetButton_; }

    // The confirmation: Korean keeps its own texts; every other language reads English.
    static QuorlinAlert resetAlert();
    // Asks, and on the first button resets and relaunches. True when it reset.
    bool confirmReset();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppSettings* settings_;
    std::function<bool()> relaunch_;
    PDangerGhostButton* resetButton_;
};
