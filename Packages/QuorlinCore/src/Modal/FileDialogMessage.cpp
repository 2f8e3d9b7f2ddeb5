#include "Modal/FileDialogMessage.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <tuple>

namespace {
const char* const labelName = "quorlinFileDialogMessage";
}

void FileDialogMessage::show(QFileDialog& panel, const QString& message)
{
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setAccessibleDescription(message);
    auto* label = panel.findChild<QLabel*>(QLatin1String(labelName));
    if (!label) {
        label = new QLabel(&panel);
        label->setObjectName(QLatin1String(labelName));
        label->setWordWrap(true);
        if (auto* grid = qobject_cast<QGridLayout*>(panel.layout())) {
            // Qt's dialog lays itself out on a grid: the message goes across its top.
            const int columns = std::max(grid->columnCount(), 1);
            QList<std::tuple<QLayoutItem*, int, int, int, int>> items;
            while (grid->count() > 0) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
                items.append({ grid->takeAt(0), row, column, rowSpan, columnSpan });
            }
            grid->addWidget(label, 0, 0, 1, columns);
            for (const auto& [item, row, column, rowSpan, columnSpan] : items)
                grid->addItem(item, row + 1, column, rowSpan, columnSpan);
        } else if (QLayout* layout = panel.layout()) {
            layout->addWidget(label);
        }
    }
    label->setText(message);
}

QString FileDialogMessage::shown(const QFileDialog& panel)
{
    const auto* label = panel.findChild<QLabel*>(QLatin1String(labelName));
    return label && !label->isHidden() ? label->text() : QString();
}
