#include "Design/LectureChromeColors.h"

#include "Design/QuorlinPalette.h"

namespace {

QColor white(float opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}

QColor black(float opacity)
{
    return QColor::fromRgbF(0, 0, 0, opacity);
}

QColor withOpacity(QColor color, float opacity)
{
    color.setAlphaF(opacity);
    return color;
}

}  // namespace

LectureChromeColors LectureChromeColors::resolve(LectureChromeTheme theme)
{
    if (theme == LectureChromeTheme::dark) {
        return {
            QuorlinPalette::toolbarPanel(),  // panel
            QuorlinPalette::toolbarTray(),   // tray
            white(0.045f),                   // control
            white(0.08f),                    // controlHover
            white(0.2f),                     // selectedFill
            white(0.35f),                    // selectedStroke
            white(0.08f),                    // stroke
            white(0.08f),                    // divider
            white(0.94f),                    // primary
            white(0.68f),                    // secondary
            white(0.42f),                    // tertiary
            black(0.58f),                    // tooltipFill
            white(0.1f),                     // tooltipStroke
            black(0.22f),                    // shadow
            white(0.92f),                    // focusRing
        };
    }
    const QColor ink = QColor::fromRgbF(0.105f, 0.118f, 0.145f);
    return {
        QColor::fromRgbF(0.96f, 0.965f, 0.972f, 0.96f),     // panel
        QColor::fromRgbF(0.905f, 0.918f, 0.935f, 0.96f),    // tray
        black(0.055f),                                      // control
        black(0.095f),                                      // controlHover
        withOpacity(QuorlinPalette::accent(), 0.14f),       // selectedFill
        withOpacity(QuorlinPalette::accent(), 0.36f),       // selectedStroke
        black(0.12f),                                       // stroke
        black(0.1f),                                        // divider
        ink,                                                // primary
        withOpacity(ink, 0.68f),                            // secondary
        withOpacity(ink, 0.44f),                            // tertiary
        white(0.94f),                                       // tooltipFill
        black(0.12f),                                       // tooltipStroke
        black(0.16f),                                       // shadow
        black(0.68f),                                       // focusRing
    };
}
