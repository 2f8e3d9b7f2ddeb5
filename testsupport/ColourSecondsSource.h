#pragma once

#include <QString>

// The picture of the colour-per-second movies the trim tests cut: an ffmpeg lavfi source (rgb24,
// 30 frames a second) whose frames during whole second k take one flat colour, (25k mod 256,
// 255 - 25k mod 256, 70k + 30 mod 256). The colour is worked out on a 2 × 2 picture and then
// scaled up by repeating pixels: the very frames of working it out for every pixel of the full
// size, for a tenth of ffmpeg's processor time.
namespace ColourSecondsSource {

inline QString filter(int width, int height, double seconds)
{
    const QString k = QStringLiteral("floor(T+0.0001)");
    return QStringLiteral("nullsrc=s=2x2:r=30:d=%1,format=rgb24,geq=r='mod(%2*25\\,256)':g='255-mod(%2*25\\,256)':"
                          "b='mod(%2*70+30\\,256)',scale=%3:%4:flags=neighbor")
        .arg(seconds)
        .arg(k)
        .arg(width)
        .arg(height);
}

} // namespace ColourSecondsSource
