#include "Preferences/Kit/PColorDots.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PPaint.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

class Dot : public QAbstractButton {
public:
    Dot(const QColor& color, QWidget* parent)
        : QAbstractButton(parent)
        , color_(color)
    {
        setCheckable(true);
        setFixedSize(28, 28);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square = rect();
        if (isChecked()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(PC::bgUp(), 4));
            painter.drawEllipse(square.adjusted(2, 2, -2, -2));
            painter.setPen(QPen(PC::ink(), 2));
            painter.drawEllipse(square.adjusted(1, 1, -1, -1));
        } else if (hasFocus()) {
            painter.setPen(QPen(PC::withOpacity(PC::ink(), 0.4), 1));
            painter.drawEllipse(square.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        const QRectF dot = square.adjusted(3, 3, -3, -3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(dot);
        painter.setPen(QPen(QColor(0, 0, 0, 77), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot.adjusted(0.25, 0.25, -0.25, -0.25));
    }

private:
    QColor color_;
};

} // namespace

bool PColorDots::isSelected(const QColor& candidate, const QColor& bound)
{
    if (!bound.isValid() || !candidate.isValid())
        return bound == candidate;
    const QColor a = bound.toRgb();
    const QColor b = candidate.toRgb();
    const double distance
        = std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) + std::abs(a.blueF() - b.blueF());
    return distance < 0.03;
}

PColorDots::PColorDots(PBinding<QColor> value, QList<QColor> colors, QWidget* parent)
    : PBoundControl(parent)
    , value_(std::move(value))
    , colors_(std::move(colors))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    for (const QColor& color : colors_) {
        auto* dot = new Dot(color, this);
        connect(dot, &QAbstractButton::clicked, this, [this, color] {
            value_.set(color);
            refresh();
        });
        dots_.append(dot);
        row->addWidget(dot);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

void PColorDots::refresh()
{
    const QColor bound = value_.get();
    for (int i = 0; i < dots_.size(); ++i)
        dots_.at(i)->setChecked(isSelected(colors_.at(i), bound));
}
