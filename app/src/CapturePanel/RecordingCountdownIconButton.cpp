#include "CapturePanel/RecordingCountdownIconButton.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/FittedText.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>

#include <QPainter>

#include <algorithm>

RecordingCountdownIconButton::RecordingCountdownIconButton(
    Binding seconds, QColor tint, QList<int> presets, QWidget* parent)
    : QAbstractButton(parent)
    , seconds_(std::move(seconds))
    , tint_(std::move(tint))
    , presets_(std::move(presets))
{
    Q_ASSERT(!presets_.isEmpty());
    setObjectName(QStringLiteral("RecordingCountdownIconButton"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &QAbstractButton::clicked, this, [this] {
        CapturePanelHoverCard::suppressBriefly(3.0);
        if (seconds_.set)
            seconds_.set(nextValue());
        refresh();
    });
    refresh();
}

int RecordingCountdownIconButton::seconds() const
{
    return seconds_.get ? seconds_.get() : presets_.first();
}

int RecordingCountdownIconButton::nextValue() const
{
    const int current = seconds();
    if (const qsizetype i = presets_.indexOf(current); i >= 0)
        return presets_.at((i + 1) % presets_.size());
    // A value from elsewhere moves on to the next larger preset, or wraps to the smallest.
    QList<int> sorted = presets_;
    std::sort(sorted.begin(), sorted.end());
    for (const int preset : sorted) {
        if (preset > current)
            return preset;
    }
    return sorted.first();
}

RecordingCountdownIconButton::FaceContent RecordingCountdownIconButton::countdownFace() const
{
    const int value = seconds();
    FaceContent face;
    if (value <= 0) {
        face.symbol = QStringLiteral("timer");
        face.off = true;
    } else if (value == 3) {
        face.symbol = QStringLiteral("timer");
    } else {
        face.text = QString::number(value) + L::t(QStringLiteral("초"), QStringLiteral("s"));
        face.pointSize = value > 9 ? 9.2 : 10.2;
    }
    return face;
}

QString RecordingCountdownIconButton::hoverDescription() const
{
    const QString number = QString::number(std::max(0, seconds()));
    const QString unit = L::t(QStringLiteral("초"), QStringLiteral("s"));
    return L::t(QStringLiteral("현재: ") + number + unit + QStringLiteral(". 클릭할 때마다 3초/5초/10초로 바뀝니다."),
        QStringLiteral("Current: ") + number + unit + QStringLiteral(". Click to cycle 3s/5s/10s."));
}

void RecordingCountdownIconButton::refresh()
{
    const QString title = L::t(QStringLiteral("카운트다운"), QStringLiteral("Countdown"));
    setToolTip(title);
    setAccessibleName(title);
    CapturePanelHoverCard::attach(this, title, hoverDescription());
    update();
}

void RecordingCountdownIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const FaceContent face = countdownFace();
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (face.off) {
        painter.setPen(QPen(CapturePanelDesign::line(), 1));
        painter.setBrush(hovering_ ? CapturePanelDesign::panel3() : CapturePanelDesign::panel2());
    } else {
        painter.setPen(QPen(CapturePanelDesign::withOpacity(tint_, hovering_ ? 0.62 : 0.42), 1));
        painter.setBrush(CapturePanelDesign::withOpacity(tint_, hovering_ ? 0.2 : 0.14));
    }
    painter.drawRoundedRect(plate, 8, 8);
    const QColor color = face.off ? CapturePanelDesign::textMute() : tint_;
    if (!face.symbol.isEmpty()) {
        const int side = SymbolIcon::sizeForFontSize(14);
        SymbolIcon::paint(painter, face.symbol,
            QRectF(QPointF(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0), QSizeF(side, side)), color);
    } else {
        FittedText::draw(painter, plate.adjusted(2, 0, -2, 0), face.text,
            CapturePanelDesign::font(face.pointSize, QFont::Black), color, 0.7, Qt::AlignCenter);
    }
}

void RecordingCountdownIconButton::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecordingCountdownIconButton::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
