#include "ViewKit/IntrinsicFreeHostingView.h"

IntrinsicFreeHostingView::IntrinsicFreeHostingView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

QSize IntrinsicFreeHostingView::sizeHint() const
{
    return {};
}

QSize IntrinsicFreeHostingView::minimumSizeHint() const
{
    return {};
}
