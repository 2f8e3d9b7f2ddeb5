#include "Preferences/Kit/PStepper.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <limits>

namespace {

class StepperStepButton : public QAbstractButton {
public:
    StepperStepButton(const QString& symbol, QWidget* parent)
        : QAbstractButton(parent)
        , symbol_(symbol)
    {
        setFixedSize(28, 24);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAutoRepeat(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        SymbolIcon::paint(painter, symbol_, QRectF(rect()).adjusted(9, 7, -9, -7), PC::ink2());
    }

private:
    QString symbol_;
};

} // namespace

qint64 PStepper::decremented(qint64 value, qint64 lower)
{
    return value == std::numeric_limits<qint64>::min() ? lower : std::max(value - 1, lower);
}

qint64 PStepper::incremented(qint64 value, qint64 upper)
{
    return value == std::numeric_limits<qint64>::max() ? upper : std::min(value + 1, upper);
}

PStepper::PStepper(PBinding<qint64> value, qint64 lower, qint64 upper, QWidget* parent)
    : PBoundControl(parent)
    , value_(std::move(value))
    , lower_(lower)
    , upper_(std::max(lower, upper))
    , minus_(new StepperStepButton(QStringLiteral("minus"), this))
    , plus_(new StepperStepButton(QStringLiteral("plus"), this))
    , label_(PPaint::label(QString(), PFont::system(12, QFont::DemiBold, true), PC::value(), this))
{
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumWidth(44);
    label_->setObjectName(QStringLiteral("PStepperValue"));
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(minus_);
    row->addWidget(label_);
    row->addWidget(plus_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(minus_, &QAbstractButton::clicked, this, [this] {
        value_.set(decremented(value_.get(), lower_));
        refresh();
    });
    connect(plus_, &QAbstractButton::clicked, this, [this] {
        value_.set(incremented(value_.get(), upper_));
        refresh();
    });
    refresh();
}

QString PStepper::shownValue() const
{
    return label_->text();
}

void PStepper::refresh()
{
    label_->setText(QString::number(value_.get()));
}

void PStepper::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Minus:
        minus_->click();
        return;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus:
        plus_->click();
        return;
    default:
        PBoundControl::keyPressEvent(event);
    }
}

void PStepper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PPaint::fillRounded(painter, rect(), 8, PC::bgUp());
    PPaint::strokeInside(painter, rect(), 8, hasFocus() ? PC::withOpacity(PC::accent(), 0.5) : PC::lineSoft(), 1.0);
}
