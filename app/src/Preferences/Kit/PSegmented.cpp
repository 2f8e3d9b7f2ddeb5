#include "Preferences/Kit/PSegmented.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

class Segment : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(false);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void setSelected(bool selected)
    {
        selected_ = selected;
        setFont(PFont::system(12, selected ? QFont::Bold : QFont::Medium));
        updateGeometry();
        update();
    }
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(PFont::system(12, QFont::Bold));
        return QSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (selected_) {
            PPaint::fillRounded(painter, rect(), 6, PC::accentSoft());
            PPaint::strokeInside(painter, rect(), 6, PC::withOpacity(PC::accent(), 0.35), 1.0);
        }
        if (hasFocus())
            PPaint::strokeInside(painter, rect(), 6, PC::withOpacity(PC::accent(), 0.6), 1.0);
        painter.setFont(font());
        painter.setPen(selected_ ? PC::value() : PC::ink3());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool selected_ = false;
};

} // namespace

PSegmented::PSegmented(POptionList options, QWidget* parent)
    : PBoundControl(parent)
    , options_(std::move(options))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    for (int i = 0; i < options_.titles.size(); ++i) {
        auto* segment = new Segment(options_.titles.at(i), this);
        connect(segment, &QAbstractButton::clicked, this, [this, i] {
            if (options_.choose)
                options_.choose(i);
            refresh();
        });
        segments_.append(segment);
        row->addWidget(segment);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

QAbstractButton* PSegmented::segment(int index) const
{
    return index >= 0 && index < segments_.size() ? segments_.at(index) : nullptr;
}

void PSegmented::refresh()
{
    selected_ = options_.currentIndex ? options_.currentIndex() : -1;
    for (int i = 0; i < segments_.size(); ++i)
        static_cast<Segment*>(segments_.at(i))->setSelected(i == selected_);
}

void PSegmented::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PPaint::fillRounded(painter, rect(), 8, PC::segTrack());
    PPaint::strokeInside(painter, rect(), 8, PC::line(), 1.0);
}
