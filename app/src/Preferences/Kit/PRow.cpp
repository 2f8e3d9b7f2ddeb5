#include "Preferences/Kit/PRow.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PDashedDivider.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PRow::PRow(const QString& label, const QString& hint, bool isLast, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , trailing_(trailing)
    , isLast_(isLast)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    label_ = PPaint::label(label, PFont::system(13, QFont::Medium), PC::ink2(), this);
    label_->setObjectName(QStringLiteral("PRowLabel"));
    column->addWidget(label_);
    if (!hint.isEmpty()) {
        hint_ = PPaint::label(hint, PFont::system(11), PC::ink3(), this);
        hint_->setObjectName(QStringLiteral("PRowHint"));
        hint_->setWordWrap(true);
        column->addWidget(hint_);
    }
    auto* columnBox = new QWidget(this);
    columnBox->setLayout(column);
    columnBox->setMinimumWidth(160);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 12, 0, 12);
    line->setSpacing(16);
    line->addWidget(columnBox, 1, Qt::AlignTop);
    if (trailing) {
        trailing->setParent(this);
        line->addWidget(trailing, 0, Qt::AlignTop | Qt::AlignRight);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(line);
    if (!isLast)
        outer->addWidget(new PDashedDivider(PC::line(), this));
}
