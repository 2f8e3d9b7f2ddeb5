#pragma once

#include <QuorlinCore/Lecture/LectureDisplayRole.h>

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

class AppSettings;
class QScreen;

// How the preferences name a display: its name with its size in whole points (fractions dropped),
// and its lecture role; plus the fixed pointer colour swatches.
struct DisplayDescription {
    quint32 displayID = 0;
    // The monitor's manufacturer and model, else the output's connector name ("HDMI-1"), else
    // "Display".
    QString name;
    QSizeF size;

    static DisplayDescription of(const QScreen* screen);
    // Every connected display, in the screen list's order.
    static QList<DisplayDescription> connected();
};

// "1512×982": width and height truncated to whole numbers.
QString displaySizeText(const QSizeF& size);

// "<name> (<size>)" of the connected display with that identifier, "(disconnected)" when none has it.
QString screenName(quint32 displayID);
QString screenName(quint32 displayID, const QList<DisplayDescription>& displays);

// "<name>  (<size>)", followed by " · Presenter" or " · Control" when the display has that role.
QString screenLabel(const QScreen* screen, const AppSettings& settings);
QString screenLabel(const DisplayDescription& display, std::optional<LectureDisplayRole> role);

// The six swatches of the pointer colour rows: yellow, red, blue, green, pink, white. Fixed sRGB
// values, so a stored colour keeps matching its swatch after a save and a reload.
const QList<QColor>& cursorPalette();
