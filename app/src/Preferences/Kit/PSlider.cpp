#include "Preferences/Kit/PSlider.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// The reading's chip: a fixed 56 wide, the text right-aligned on a faint accent fill.
class ValueChip : public QLabel {
public:
    explicit ValueChip(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        QFont font = PFont::system(11, QFont::DemiBold, true);
        setFont(font);
        PPaint::setTextColor(this, PC::value());
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setContentsMargins(6, 2, 6, 2);
        setFixedWidth(56);
        setObjectName(QStringLiteral("PSliderChip"));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            PPaint::fillRounded(painter, rect(), 4, PC::withOpacity(PC::accent(), 0.08));
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

PSlider::PSlider(PBinding<double> value, double lower, double upper, double step,
    std::function<QString(double)> displayValue, int width, QWidget* parent)
    : PBoundControl(parent)
    , value_(std::move(value))
    , lower_(lower)
    , upper_(std::max(lower, upper))
    , step_(step > 0 ? step : 1.0)
    , displayValue_(std::move(displayValue))
    , slider_(new QSlider(Qt::Horizontal, this))
    , chip_(new ValueChip(this))
{
    slider_->setRange(0, positionFor(upper_));
    slider_->setSingleStep(1);
    slider_->setPageStep(std::max(1, slider_->maximum() / 10));
    slider_->setFixedWidth(width);
    slider_->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = slider_->palette();
    palette.setColor(QPalette::Highlight, PC::accent());
    slider_->setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(slider_, 0, Qt::AlignVCenter);
    row->addWidget(chip_, 0, Qt::AlignVCenter);

    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (value_.set)
            value_.set(valueAt(position));
        // The chip follows even when the setter stores nothing new.
        chip_->setText(reading());
    });
    refresh();
}

int PSlider::positionFor(double value) const
{
    const double clamped = std::clamp(std::isfinite(value) ? value : lower_, lower_, upper_);
    return int(std::lround((clamped - lower_) / step_));
}

double PSlider::valueAt(int position) const
{
    // Whole steps from the lower bound, without the binary fraction noise of repeated tenths.
    return std::min(upper_, std::round((lower_ + position * step_) * 1e9) / 1e9);
}

QString PSlider::reading() const
{
    return displayValue_ && value_.get ? displayValue_(value_.get()) : QString();
}

void PSlider::refresh()
{
    if (value_.get) {
        const QSignalBlocker blocker(slider_);
        slider_->setValue(positionFor(value_.get()));
    }
    chip_->setText(reading());
}
