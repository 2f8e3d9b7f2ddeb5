#pragma once

#include <QList>
#include <QtGlobal>

// Places the property tray's pieces (the swatch row, the width buttons, each menu, …) in rows no
// wider than a limit, for a display too narrow for the one row. A piece is never split or
// squeezed; the pieces keep their order and their spacing, the rows take as even widths as the
// fewest rows allow, and a divider that would stand at the start or the end of a row is left out.
struct PresentationTrayFlow {
    struct Piece {
        qreal width = 0;
        // A divider between groups: shown only between two pieces of the same row.
        bool divider = false;
    };
    struct Place {
        // -1: not shown (a divider at a row's edge).
        int row = -1;
        // Left edge from the left of the widest row; each row is centred on it.
        qreal x = 0;
    };

    QList<Place> places;
    int rowCount = 0;
    // The widest row.
    qreal width = 0;

    // `spacing` lies between every two neighbouring pieces of a row. A piece wider than the limit
    // stands alone on its row, and the result is then wider than the limit.
    static PresentationTrayFlow layOut(const QList<Piece>& pieces, qreal spacing, qreal widthLimit);
};
