#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/Kit/PBoundControl.h"

#include <QuorlinCore/Lecture/LectureTheme.h>

#include <QColor>

class QAbstractButton;
class QPainter;

// The lecture backdrop chooser: one drawn miniature per theme (all four, always) with its name;
// a click writes that theme.
class PBgPicker : public PBoundControl {
    Q_OBJECT
public:
    explicit PBgPicker(PBinding<LectureTheme> value, QWidget* parent = nullptr);

    void refresh() override;
    // The option that shows the selected look (none when the bound theme is none of them).
    std::optional<LectureTheme> selectedTheme() const;
    QList<QAbstractButton*> options() const { return options_; }

    // Draws a theme's miniature filling `rect` (the caller frames and clips it).
    static void themeThumbnail(QPainter& painter, LectureTheme theme, const QRectF& rect);
    // The transparent theme's 4 × 3 checkerboard filling `rect`: cell i lies in row i / 4 and
    // column i % 4, `light` where row + column is even (the top-left cell).
    static void checkerboard(QPainter& painter, const QRectF& rect, const QColor& light, const QColor& dark);

private:
    PBinding<LectureTheme> value_;
    QList<QAbstractButton*> options_;
};
