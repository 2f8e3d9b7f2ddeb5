#pragma once

#include <QImage>
#include <QRegion>

// What a picture shows where nothing could be read: the places under our own windows where no
// other window lies and the desktop was never seen bare (or a window's pixels could not be
// read). Each such pixel is made from the nearest pixels around the hole that are known, along
// its row and along its column, each pair blended by distance and the two directions averaged,
// so a wallpaper's colour or gradient runs on beneath the window instead of a black patch. A
// picture with nothing known at all is filled with a neutral grey. Format_RGB32 pictures.
class DesktopReconstruction {
public:
    DesktopReconstruction() = delete;

    // `holes` in the picture's own coordinates; what lies outside the picture is ignored.
    static void fillFromSurroundings(QImage& image, const QRegion& holes);

    // The grey of a picture with nothing known.
    static constexpr QRgb unknownGrey = 0xff808080u;
};
