#pragma once

#include <QColor>

// The preferences window's own palette: a dark chalkboard look, independent of the application's
// design tokens. Every colour is made once, on first use, and shared.
class PC {
public:
    PC() = delete;

    static const QColor& bg();
    static const QColor& bgUp();
    static const QColor& bgDn();
    static const QColor& slate750();
    static const QColor& slate700();
    static const QColor& ink();
    static const QColor& ink2();
    static const QColor& ink3();
    static const QColor& line();
    static const QColor& lineSoft();
    static const QColor& lineHard();
    static const QColor& accent();
    static const QColor& accentStrong();
    static const QColor& accentSoft();
    static const QColor& warn();
    static const QColor& warnBg();
    static const QColor& warnBorder();
    static const QColor& info();
    static const QColor& infoBg();
    static const QColor& infoBorder();
    static const QColor& mint();
    static const QColor& segTrack();
    static const QColor& trackGray();

    // The colour of a shown value (slider chip, stepper, selected segment, selected sidebar row).
    static const QColor& value();
    // A colour with its opacity replaced.
    static QColor withOpacity(const QColor& color, qreal opacity);
};
