#include <QuorlinCaptureKit/Annotation/AnnotationPanelButton.h>

#include <QPainter>

AnnotationPanelButton::AnnotationPanelButton(
    const QSize& size, Face face, std::function<bool()> selected, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size)
    , face_(std::move(face))
    , selected_(std::move(selected))
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void AnnotationPanelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.7);
    if (face_)
        face_(painter, QRectF(rect()), isSelectedNow());
}
