#include "Preferences/Kit/PButtons.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr int symbolGap = 6;

QColor dangerColor()
{
    return QColor::fromRgbF(0.851f, 0.478f, 0.416f);
}
} // namespace

PButtonBase::PButtonBase(const QString& label, Look look, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , look_(std::move(look))
{
    setText(label);
    setFont(look_.font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize PButtonBase::sizeHint() const
{
    const QFontMetrics metrics(look_.font);
    int width = metrics.horizontalAdvance(text());
    if (!look_.symbol.isEmpty())
        width += SymbolIcon::sizeForFontSize(11) + symbolGap;
    return QSize(width + look_.padding.left() + look_.padding.right(),
        metrics.height() + look_.padding.top() + look_.padding.bottom());
}

void PButtonBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PButtonBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (look_.brassFill) {
        QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
        fill.setColorAt(0, PC::accent());
        fill.setColorAt(1, PC::accentStrong());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(bounds, look_.radius, look_.radius);
    }
    PPaint::strokeInside(painter, bounds, look_.radius, look_.border, look_.borderWidth);
    if (hasFocus())
        PPaint::strokeInside(painter, bounds, look_.radius, PC::withOpacity(PC::accent(), 0.6), 1.0);

    QRectF content = bounds.marginsRemoved(QMarginsF(look_.padding));
    painter.setFont(look_.font);
    painter.setPen(look_.textColor);
    if (!look_.symbol.isEmpty()) {
        const int size = SymbolIcon::sizeForFontSize(11);
        SymbolIcon::paint(painter, look_.symbol, QRectF(content.left(), content.center().y() - size / 2.0, size, size),
            look_.textColor);
        content.setLeft(content.left() + size + symbolGap);
    }
    painter.drawText(content, Qt::AlignCenter, text());
}

PBrassButton::PBrassButton(const QString& label, std::function<void()> action, QWidget* parent)
    : PButtonBase(label,
        Look { PFont::system(12, QFont::Bold), QColor::fromRgbF(0.165f, 0.122f, 0.031f), QMargins(14, 7, 14, 7), 8,
            QColor::fromRgbF(0, 0, 0, 0.3f), 0.8, QString(), true },
        std::move(action), parent)
{
}

PGhostButton::PGhostButton(
    const QString& label, const QString& systemImage, std::function<void()> action, QWidget* parent)
    : PButtonBase(label,
        Look { PFont::system(11.5, QFont::DemiBold), PC::ink2(), QMargins(11, 5, 11, 5), 7, PC::lineHard(), 1,
            systemImage, false },
        std::move(action), parent)
{
}

PDangerGhostButton::PDangerGhostButton(const QString& label, std::function<void()> action, QWidget* parent)
    : PButtonBase(label,
        Look { PFont::system(11, QFont::DemiBold), dangerColor(), QMargins(10, 4, 10, 4), 7,
            PC::withOpacity(dangerColor(), 0.4), 1, QString(), false },
        std::move(action), parent)
{
}
