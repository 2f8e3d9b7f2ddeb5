#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// An alert described by its texts: a title (the message text), an informative text, a style and
// its buttons in the order they are added. Run it with `QuorlinModalRouter::alert`, which answers
// with the response of the button pressed: `firstButtonReturn` for the first, then one more for
// each further button. Return answers the first button; Escape (and closing the alert) answers
// only the cancel button, an answer that changes nothing (see `cancelButton`).
struct QuorlinAlert {
    enum class Style {
        informational,
        warning,
        critical,
    };

    QuorlinAlert() = default;
    QuorlinAlert(
        QString message, QString information, Style alertStyle = Style::informational, QStringList buttonTitles = {})
        : title(std::move(message))
        , text(std::move(information))
        , style(alertStyle)
        , buttons(std::move(buttonTitles))
    {
    }

    QString title;
    QString text;
    Style style = Style::informational;
    QStringList buttons;
    // The position of the button that changes nothing, which Escape answers. Unset, it is the
    // button titled Cancel (in any of our languages), else the second of two buttons (which
    // says Later or Cancel), else an only button. An alert of three or more buttons with none of
    // these leaves Escape unanswered rather than guess at a changing answer.
    std::optional<qsizetype> cancelButton;

    static constexpr int firstButtonReturn = 1000;
    static constexpr int secondButtonReturn = 1001;
    static constexpr int thirdButtonReturn = 1002;
};
