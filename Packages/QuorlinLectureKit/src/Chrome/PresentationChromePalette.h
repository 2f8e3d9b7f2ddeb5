#pragma once

#include <QuorlinCore/Lecture/LectureChromeTheme.h>
#include <QuorlinCore/Lecture/LectureTheme.h>

#include <QColor>

// The presenter chrome's colours (also those of the drawing palette's dock and the control bar)
// for the dark or light chrome theme, and the stage's fill and outline per lecture theme.
struct PresentationChromePalette {
    LectureChromeTheme theme = LectureChromeTheme::dark;

    bool isDark() const { return theme == LectureChromeTheme::dark; }
    QColor bg() const;
    QColor panel() const;
    QColor panel2() const;
    QColor ink() const;
    QColor muted() const;
    QColor line() const;
    QColor accent() const;
    QColor subtleIconFill() const;
    QColor thumbnailFill() const;
    QColor stageFill(LectureTheme lectureTheme) const;
    QColor stageStroke(LectureTheme lectureTheme) const;
};
