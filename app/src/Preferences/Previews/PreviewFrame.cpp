#include "Preferences/Previews/PreviewFrame.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PPaint.h"
#include "Preferences/Previews/PreviewGrid.h"

#include <QuorlinCore/Design/SymbolIcon.h>

#include <QLinearGradient>
#include <QPainter>

PreviewFrame::PreviewFrame(int contentHeight, bool hasBackground, QWidget* parent)
    : PBoundControl(parent)
    , contentHeight_(contentHeight)
    , hasBackground_(hasBackground)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(contentHeight + bottomPadding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PreviewFrame::sizeHint() const
{
    return QSize(480, contentHeight_ + bottomPadding);
}

QRectF PreviewFrame::screenRect() const
{
    return QRectF(0, 0, width(), contentHeight_);
}

void PreviewFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF screen = screenRect();
    QPainterPath clip;
    clip.addRoundedRect(screen, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(clip);
    if (hasBackground_)
        painter.fillRect(screen, PC::bgDn());
    QLinearGradient backdrop(screen.topLeft(), screen.bottomRight());
    backdrop.setColorAt(0, PC::slate750());
    backdrop.setColorAt(1, PC::bgUp());
    painter.fillRect(screen, backdrop);
    PreviewGrid::paint(painter, screen.size());
    paintContent(painter, screen);
    painter.restore();
    PPaint::strokeInside(painter, screen, cornerRadius, PC::line(), 1);
}

void PreviewFrame::paintPointer(QPainter& painter, const QPointF& center)
{
    const QRectF box(center.x() - 9, center.y() - 9, 18, 18);
    SymbolIcon::paint(painter, QStringLiteral("cursorarrow"), box.translated(0, 0.5), QColor::fromRgbF(0, 0, 0, 0.6));
    SymbolIcon::paint(painter, QStringLiteral("cursorarrow"), box, Qt::white);
}
