#include "CapturePanel/ChipMenu.h"

#include <QAction>
#include <QMenu>

QAction* ChipMenu::addItem(QMenu& menu, const QString& title, bool checked, std::function<void()> action)
{
    // An ampersand in a device's name is a character, not a mnemonic.
    QString shown = title;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction* item = menu.addAction(shown);
    item->setCheckable(true);
    item->setChecked(checked);
    QObject::connect(item, &QAction::triggered, &menu, [action = std::move(action)] {
        if (action)
            action();
    });
    return item;
}
