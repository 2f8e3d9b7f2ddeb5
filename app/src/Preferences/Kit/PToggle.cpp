#include "Preferences/Kit/PToggle.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PPaint.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace {

class Switch : public QAbstractButton {
public:
    explicit Switch(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setFixedSize(38, 22);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        const qreal radius = track.height() / 2;
        PPaint::fillRounded(painter, track, radius, isChecked() ? PC::accent() : PC::trackGray());
        if (hasFocus())
            PPaint::strokeInside(painter, rect(), radius + 1, PC::withOpacity(PC::value(), 0.7), 1.0);
        const qreal knob = track.height() - 4;
        const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 240));
        painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

} // namespace

PToggle::PToggle(PBinding<bool> value, QWidget* parent)
    : PBoundControl(parent)
    , value_(std::move(value))
    , switch_(new Switch(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(switch_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusProxy(switch_);
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) { value_.set(on); });
    refresh();
}

bool PToggle::isOn() const
{
    return switch_->isChecked();
}

void PToggle::refresh()
{
    const QSignalBlocker blocker(switch_);
    switch_->setChecked(value_.get());
}
