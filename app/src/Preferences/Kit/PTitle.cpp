#include "Preferences/Kit/PTitle.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PTitle::PTitle(const QString& title, const QString& hint, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    title_ = PPaint::label(title, PFont::chalkTitle(28), PC::ink(), this);
    title_->setObjectName(QStringLiteral("PTitleTitle"));
    auto* shadow = new QGraphicsDropShadowEffect(title_);
    shadow->setBlurRadius(0);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 64));
    title_->setGraphicsEffect(shadow);
    column->addWidget(title_);
    if (!hint.isEmpty()) {
        hint_ = PPaint::label(hint, PFont::system(12), PC::ink3(), this);
        hint_->setObjectName(QStringLiteral("PTitleHint"));
        hint_->setWordWrap(true);
        column->addWidget(hint_);
    }

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addLayout(column, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignBottom);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 18);
    outer->setSpacing(0);
    outer->addLayout(row);
}
