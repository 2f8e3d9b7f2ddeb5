#pragma once

#include <QPushButton>

#include <functional>

// The platform's push button (a bezel when bordered, flat otherwise), in the system font at 12.5,
// keeping its natural size unless the caller sizes it. Every click writes
// "Quorlin: AKButton clicked" to the log, then runs the action.
class AKButton : public QPushButton {
    Q_OBJECT
public:
    AKButton(const QString& title, std::function<void()> action, bool isBordered, QWidget* parent = nullptr);

    // Replaces the title (only when it differs) and the action.
    void update(const QString& title, std::function<void()> action);

private:
    std::function<void()> action_;
};
