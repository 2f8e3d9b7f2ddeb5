#include "Preferences/Kit/PBgPicker.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QColor pickerRgb(qreal red, qreal green, qreal blue, qreal opacity = 1.0)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
}

void capsule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    PPaint::fillRounded(painter, rect, rect.height() / 2, color);
}

class ThemeOption : public QAbstractButton {
public:
    ThemeOption(LectureTheme theme, QWidget* parent)
        : QAbstractButton(parent)
        , theme_(theme)
    {
        setCheckable(true);
        setText(displayName(theme));
        // As wide as its name in the bolder face it takes when chosen (never cut), at least 54.
        const int name = int(std::ceil(QFontMetricsF(nameFont(true)).horizontalAdvance(text()))) + 2;
        setFixedSize(std::max(54, name), 28 + 5 + 16);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    LectureTheme theme() const { return theme_; }
    static QFont nameFont(bool selected) { return PFont::system(10.5, selected ? QFont::DemiBold : QFont::Medium); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF miniature((width() - 42) / 2.0, 0, 42, 28);
        QPainterPath clip;
        clip.addRoundedRect(miniature, 8, 8);
        painter.save();
        painter.setClipPath(clip);
        PBgPicker::themeThumbnail(painter, theme_, miniature);
        painter.restore();
        if (isChecked())
            PPaint::strokeInside(painter, miniature, 8, PC::accent(), 2);
        else
            PPaint::strokeInside(painter, miniature, 8, hasFocus() ? PC::ink3() : PC::lineHard(), 1);
        const bool selected = isChecked();
        painter.setFont(nameFont(selected));
        painter.setPen(selected ? PC::ink() : PC::ink3());
        const QRectF name(0, miniature.bottom() + 5, width(), height() - miniature.bottom() - 5);
        painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    LectureTheme theme_;
};

} // namespace

void PBgPicker::checkerboard(QPainter& painter, const QRectF& rect, const QColor& light, const QColor& dark)
{
    const qreal cellWidth = rect.width() * 0.25;
    const qreal cellHeight = rect.height() / 3.0;
    painter.save();
    painter.setClipRect(rect);
    for (int i = 0; i < 12; ++i) {
        const int row = i / 4;
        const int column = i % 4;
        const QRectF cell(rect.left() + cellWidth * column, rect.top() + cellHeight * row, cellWidth, cellHeight);
        painter.fillRect(cell, (row + column) % 2 == 0 ? light : dark);
    }
    painter.restore();
}

void PBgPicker::themeThumbnail(QPainter& painter, LectureTheme theme, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (theme) {
    case LectureTheme::transparent:
        checkerboard(painter, rect, pickerRgb(0.8, 0.81, 0.8), pickerRgb(0.65, 0.67, 0.66));
        PPaint::strokeInside(painter, rect.adjusted(3, 3, -3, -3), 6, QColor::fromRgbF(1, 1, 1, 0.18f), 0.8);
        break;
    case LectureTheme::blackboard: {
        QLinearGradient fill(rect.topLeft(), rect.bottomRight());
        fill.setColorAt(0, pickerRgb(0.11, 0.165, 0.15));
        fill.setColorAt(0.5, pickerRgb(0.16, 0.26, 0.23));
        fill.setColorAt(1, pickerRgb(0.2, 0.24, 0.19));
        painter.fillRect(rect, fill);
        capsule(painter, QRectF(rect.left() + 5, rect.top() + 5, 18, 2), QColor::fromRgbF(1, 1, 1, 0.16f));
        capsule(painter, QRectF(rect.left() + 5, rect.top() + 10, 25, 2), pickerRgb(0.87, 0.7, 0.34, 0.35));
        break;
    }
    case LectureTheme::whiteboard:
        painter.fillRect(rect, pickerRgb(0.996, 0.976, 0.933));
        painter.fillRect(QRectF(rect.left() + 4, rect.top() + 4, rect.width() - 8, 3), pickerRgb(0.92, 0.88, 0.76));
        capsule(painter, QRectF(rect.center().x() - 12, rect.bottom() - 4 - 2 - 3 - 2, 24, 2), QColor(0, 0, 0, 20));
        capsule(painter, QRectF(rect.center().x() - 9, rect.bottom() - 4 - 2, 18, 2), pickerRgb(0.56, 0.67, 0.74, 0.35));
        break;
    case LectureTheme::slideDeck: {
        QLinearGradient fill(rect.topLeft(), rect.bottomRight());
        fill.setColorAt(0, PC::bgDn());
        fill.setColorAt(1, PC::bg());
        painter.fillRect(rect, fill);
        const QRectF slide(rect.center().x() - 12, rect.center().y() - 8, 24, 16);
        PPaint::fillRounded(painter, slide, 4, pickerRgb(0.985, 0.97, 0.922));
        capsule(painter, QRectF(slide.left() + 3, slide.top() + 3, 11, 2), pickerRgb(0.29, 0.41, 0.36));
        capsule(painter, QRectF(slide.left() + 3, slide.top() + 7, 15, 2), QColor(0, 0, 0, 36));
        break;
    }
    }
    painter.restore();
}

PBgPicker::PBgPicker(PBinding<LectureTheme> value, QWidget* parent)
    : PBoundControl(parent)
    , value_(std::move(value))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const LectureTheme theme : allCases<LectureTheme>()) {
        auto* option = new ThemeOption(theme, this);
        connect(option, &QAbstractButton::clicked, this, [this, theme] {
            value_.set(theme);
            refresh();
        });
        options_.append(option);
        row->addWidget(option, 0, Qt::AlignTop);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

std::optional<LectureTheme> PBgPicker::selectedTheme() const
{
    for (QAbstractButton* option : options_) {
        if (option->isChecked())
            return static_cast<ThemeOption*>(option)->theme();
    }
    return std::nullopt;
}

void PBgPicker::refresh()
{
    const LectureTheme current = value_.get();
    for (QAbstractButton* option : options_)
        option->setChecked(static_cast<ThemeOption*>(option)->theme() == current);
}
