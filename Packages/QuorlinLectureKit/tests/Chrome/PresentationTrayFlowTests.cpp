// Wrapping the property tray's pieces into rows on a narrow display.
#include <QuorlinLectureKit/Chrome/PresentationTrayFlow.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Piece = PresentationTrayFlow::Piece;

// "0:0 0:40 1:10" — each shown piece's row and left edge, "-" for a piece left out.
std::string describe(const PresentationTrayFlow& flow)
{
    std::string text;
    for (const PresentationTrayFlow::Place& place : flow.places) {
        if (!text.empty())
            text += ' ';
        text += place.row < 0 ? std::string("-") : std::to_string(place.row) + ':' + std::to_string(int(place.x));
    }
    return text;
}

} // namespace

TEST(PresentationTrayFlow, RowsWithinTheLimit)
{
    // Swatches (154), a divider, widths (98), a switch (28) and three menus, 8 apart: 609 in one row.
    const QList<Piece> tray { { 154 }, { 1, true }, { 98 }, { 28 }, { 100 }, { 90 }, { 90 } };
    const struct {
        const char* name;
        QList<Piece> pieces;
        qreal limit;
        int rows;
        qreal width;
        std::string places;
    } cases[] = {
        { "fits in one row", tray, 1184, 1, 609, "0:0 0:162 0:171 0:277 0:313 0:421 0:519" },
        { "exactly the limit", tray, 609, 1, 609, "0:0 0:162 0:171 0:277 0:313 0:421 0:519" },
        // Filling each row would leave one menu alone on the second row: the rows are evened out
        // (305 and 296, the second centred under the first).
        { "two even rows", tray, 600, 2, 305, "0:0 0:162 0:171 0:277 1:4 1:112 1:210" },
        // The divider would end the first row: it is left out.
        { "divider at a row's edge", tray, 200, 4, 188, "0:17 - 1:27 1:133 2:44 3:0 3:98" },
        { "a piece wider than the limit stands alone", { { 300 }, { 50 }, { 50 } }, 200, 2, 300, "0:0 1:96 1:154" },
        { "no pieces", {}, 500, 0, 0, "" },
        { "only a divider", { { 1, true } }, 500, 0, 0, "-" },
    };
    for (const auto& c : cases) {
        const PresentationTrayFlow flow = PresentationTrayFlow::layOut(c.pieces, 8, c.limit);
        EXPECT_EQ(flow.rowCount, c.rows) << c.name;
        EXPECT_DOUBLE_EQ(flow.width, c.width) << c.name;
        EXPECT_EQ(describe(flow), c.places) << c.name;
    }
}
