#pragma once

#include <xcb/xcb.h>

// Whether the server keeps pixels of `depth` in 32 bits, as our pictures have them.
inline bool keepsThirtyTwoBitPixels(xcb_connection_t* c, uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32;
    }
    return false;
}
