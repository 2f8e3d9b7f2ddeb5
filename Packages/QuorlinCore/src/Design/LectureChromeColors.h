#pragma once

#include <QuorlinCore/Lecture/LectureChromeTheme.h>

#include <QColor>

// The fifteen colours of the presenter chrome, the drawing tool bar and its control bar for the
// dark or light chrome theme. Resolve them on every repaint: the theme may change at any time.
struct LectureChromeColors {
    QColor panel;
    QColor tray;
    QColor control;
    QColor controlHover;
    QColor selectedFill;
    QColor selectedStroke;
    QColor stroke;
    QColor divider;
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor tooltipFill;
    QColor tooltipStroke;
    QColor shadow;
    QColor focusRing;

    static LectureChromeColors resolve(LectureChromeTheme theme);
};
