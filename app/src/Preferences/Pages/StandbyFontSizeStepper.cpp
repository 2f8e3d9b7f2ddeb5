#include "Preferences/Pages/StandbyFontSizeStepper.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QuorlinCore/Design/SymbolIcon.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double tolerance = 0.001;

// A 20 × 20 square button with a symbol, on bgDn with a lineHard border.
class StepButton : public QAbstractButton {
public:
    StepButton(const QString& symbol, QWidget* parent)
        : QAbstractButton(parent)
        , symbol_(symbol)
    {
        setFixedSize(20, 20);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.4);
        const QRectF box = rect();
        PPaint::fillRounded(painter, box, 5, PC::bgDn());
        PPaint::strokeInside(painter, box, 5, hasFocus() ? PC::accent() : PC::lineHard(), 1);
        SymbolIcon::paint(painter, symbol_, box.adjusted(5, 5, -5, -5), PC::ink2());
    }

private:
    QString symbol_;
};

} // namespace

StandbyFontSizeStepper::StandbyFontSizeStepper(
    PBinding<double> value, double lower, double upper, double defaultValue, QWidget* parent)
    : PBoundControl(parent)
    , value_(std::move(value))
    , lower_(lower)
    , upper_(std::max(lower, upper))
    , default_(defaultValue)
    , minus_(new StepButton(QStringLiteral("minus"), this))
    , plus_(new StepButton(QStringLiteral("plus"), this))
    , reading_(PPaint::label(QString(), PFont::system(11, QFont::DemiBold), PC::ink3(), this))
{
    setObjectName(QStringLiteral("StandbyFontSizeStepper"));
    reading_->setMinimumWidth(32);
    reading_->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(minus_);
    row->addWidget(reading_);
    row->addWidget(plus_);
    connect(minus_, &QAbstractButton::clicked, this, [this] {
        if (canDecrease(base(), lower_))
            value_.set(std::max(lower_, base() - 1));
    });
    connect(plus_, &QAbstractButton::clicked, this, [this] {
        if (canIncrease(base(), upper_))
            value_.set(std::min(upper_, base() + 1));
    });
    refresh();
}

double StandbyFontSizeStepper::base() const
{
    const double value = value_.get();
    return std::isfinite(value) ? value : default_;
}

QString StandbyFontSizeStepper::readingFor(double value)
{
    if (!std::isfinite(value))
        return QString::fromUtf8("—");
    return QString::number(static_cast<long long>(std::round(std::clamp(value, -1e15, 1e15)))) + QStringLiteral("pt");
}

bool StandbyFontSizeStepper::canDecrease(double value, double lower)
{
    return value > lower + tolerance;
}

bool StandbyFontSizeStepper::canIncrease(double value, double upper)
{
    return value < upper - tolerance;
}

QString StandbyFontSizeStepper::reading() const
{
    return reading_->text();
}

void StandbyFontSizeStepper::refresh()
{
    const double value = value_.get();
    reading_->setText(readingFor(value));
    minus_->setEnabled(canDecrease(base(), lower_));
    plus_->setEnabled(canIncrease(base(), upper_));
}
