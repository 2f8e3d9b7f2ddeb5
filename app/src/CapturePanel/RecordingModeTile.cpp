#include "CapturePanel/RecordingModeTile.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/FittedText.h"
#include "CapturePanel/FocusAreaIcon.h"

#include <QuorlinCore/Design/SymbolIcon.h>

#include <QPainter>

void RecordingModeGlyph::paint(QPainter& painter, RecordingQuickMode mode, const QRectF& box, const QColor& color)
{
    switch (mode) {
    case RecordingQuickMode::screen:
        FocusAreaIcon::paint(painter, QRectF(box.center() - QPointF(8.5, 8.5), QSizeF(17, 17)), color);
        return;
    case RecordingQuickMode::webcam:
    case RecordingQuickMode::audio: {
        const int side = SymbolIcon::sizeForFontSize(15);
        SymbolIcon::paint(painter,
            mode == RecordingQuickMode::webcam ? QStringLiteral("video.fill") : QStringLiteral("waveform"),
            QRectF(box.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side)), color);
        return;
    }
    }
}

RecordingModeTile::RecordingModeTile(RecordingQuickMode mode, QWidget* parent)
    : QAbstractButton(parent)
    , mode_(mode)
{
    setObjectName(QStringLiteral("RecordingModeTile.") + rawValue(mode));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(tileHeight);
    refreshTexts();
}

void RecordingModeTile::setState(bool active, bool disabled)
{
    if (active_ == active && isEnabled() == !disabled)
        return;
    active_ = active;
    setEnabled(!disabled);
    update();
}

qreal RecordingModeTile::faceOpacity() const
{
    return !isEnabled() && !active_ ? 0.52 : 1.0;
}

void RecordingModeTile::refreshTexts()
{
    setToolTip(hintDescription(mode_));
    setAccessibleName(title(mode_));
    CapturePanelHoverCard::attach(this, title(mode_), hintDescription(mode_));
    update();
}

QSize RecordingModeTile::sizeHint() const
{
    return { 74, tileHeight };
}

QSize RecordingModeTile::minimumSizeHint() const
{
    return { 40, tileHeight };
}

void RecordingModeTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(faceOpacity());
    const QColor tileTint = tint(mode_);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hovered = hovering_ && isEnabled();
    painter.setPen(QPen(active_ ? CapturePanelDesign::withOpacity(tileTint, 0.42) : CapturePanelDesign::line(), 1));
    painter.setBrush(active_ ? CapturePanelDesign::withOpacity(tileTint, 0.14)
            : hovered        ? CapturePanelDesign::panel3()
                             : CapturePanelDesign::panel2());
    painter.drawRoundedRect(face, 11, 11);

    // Icon box and title, stacked and centred with 8 points between them. A title that does not
    // fit even shrunk (our fonts run wider than the ones the tile was drawn for) takes two lines.
    const QFont titleFont = CapturePanelDesign::font(12, QFont::Bold);
    const QStringList titleLines = FittedText::lines(titleFont, title(mode_), width() - 8, 0.74);
    const QFont lineFont = FittedText::linesFont(titleFont, titleLines, width() - 8, 0.74);
    const qreal titleHeight = QFontMetricsF(lineFont).height() * titleLines.size();
    const qreal stack = 28 + 8 + titleHeight;
    const qreal top = (height() - stack) / 2;
    const QRectF box(width() / 2.0 - 14, top, 28, 28);
    painter.setPen(QPen(active_ ? CapturePanelDesign::withOpacity(tileTint, 0.42) : CapturePanelDesign::line(), 1));
    painter.setBrush(active_ ? CapturePanelDesign::withOpacity(tileTint, 0.18)
                             : CapturePanelDesign::withOpacity(CapturePanelDesign::panel3(), 0.72));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    RecordingModeGlyph::paint(painter, mode_, box, tileTint);
    FittedText::drawLines(painter, QRectF(4, top + 36, width() - 8, titleHeight), titleLines, titleFont,
        active_ ? QColor::fromRgbF(0.847f, 0.773f, 1.0f) : CapturePanelDesign::text(), 0.74, Qt::AlignCenter);
}

void RecordingModeTile::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecordingModeTile::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
