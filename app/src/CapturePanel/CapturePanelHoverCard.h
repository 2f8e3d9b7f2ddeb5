#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The panel's rich hover card on one control (the core's hover popover): a title, a description
// and the key caps of the control's shortcut, opening after the pointer rests on the control.
// Controls whose texts change attach again to replace them.
class CapturePanelHoverCard {
public:
    CapturePanelHoverCard() = delete;

    struct Content {
        QString title;
        QString description;
        QStringList shortcut;
        bool operator==(const Content&) const = default;
    };

    // Attaches the card to the control, or replaces the texts of the card it already has.
    static void attach(
        QWidget* control, const QString& title, const QString& description, const QStringList& shortcut = {});
    // The texts of the control's card, if it has one.
    static std::optional<Content> content(const QWidget* control);

    // Hides a card that is showing and keeps every card away for the given seconds.
    static void suppressBriefly(double seconds);
    // Hides a card that is showing.
    static void hide();
};
