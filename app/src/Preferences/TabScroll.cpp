#include "Preferences/TabScroll.h"

#include <QVBoxLayout>

TabScroll::TabScroll(QWidget* parent)
    : QScrollArea(parent)
    , column_(new QWidget)
    , stack_(new QVBoxLayout(column_))
{
    setObjectName(QStringLiteral("TabScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The window's background shows through the page.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    column_->setAutoFillBackground(false);
    stack_->setContentsMargins(28, 22, 28, 36);
    stack_->setSpacing(0);
    stack_->addStretch(1);
    setWidget(column_);
}

void TabScroll::addContent(QWidget* content)
{
    content->setParent(column_);
    stack_->insertWidget(stack_->count() - 1, content);
}
