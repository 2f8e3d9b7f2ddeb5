#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;

// The chip menus' entries: a checkable item that runs its closure when chosen (the microphone chip
// and the voice stage's input menu build theirs with it). The title is shown as plain text.
class ChipMenu {
public:
    ChipMenu() = delete;

    static QAction* addItem(QMenu& menu, const QString& title, bool checked, std::function<void()> action);
};
