#include "Modal/AlertAccessory.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>

namespace AlertAccessory {

void attach(QMessageBox& alert, QWidget* accessory)
{
    auto* grid = qobject_cast<QGridLayout*>(alert.layout());
    auto* buttons = alert.findChild<QDialogButtonBox*>();
    if (!grid || !buttons) {
        accessory->setParent(&alert);
        return;
    }
    // The buttons move one row down; the accessory takes their row under the texts.
    const int index = grid->indexOf(buttons);
    int row = grid->rowCount();
    int column = 0;
    int rowSpan = 1;
    int columnSpan = grid->columnCount();
    if (index >= 0) {
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        grid->removeWidget(buttons);
    }
    const int textColumn = grid->columnCount() > 2 ? 2 : columnSpan > 1 ? 1 : 0;
    grid->addWidget(accessory, row, textColumn, 1, std::max(1, grid->columnCount() - textColumn));
    grid->addWidget(buttons, row + 1, column, rowSpan, columnSpan);
}

} // namespace AlertAccessory
