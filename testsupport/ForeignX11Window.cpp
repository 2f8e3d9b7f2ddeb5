#include "ForeignX11Window.h"

#include <xcb/xcb.h>

#include <cstdlib>

struct ForeignX11Window::Impl {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    QRect rect;
};

const QList<QColor>& ForeignX11Window::quadrantColors()
{
    static const QList<QColor> colors { QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xb0, 0x30), QColor(0x20, 0x40, 0xe0),
        QColor(0xf0, 0xc0, 0x10) };
    return colors;
}

ForeignX11Window::ForeignX11Window(const QRect& rect, const QList<QColor>& colors)
    : d(std::make_unique<Impl>())
{
    d->rect = rect;
    d->c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(d->c))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(d->c)).data;

    const xcb_pixmap_t pixmap = xcb_generate_id(d->c);
    xcb_create_pixmap(d->c, screen->root_depth, pixmap, screen->root, uint16_t(rect.width()), uint16_t(rect.height()));
    const xcb_gcontext_t gc = xcb_generate_id(d->c);
    xcb_create_gc(d->c, gc, pixmap, 0, nullptr);
    const int halfWidth = rect.width() / 2;
    const int halfHeight = rect.height() / 2;
    const xcb_rectangle_t quadrants[4] = {
        { 0, 0, uint16_t(halfWidth), uint16_t(halfHeight) },
        { int16_t(halfWidth), 0, uint16_t(rect.width() - halfWidth), uint16_t(halfHeight) },
        { 0, int16_t(halfHeight), uint16_t(halfWidth), uint16_t(rect.height() - halfHeight) },
        { int16_t(halfWidth), int16_t(halfHeight), uint16_t(rect.width() - halfWidth),
            uint16_t(rect.height() - halfHeight) },
    };
    for (int i = 0; i < 4; ++i) {
        const uint32_t pixel = colors.value(i).rgb() & 0xffffffu;
        xcb_change_gc(d->c, gc, XCB_GC_FOREGROUND, &pixel);
        xcb_poly_fill_rectangle(d->c, pixmap, gc, 1, &quadrants[i]);
    }

    d->window = xcb_generate_id(d->c);
    const uint32_t values[] = { pixmap, 1 };
    xcb_create_window(d->c, XCB_COPY_FROM_PARENT, d->window, screen->root, int16_t(rect.x()), int16_t(rect.y()),
        uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(d->c, d->window);
    xcb_free_gc(d->c, gc);
    xcb_free_pixmap(d->c, pixmap);
    // A round trip: the window is mapped and painted before anyone looks. Under a compositor that
    // is its own picture: the screen shows it once the compositor has drawn it, in its own time.
    std::free(xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
}

ForeignX11Window::ForeignX11Window(const QRect& rect, QRgb premultipliedArgb)
    : d(std::make_unique<Impl>())
{
    d->rect = rect;
    d->c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(d->c))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(d->c)).data;
    xcb_visualid_t visual = 0;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != 32)
            continue;
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                visual = visuals.data->visual_id;
                break;
            }
        }
    }
    if (!visual)
        return;
    const xcb_colormap_t colormap = xcb_generate_id(d->c);
    xcb_create_colormap(d->c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
    d->window = xcb_generate_id(d->c);
    const uint32_t values[] = { premultipliedArgb, 0, 1, colormap };
    xcb_create_window(d->c, 32, d->window, screen->root, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
        uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);
    xcb_map_window(d->c, d->window);
    xcb_free_colormap(d->c, colormap);
    std::free(xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
}

ForeignX11Window::~ForeignX11Window()
{
    if (!d->c)
        return;
    if (d->window) {
        xcb_destroy_window(d->c, d->window);
        std::free(xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
    }
    xcb_disconnect(d->c);
}

void ForeignX11Window::lower()
{
    if (!isValid())
        return;
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(d->c, d->window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    std::free(xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
}

bool ForeignX11Window::isValid() const
{
    return d->c && !xcb_connection_has_error(d->c) && d->window != 0;
}

quint32 ForeignX11Window::windowId() const
{
    return d->window;
}

QList<QPoint> ForeignX11Window::quadrantCentres() const
{
    const QRect& r = d->rect;
    const int qx = r.width() / 4;
    const int qy = r.height() / 4;
    return { r.topLeft() + QPoint(qx, qy), r.topLeft() + QPoint(3 * qx, qy), r.topLeft() + QPoint(qx, 3 * qy),
        r.topLeft() + QPoint(3 * qx, 3 * qy) };
}
