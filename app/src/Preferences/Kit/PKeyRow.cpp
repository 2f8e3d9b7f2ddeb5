#include "Preferences/Kit/PKeyRow.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PKeyCap.h"
#include "Preferences/Kit/PPaint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PKeyRow::PKeyRow(const QString& label, const QStringList& keys, const QString& hint, bool isLast, QWidget* parent)
    : QWidget(parent)
    , isLast_(isLast)
{
    auto* keyLine = new QHBoxLayout;
    keyLine->setSpacing(16);
    keyLine->addWidget(PPaint::label(label, PFont::system(12.5, QFont::Medium), PC::ink2(), this));
    keyLine->addStretch(1);
    auto* caps = new QHBoxLayout;
    caps->setSpacing(3);
    for (const QString& key : keys) {
        QWidget* item = key == QStringLiteral("/")
            ? static_cast<QWidget*>(PPaint::label(key, PFont::system(12), PC::ink3(), this))
            : new PKeyCap(key, this);
        keyItems_.append(item);
        caps->addWidget(item, 0, Qt::AlignVCenter);
    }
    keyLine->addLayout(caps);

    auto* column = new QVBoxLayout;
    column_ = column;
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    column->addLayout(keyLine);
    if (!hint.isEmpty()) {
        QLabel* hintLabel = PPaint::label(hint, PFont::system(11), PC::ink3(), this);
        hintLabel->setWordWrap(true);
        column->addWidget(hintLabel);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(column);
    if (!isLast) {
        auto* rule = new QWidget(this);
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, PC::line());
        rule->setPalette(palette);
        outer->addWidget(rule);
    }
}

void PKeyRow::addNote(QWidget* note)
{
    note->setParent(this);
    column_->addWidget(note);
}
