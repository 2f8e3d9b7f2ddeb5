#pragma once

#include <QImage>
#include <QRegion>

// What a picture shows where nothing could be read: the places under our own windows where no
// other window lies and the desktop was never seen bare (or a window's pixels could not be
// read). Each such pixel is made from the nearest known pixels around the hole, one in each of
// the four directions along its row and its column, each weighed by how near it lies: a wallpaper's
// colour or gradient runs on beneath the window instead of a black patch, and a strip along the
// picture's edge takes the colour just beside it rather than one from the far end of its row. A
// picture with nothing known at all is filled with a neutral grey. Format_RGB32 pictures.
class DesktopReconstruction {
public:
    DesktopReconstruction() = delete;

    // `holes` in the picture's own coordinates; what lies outside the picture is ignored.
    // `barriers`: pixels that are no part of what is made up (another program's window beside our
    // window, over a desktop that is made up beneath ours): they are left as they are and lend a
    // hole no colour; a hole's row or column that meets one has nothing known on that side.
    static void fillFromSurroundings(QImage& image, const QRegion& holes, const QRegion& barriers = QRegion());

    // The grey of a picture with nothing known.
    static constexpr QRgb unknownGrey = 0xff808080u;
};
