#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;

// The named symbols of the application's controls ("chevron.down", "gearshape", "play.rectangle.fill",
// …). Each name draws the icon of the desktop's icon theme that fits it, when the theme has one,
// else our own line drawing shipped with the application; either way in one colour.
class SymbolIcon {
public:
    SymbolIcon() = delete;

    // Every symbol name the controls use.
    static QStringList knownSymbols();
    // The freedesktop icon names tried for a symbol, in order (symbolic icons only, so that they
    // can take any colour); empty when no theme icon fits.
    static QStringList themeNames(const QString& symbol);
    // The resource path of our own drawing of the symbol (":/quorlin/symbols/<name>.svg").
    static QString fallbackPath(const QString& symbol);

    // The symbol at `size` device-independent pixels square in `color`, for the given device
    // pixel ratio. An unknown symbol gives a null pixmap.
    static QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // Draws the symbol centred in the rectangle (its size is the smaller side of the rectangle).
    static void paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& color);

    // The design's symbol size for a system font size in points (symbols stand about as tall as
    // the capitals of their text).
    static int sizeForFontSize(qreal points);
};
