#include "Preferences/TabScroll.h"

#include <QVBoxLayout>

TabScroll::TabScroll(QWidget* parent)
    : ThinScrollView(nullptr, parent)
    , column_(new QWidget)
    , stack_(new QVBoxLayout(column_))
{
    setObjectName(QStringLiteral("TabScroll"));
    stack_->setContentsMargins(28, 22, 28, 36);
    stack_->setSpacing(0);
    stack_->addStretch(1);
    // Transparent, so the window's background shows through the page.
    setContent(column_);
}

void TabScroll::addContent(QWidget* content)
{
    content->setParent(column_);
    stack_->insertWidget(stack_->count() - 1, content);
}
