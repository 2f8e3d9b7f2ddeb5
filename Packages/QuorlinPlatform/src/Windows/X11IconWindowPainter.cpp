#include "Windows/X11IconWindowPainter.h"
#include "Windows/X11PixelFormat.h"

#include "Platform/QtXcbConnection.h"
#include "Platform/XcbReply.h"

#include <QSysInfo>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cstring>
#include <optional>

namespace {

// The picture format of 32 bits with alpha in the top byte (QImage's ARGB32 on this byte order).
std::optional<uint32_t> argb32Format(const xcb_render_query_pict_formats_reply_t* formats)
{
    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats); it.rem;
         xcb_render_pictforminfo_next(&it)) {
        const xcb_render_pictforminfo_t& info = *it.data;
        const xcb_render_directformat_t& d = info.direct;
        if (info.type == XCB_RENDER_PICT_TYPE_DIRECT && info.depth == 32 && d.alpha_mask == 0xff
            && d.alpha_shift == 24 && d.red_mask == 0xff && d.red_shift == 16 && d.green_mask == 0xff
            && d.green_shift == 8 && d.blue_mask == 0xff && d.blue_shift == 0)
            return info.id;
    }
    return std::nullopt;
}

// The picture format of a visual.
std::optional<uint32_t> visualFormat(const xcb_render_query_pict_formats_reply_t* formats, xcb_visualid_t visual)
{
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats); screens.rem;
         xcb_render_pictscreen_next(&screens)) {
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem;
             xcb_render_pictdepth_next(&depths)) {
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem;
                 xcb_render_pictvisual_next(&visuals)) {
                if (visuals.data->visual == visual)
                    return visuals.data->format;
            }
        }
    }
    return std::nullopt;
}

} // namespace

X11IconWindowPainter::X11IconWindowPainter(WId window)
    : c_(qtXcbConnection())
    , window_(uint32_t(window))
{
    if (!c_ || !window_ || xcb_connection_has_error(c_))
        return;
    // The pictures' pixels are words of this machine; the server must read them the same way.
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (xcb_get_setup(c_)->image_byte_order != (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST))
        return;
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr));
    if (!geometry)
        return;
    if (geometry->depth == 32) {
        if (!keepsThirtyTwoBitPixels(c_, 32))
            return;
        gc_ = xcb_generate_id(c_);
        const uint32_t noExposures[] = { 0 };
        xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
        available_ = true;
        return;
    }
    // Blended by the server: the picture extension, a format of 32 bits with alpha for our pixmap
    // and the format of the window's visual.
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c_, &xcb_render_id);
    if (!render || !render->present || !keepsThirtyTwoBitPixels(c_, 32))
        return;
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr));
    XcbReply<xcb_render_query_pict_formats_reply_t> formats(
        xcb_render_query_pict_formats_reply(c_, xcb_render_query_pict_formats(c_), nullptr));
    if (!attributes || !formats)
        return;
    const std::optional<uint32_t> argb = argb32Format(formats.get());
    const std::optional<uint32_t> windowFormat = visualFormat(formats.get(), attributes->visual);
    if (!argb || !windowFormat)
        return;
    argbFormat_ = *argb;
    windowPicture_ = xcb_generate_id(c_);
    xcb_render_create_picture(c_, windowPicture_, window_, *windowFormat, 0, nullptr);
    blended_ = true;
    available_ = true;
}

X11IconWindowPainter::~X11IconWindowPainter()
{
    if (!available_)
        return;
    freeBlendSource();
    if (windowPicture_)
        xcb_render_free_picture(c_, windowPicture_);
    if (gc_ && !blended_)
        xcb_free_gc(c_, gc_);
    xcb_flush(c_);
}

void X11IconWindowPainter::ensureBlendSource(const QSize& size)
{
    if (sourcePixmap_ && sourceSize_ == size)
        return;
    freeBlendSource();
    sourcePixmap_ = xcb_generate_id(c_);
    xcb_create_pixmap(c_, 32, sourcePixmap_, window_, uint16_t(size.width()), uint16_t(size.height()));
    gc_ = xcb_generate_id(c_);
    const uint32_t noExposures[] = { 0 };
    xcb_create_gc(c_, gc_, sourcePixmap_, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    sourcePicture_ = xcb_generate_id(c_);
    xcb_render_create_picture(c_, sourcePicture_, sourcePixmap_, argbFormat_, 0, nullptr);
    sourceSize_ = size;
}

void X11IconWindowPainter::freeBlendSource()
{
    if (!sourcePixmap_)
        return;
    xcb_render_free_picture(c_, sourcePicture_);
    xcb_free_gc(c_, gc_);
    xcb_free_pixmap(c_, sourcePixmap_);
    sourcePicture_ = 0;
    gc_ = 0;
    sourcePixmap_ = 0;
    sourceSize_ = QSize();
}

bool X11IconWindowPainter::put(const QImage& picture)
{
    if (!available_ || picture.isNull() || picture.width() > 0xffff || picture.height() > 0xffff)
        return false;
    const qsizetype rowBytes = qsizetype(picture.width()) * 4;
    if (rowBytes * picture.height() > maximumPictureBytes)
        return false;
    const QImage pixels = picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const uint8_t* data = pixels.constBits();
    if (pixels.bytesPerLine() != rowBytes) {
        rows_.resize(size_t(rowBytes) * size_t(pixels.height()));
        for (int row = 0; row < pixels.height(); ++row)
            std::memcpy(rows_.data() + size_t(row) * size_t(rowBytes), pixels.constScanLine(row), size_t(rowBytes));
        data = rows_.data();
    }
    const auto width = uint16_t(pixels.width());
    const auto height = uint16_t(pixels.height());
    const auto bytes = uint32_t(rowBytes * pixels.height());
    if (!blended_) {
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, width, height, 0, 0, 0, 32, bytes, data);
        xcb_flush(c_);
        return true;
    }
    ensureBlendSource(pixels.size());
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, sourcePixmap_, gc_, width, height, 0, 0, 0, 32, bytes, data);
    // The window's background again (its parent's pixels), then the picture over it.
    xcb_clear_area(c_, 0, window_, 0, 0, width, height);
    xcb_render_composite(c_, XCB_RENDER_PICT_OP_OVER, sourcePicture_, XCB_NONE, windowPicture_, 0, 0, 0, 0, 0, 0,
        width, height);
    xcb_flush(c_);
    return true;
}
