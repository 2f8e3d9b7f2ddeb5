#include <QuorlinPlatform/Windows/X11IconWindowPainter.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr QRgb trayBackground = 0x336699;

// An icon's window as a tray holds it, from a connection of its own: a tray window filled with
// one colour and, inside it, the icon's window of `depth` bits. A window of 24 bits takes its
// parent's pixels as its background (what Qt asks for a tray without a visual of 32 bits); one
// of 32 bits is the tray's to blend.
class TrayLikeWindows {
public:
    explicit TrayLikeWindows(uint8_t depth)
        : c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        tray_ = xcb_generate_id(c_);
        const uint32_t trayValues[] = { trayBackground, 1 };
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, tray_, screen->root, 40, 40, 60, 40, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
            trayValues);
        icon_ = xcb_generate_id(c_);
        if (depth == 32) {
            const xcb_visualid_t visual = argbVisual(screen);
            if (!visual)
                return;
            const xcb_colormap_t colormap = xcb_generate_id(c_);
            xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
            const uint32_t values[] = { 0, 0, colormap };
            xcb_create_window(c_, 32, icon_, tray_, 10, 8, 22, 22, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
        } else {
            const uint32_t values[] = { XCB_BACK_PIXMAP_PARENT_RELATIVE };
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, icon_, tray_, 10, 8, 22, 22, 0,
                XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP, values);
        }
        xcb_map_window(c_, icon_);
        xcb_map_window(c_, tray_);
        // Known to the server before anyone else names them.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        valid_ = true;
    }

    ~TrayLikeWindows()
    {
        if (valid_)
            xcb_destroy_window(c_, tray_);
        xcb_flush(c_);
        xcb_disconnect(c_);
    }

    bool isValid() const { return valid_; }
    quint32 icon() const { return icon_; }

private:
    static xcb_visualid_t argbVisual(const xcb_screen_t* screen)
    {
        for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
            if (depths.data->depth != 32)
                continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                    return visuals.data->visual_id;
            }
        }
        return 0;
    }

    xcb_connection_t* c_;
    xcb_window_t tray_ = 0;
    xcb_window_t icon_ = 0;
    bool valid_ = false;
};

// One channel of a premultiplied pixel laid over an opaque one.
int over(int source, int alpha, int destination)
{
    return source + (destination * (255 - alpha) + 127) / 255;
}

bool channelsNear(quint32 pixel, quint32 expected)
{
    for (int shift : { 0, 8, 16 }) {
        if (std::abs(int((pixel >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 1)
            return false;
    }
    return true;
}

} // namespace

// The icon's window shows a picture put past Qt as Qt shows its own painting of it: over the
// tray's pixels where the window has no alpha of its own (a transparent pixel is the tray, not
// black), with its alpha in a window of 32 bits. A second picture replaces the first; it is not
// laid over it.
TEST(X11IconWindowPainterX11, ThePictureShowsAsQtWouldShowItInTheTray)
{
    QUORLIN_REQUIRE_X11();
    struct Case {
        const char* name;
        uint8_t depth;
        // What a pixel of the picture (premultiplied) shows as, 0xRRGGBB.
        quint32 (*shows)(QRgb premultiplied);
    };
    const Case cases[] = {
        { "blended over the tray", 24,
            [](QRgb p) {
                return quint32(over(qRed(p), qAlpha(p), qRed(trayBackground)) << 16
                    | over(qGreen(p), qAlpha(p), qGreen(trayBackground)) << 8
                    | over(qBlue(p), qAlpha(p), qBlue(trayBackground)));
            } },
        { "as it is in a window of 32 bits", 32, [](QRgb p) { return quint32(p & 0xffffffu); } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TrayLikeWindows windows(test.depth);
        ASSERT_TRUE(windows.isValid()) << "Xvfb offers a visual of 32 bits";
        X11IconWindowPainter painter(windows.icon());
        ASSERT_TRUE(painter.isAvailable());

        // Left: transparent; middle: half-transparent; right: opaque.
        QImage picture(22, 22, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        const QRgb half = qPremultiply(qRgba(200, 40, 120, 128));
        const QRgb opaque = qRgb(250, 250, 250);
        for (int y = 0; y < 22; ++y) {
            for (int x = 8; x < 22; ++x)
                picture.setPixel(x, y, x < 15 ? half : opaque);
        }
        const QPoint points[] = { { 3, 11 }, { 11, 11 }, { 18, 11 } };
        const QRgb pixels[] = { 0, half, opaque };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "picture " << round + 1);
            ASSERT_TRUE(painter.put(picture));
            for (int i = 0; i < 3; ++i) {
                const quint32 expected = test.shows(pixels[i]);
                quint32 seen = 0;
                EXPECT_TRUE(QuorlinTest::waitUntil([&] {
                    seen = X11Test::windowPixel(windows.icon(), points[i]);
                    return channelsNear(seen, expected);
                })) << "at (" << points[i].x() << ", " << points[i].y() << ") " << std::hex << seen << " for "
                    << expected;
            }
        }
        // Too large for one request: not put.
        EXPECT_FALSE(painter.put(QImage(512, 512, QImage::Format_ARGB32_Premultiplied)));
    }
}
