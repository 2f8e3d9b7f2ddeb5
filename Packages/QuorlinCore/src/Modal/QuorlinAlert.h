#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

// An alert described by its texts: a title (the message text), an informative text, a style and
// its buttons in the order they are added. Run it with `QuorlinModalRouter::alert`, which answers
// with the response of the button pressed: `firstButtonReturn` for the first, then one more for
// each further button.
struct QuorlinAlert {
    enum class Style {
        informational,
        warning,
        critical,
    };

    QString title;
    QString text;
    Style style = Style::informational;
    QStringList buttons;

    static constexpr int firstButtonReturn = 1000;
    static constexpr int secondButtonReturn = 1001;
    static constexpr int thirdButtonReturn = 1002;
};
