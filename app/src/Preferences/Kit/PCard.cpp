#include "Preferences/Kit/PCard.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PDashedDivider.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int spaceBelow = 14;
constexpr qreal radius = 14.0;
} // namespace

PCard::PCard(const QString& label, const QString& sublabel, QWidget* parent)
    : QWidget(parent)
    , body_(new QVBoxLayout)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 12, 16, 12 + spaceBelow);
    stack->setSpacing(8);
    if (!label.isEmpty()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        QFont font = PFont::system(10, QFont::Black, true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
        // Scripts without letter case (Korean, Khmer) stay as they are.
        label_ = PPaint::label(label.toUpper(), font, PC::accent(), this);
        label_->setObjectName(QStringLiteral("PCardLabel"));
        line->addWidget(label_, 0, Qt::AlignBaseline);
        if (!sublabel.isEmpty()) {
            QLabel* sub = PPaint::label(sublabel, PFont::system(11), PC::ink3(), this);
            sub->setObjectName(QStringLiteral("PCardSublabel"));
            line->addWidget(sub, 0, Qt::AlignBaseline);
        }
        line->addStretch(1);
        stack->addLayout(line);
        auto* divider = new PDashedDivider(PC::withOpacity(PC::accent(), 0.18), this);
        auto* dividerBox = new QVBoxLayout;
        dividerBox->setContentsMargins(0, 2, 0, 4);
        dividerBox->addWidget(divider);
        stack->addLayout(dividerBox);
    }
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    stack->addLayout(body_);
}

void PCard::addRow(QWidget* row)
{
    row->setParent(this);
    body_->addWidget(row);
}

QRectF PCard::cardRect() const
{
    return QRectF(0, 0, width(), height() - spaceBelow);
}

void PCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // A soft shadow: a few widening, fading outlines below the card.
    for (int i = 1; i <= 6; ++i) {
        const qreal spread = i * 1.5;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(
            card.adjusted(-spread / 2, spread, spread / 2, spread), radius + spread / 2, radius + spread / 2);
    }
    painter.setBrush(PC::bg());
    painter.drawRoundedRect(card, radius, radius);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.025f));
    fill.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.006f));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, radius, radius);
    PPaint::strokeInside(painter, card, radius, PC::line(), 1.0);
}
