#include "Preferences/Kit/PCornerPicker.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PPaint.h"

#include <QAbstractButton>
#include <QPainter>

namespace {

class CornerTile : public QAbstractButton {
public:
    explicit CornerTile(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setFixedSize(18, 12);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PPaint::fillRounded(painter, rect(), 3, isChecked() ? PC::accent() : PC::trackGray());
        if (hasFocus())
            PPaint::strokeInside(painter, rect(), 3, PC::ink(), 1);
    }
};

} // namespace

PCornerPicker::PCornerPicker(PBinding<WebcamPIPWindow::Corner> value, QWidget* parent)
    : PBoundControl(parent)
    , value_(std::move(value))
{
    setFixedSize(62, 44);
    using Corner = WebcamPIPWindow::Corner;
    const struct {
        Corner corner;
        QPoint offset;
    } placements[] = {
        { Corner::topLeft, { -18, -12 } },
        { Corner::topRight, { 18, -12 } },
        { Corner::bottomLeft, { -18, 12 } },
        { Corner::bottomRight, { 18, 12 } },
    };
    for (const auto& placement : placements) {
        auto* tile = new CornerTile(this);
        const QPoint centre = QPoint(31, 22) + placement.offset;
        tile->move(centre.x() - 9, centre.y() - 6);
        const Corner corner = placement.corner;
        connect(tile, &QAbstractButton::clicked, this, [this, corner] {
            value_.set(corner);
            refresh();
        });
        tiles_.append(tile);
        corners_.append(corner);
    }
    refresh();
}

QAbstractButton* PCornerPicker::corner(WebcamPIPWindow::Corner corner) const
{
    const qsizetype index = corners_.indexOf(corner);
    return index >= 0 ? tiles_.at(index) : nullptr;
}

void PCornerPicker::refresh()
{
    const WebcamPIPWindow::Corner current = value_.get();
    for (qsizetype i = 0; i < tiles_.size(); ++i)
        tiles_.at(i)->setChecked(corners_.at(i) == current);
}

void PCornerPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PPaint::fillRounded(painter, rect(), 8, PC::bgDn());
    PPaint::strokeInside(painter, rect(), 8, PC::lineHard(), 1);
}
