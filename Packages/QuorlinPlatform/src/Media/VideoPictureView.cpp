#include "Media/VideoPictureView.h"

#include <QPainter>

VideoPictureView::VideoPictureView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoPictureView::setPicture(const QImage& picture)
{
    if (picture.isNull())
        return;
    picture_ = picture;
    make_ = nullptr;
    made_ = true;
    update();
}

void VideoPictureView::setPicture(std::function<QImage()> make)
{
    make_ = std::move(make);
    made_ = false;
    update();
}

QImage VideoPictureView::picture()
{
    if (!made_ && make_) {
        made_ = true;
        const QImage made = make_();
        if (!made.isNull())
            picture_ = made;
    }
    return picture_;
}

void VideoPictureView::paintEvent(QPaintEvent*)
{
    const QImage shown = picture();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (shown.isNull())
        return;
    const QSize fitted = shown.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), fitted);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, shown);
}
