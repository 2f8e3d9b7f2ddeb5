#include "ViewKit/ThinScrollView.h"

#include <QScrollBar>

ThinScrollView::ThinScrollView(QWidget* content, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The secondary label colour of our dark panels (white at 0.55), at opacity 0.55.
    const QColor knob(255, 255, 255, static_cast<int>(255 * 0.55 * 0.55));
    verticalScrollBar()->setStyleSheet(scrollBarStyleSheet(knob));
    if (content)
        setContent(content);
}

void ThinScrollView::setContent(QWidget* content)
{
    content->setAutoFillBackground(false);
    setWidget(content);
}

QString ThinScrollView::scrollBarStyleSheet(const QColor& knob)
{
    return QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }"
        "QScrollBar::handle:vertical { background: rgba(%2, %3, %4, %5); border-radius: 1.5px;"
        " margin: 1px 1.5px; min-height: 16px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(scrollerWidth)
        .arg(knob.red())
        .arg(knob.green())
        .arg(knob.blue())
        .arg(knob.alpha());
}
