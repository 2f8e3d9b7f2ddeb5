#include "Capture/X11FrameComposer.h"

#include "Capture/DesktopReconstruction.h"
#include "Capture/OwnWindowRegistry.h"
#include "Capture/X11FrameComposerImpl.h"
#include "Platform/XcbAtom.h"
#include "Platform/XcbReply.h"

#include <QDebug>
#include <QPainter>
#include <QRegion>
#include <QScopeGuard>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace X11Capture;

namespace {

// Keeps the top-level windows redirected off-screen from the first picture on, for the life of
// the process, on a connection of its own. A window's off-screen pixmap is made when it is first
// redirected, from what the screen shows there at that moment: redirected only while a stream
// runs, a desktop window lying under our HUD or countdown at that moment would keep their
// picture (or nothing) in its pixmap, and the recording would show that box for its whole
// length. Redirected early, every window's pixmap holds its own drawing. The connection is
// closed only as the process ends, when the server lets go of the redirection anyway. (Held in a
// plain pointer nothing reads, an optimising compiler drops the store, and the leak checker then
// finds the connection unreferenced.)
struct RedirectionHolder {
    xcb_connection_t* connection = nullptr;
    ~RedirectionHolder()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};
RedirectionHolder redirectionHolder;

void holdRedirectionForTheProcess(xcb_window_t root)
{
    static std::once_flag once;
    std::call_once(once, [root] {
        xcb_connection_t* holder = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(holder)) {
            xcb_disconnect(holder);
            return;
        }
        XcbReply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(holder,
            xcb_composite_query_version(holder, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION), nullptr));
        XcbReply<xcb_generic_error_t> error(xcb_request_check(
            holder, xcb_composite_redirect_subwindows_checked(holder, root, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
        if (!version || error) {
            xcb_disconnect(holder);
            return;
        }
        redirectionHolder.connection = holder;
        qInfo().noquote() << "Quorlin Capture: windows kept redirected for pictures of the screen";
    });
}

// Said once per process: pictures cannot leave our windows out on this server.
void logMissingCompositeOnce()
{
    static std::atomic<bool> said { false };
    if (!said.exchange(true))
        qInfo().noquote() << "Quorlin Capture: no Composite extension; captured frames include Quorlin's own windows";
}

} // namespace

X11FrameComposer::X11FrameComposer(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

X11FrameComposer::~X11FrameComposer() = default;

std::unique_ptr<X11FrameComposer> X11FrameComposer::open(DisplayFrameSource::Error* error)
{
    auto impl = std::make_unique<Impl>();
    int screenNumber = 0;
    impl->c = xcb_connect(nullptr, &screenNumber);
    impl->screenNumber = screenNumber;
    if (xcb_connection_has_error(impl->c)) {
        if (error)
            *error = failure(QStringLiteral("cannot connect to the X display"));
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(impl->c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        if (error)
            *error = { Error::Kind::noDisplay, QStringLiteral("the X display has no screen %1").arg(screenNumber) };
        return nullptr;
    }
    const xcb_screen_t* screen = screens.data;
    impl->root = screen->root;
    impl->rootDepth = screen->root_depth;
    impl->screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);

    // Pictures are read as 32-bit little-endian pixels with red in bits 16-23.
    bool layoutFits = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    bool formatFits = false;
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == impl->rootDepth)
            formatFits = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    bool visualFits = false;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual)
                visualFits = visuals.data->red_mask == 0xff0000 && visuals.data->green_mask == 0xff00
                    && visuals.data->blue_mask == 0xff;
        }
    }
    if (!(layoutFits && formatFits && visualFits)) {
        if (error)
            *error = failure(QStringLiteral("unsupported X screen pixel layout (depth %1)").arg(impl->rootDepth));
        return nullptr;
    }

    xcb_prefetch_extension_data(impl->c, &xcb_shm_id);
    xcb_prefetch_extension_data(impl->c, &xcb_composite_id);
    xcb_prefetch_extension_data(impl->c, &xcb_shape_id);
    const xcb_query_extension_reply_t* shmExtension = xcb_get_extension_data(impl->c, &xcb_shm_id);
    const xcb_query_extension_reply_t* compositeExtension = xcb_get_extension_data(impl->c, &xcb_composite_id);

    if (shmExtension && shmExtension->present) {
        XcbReply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(impl->c, xcb_shm_query_version(impl->c), nullptr));
        if (version) {
            impl->segment = std::make_unique<ShmSegment>(impl->c);
            impl->shm = impl->segment->reserve(size_t(impl->screen.width()) * size_t(impl->screen.height()) * 4);
            if (!impl->shm)
                impl->segment.reset();
        }
    }

    if (compositeExtension && compositeExtension->present) {
        XcbReply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(impl->c,
            xcb_composite_query_version(impl->c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION), nullptr));
        // Window pixmaps need Composite 0.2.
        if (version && (version->major_version > 0 || version->minor_version >= 2)) {
            XcbReply<xcb_generic_error_t> redirectError(xcb_request_check(impl->c,
                xcb_composite_redirect_subwindows_checked(impl->c, impl->root, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
            impl->composite = !redirectError;
            if (impl->composite)
                holdRedirectionForTheProcess(impl->root);
        }
    }
    if (!impl->composite)
        logMissingCompositeOnce();
    const xcb_query_extension_reply_t* shapeExtension = xcb_get_extension_data(impl->c, &xcb_shape_id);
    impl->shape = shapeExtension && shapeExtension->present;
    if (impl->shape)
        impl->shapeEventBase = shapeExtension->first_event;

    xcb_prefetch_extension_data(impl->c, &xcb_damage_id);
    const xcb_query_extension_reply_t* damageExtension = xcb_get_extension_data(impl->c, &xcb_damage_id);
    if (impl->composite && damageExtension && damageExtension->present) {
        XcbReply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
            impl->c, xcb_damage_query_version(impl->c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        impl->damage = bool(version);
        impl->damageEventBase = damageExtension->first_event;
    }

    impl->atomPid = internAtom(impl->c, "_NET_WM_PID");
    impl->atomWmState = internAtom(impl->c, "WM_STATE");
    impl->atomRootPixmap = internAtom(impl->c, "_XROOTPMAP_ID");
    return std::unique_ptr<X11FrameComposer>(new X11FrameComposer(std::move(impl)));
}

bool X11FrameComposer::lastPictureMadeUpDesktop() const
{
    return d->madeUpDesktop;
}

void X11FrameComposer::releaseSparePictures()
{
    d->imagePool.clear();
}

void X11FrameComposer::watchWindowStack()
{
    if (d->watchesStack || d->lost())
        return;
    // The root's own changes of size come too: a picture need not ask for them.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    XcbReply<xcb_generic_error_t> error(
        xcb_request_check(d->c, xcb_change_window_attributes_checked(d->c, d->root, XCB_CW_EVENT_MASK, &mask)));
    d->watchesStack = !error;
    d->stackChanged = true;
}

void X11FrameComposer::readPendingEvents()
{
    if (!d->lost())
        d->drainEvents();
}

void X11FrameComposer::setPicturesInFlight(int count)
{
    d->imagePoolLimit = size_t(std::max(3, count + 1));
}

QRect X11FrameComposer::screenRect() const
{
    return d->screen;
}

bool X11FrameComposer::canLeaveOutOwnWindows() const
{
    return d->composite;
}

bool X11FrameComposer::connectionLost() const
{
    return d->lost();
}

QImage X11FrameComposer::compose(const QRect& rect, const DisplayFrameSource::Filter& filter,
    DisplayFrameSource::Error* error, const std::function<void(QImage&)>& paintOver)
{
    if (d->lost()) {
        if (error)
            *error = failure(QStringLiteral("the connection to the X server was lost"));
        return {};
    }
    // The screen may have changed its size (RandR) since the last picture. The wallpaper pixmap
    // that a picture without our windows needs is asked for with it: one wait for both.
    const bool leavesOut = d->composite && filter.leaveOutOwnWindows;
    // Without a watched stack, the changes to the windows while the list and the screen are read
    // are heard from the start of this picture (see beginReadWatch).
    const bool watchesRead = leavesOut && d->beginReadWatch();
    const auto stopWatchingRead = qScopeGuard([&] {
        if (watchesRead)
            d->endReadWatch();
    });
    // While the stack is watched, the server reports the root's changes of size: the size is
    // known from the reports read so far, and each answer awaited is one more wake of the thread.
    const std::optional<xcb_get_geometry_cookie_t> geometryCookie
        = d->watchesStack ? std::nullopt : std::optional(xcb_get_geometry(d->c, d->root));
    const std::optional<xcb_get_property_cookie_t> pixmapCookie
        = leavesOut ? std::optional(d->askRootPixmap()) : std::nullopt;
    // A stream's windows in the rectangle are mostly those of the last picture (the loupe that
    // moved a little): the shapes not kept are asked for now, with the rest, in one wait.
    Impl::ShapeQuestions shapesAsked = leavesOut ? d->askShapesAhead(rect) : Impl::ShapeQuestions();
    const auto forgetShapes = qScopeGuard([&] { d->forgetShapeQuestions(shapesAsked); });
    if (geometryCookie) {
        XcbReply<xcb_get_geometry_reply_t> rootGeometry(xcb_get_geometry_reply(d->c, *geometryCookie, nullptr));
        // The reports that came before this answer are of changes made before the window list is
        // asked for: not changes during the read.
        if (d->readWatched)
            d->drainEvents();
        if (rootGeometry)
            d->screen = QRect(0, 0, rootGeometry->width, rootGeometry->height);
    } else {
        d->drainEvents();
    }
    const QRect area = rect & d->screen;
    if (area.isEmpty()) {
        if (pixmapCookie)
            xcb_discard_reply(d->c, pixmapCookie->sequence);
        if (error)
            *error = { Error::Kind::noDisplay, QStringLiteral("the rectangle lies outside the X screen") };
        return {};
    }
    if (d->shm && !d->segment->reserve(size_t(area.width()) * size_t(area.height()) * 4)) {
        // No shared memory this large: the pixels come in the replies instead.
        d->shm = false;
        d->segment.reset();
    }

    // Every request answered and the connection still there: the picture is done.
    const auto finished = [this, error, &paintOver](QImage& image) -> QImage {
        d->drainEvents();
        if (d->lost()) {
            if (error)
                *error = failure(QStringLiteral("the connection to the X server was lost"));
            return {};
        }
        // Still the only reference: drawing now changes the picture in place, where drawing into
        // the returned (shared) one would copy it whole first.
        if (paintOver)
            paintOver(image);
        d->keepImage(image);
        return image;
    };

    QImage image = d->takeImage(area.size());
    d->madeUpDesktop = false;
    PixelReader reader(d->c, d->segment.get(), image, area.topLeft());
    if (!leavesOut) {
        reader.read(d->root, area, area.topLeft(), PixelReader::Mode::opaque);
        reader.finish();
        return finished(image);
    }

    ++d->frameNumber;
    const std::optional<std::vector<StackedWindow>> windows = d->stackedWindows(pixmapCookie);
    const quint64 changesBefore = d->windowChanges;
    if (!windows) {
        if (error)
            *error = failure(QStringLiteral("cannot read the window list of the X screen"));
        return {};
    }

    // Which windows in the area are ours, and where the desktop lies bare. Every window in the
    // area covers only its shape, ours and the others alike: without a compositing manager a
    // full-display overlay is shaped to its few drawn pixels, and what its pixmap holds outside
    // that shape never shows on the screen (it may be whatever lay there when the window was
    // mapped, our own windows included).
    const QSet<quint32> registered = OwnWindowRegistry::shared().windows();
    const QSet<quint32> pointerWindows
        = filter.onlyPointerWindowsLeftOut ? OwnWindowRegistry::shared().pointerWindows() : QSet<quint32>();
    // A picture shown in a lesson tool (the loupe's) while a recording keeps the lesson tools alone
    // of our windows: it leaves out what the video leaves out.
    const std::optional<QSet<quint32>> keptByRecording
        = filter.onlyPointerWindowsLeftOut ? OwnWindowRegistry::shared().keptByRecordingOfLessonTools() : std::nullopt;
    // Read at every picture: a lesson tool shown or made since the last one is in this one.
    const QSet<quint32> lessonTools = filter.keepsLessonToolWindows || keptByRecording
        ? OwnWindowRegistry::shared().lessonToolWindows()
        : QSet<quint32>();
    std::vector<const StackedWindow*> inArea;
    std::vector<size_t> stackIndex;
    std::vector<bool> isOwn(windows->size(), false);
    for (size_t i = 0; i < windows->size(); ++i) {
        const StackedWindow& window = (*windows)[i];
        if ((window.rect & area).isEmpty()) {
            d->touch(window.id);
            continue;
        }
        isOwn[i] = d->isLeftOut(window, registered, pointerWindows, lessonTools, keptByRecording, filter);
        inArea.push_back(&window);
        stackIndex.push_back(i);
    }
    for (auto it = d->ownership.begin(); it != d->ownership.end();) {
        if (it->second.seen != d->frameNumber)
            it = d->ownership.erase(it);
        else
            ++it;
    }
    // Shapes in root coordinates, by place in the stack (empty for windows outside the area).
    std::vector<QRegion> shapes(windows->size());
    {
        std::vector<QRegion> read = d->shapesOf(inArea, &shapesAsked);
        d->forgetShapeQuestions(shapesAsked);
        for (size_t k = 0; k < inArea.size(); ++k)
            shapes[stackIndex[k]] = std::move(read[k]) & area;
    }
    QRegion ownArea;
    QRegion bare(area);
    // Where the other windows hide the desktop, and where, under a compositing manager, their
    // translucent paint lies over it.
    const bool blended = d->compositingManagerRunning();
    QRegion solidShapes;
    QRegion seeThroughShapes;
    for (size_t i : stackIndex) {
        if (isOwn[i]) {
            ownArea += shapes[i];
            continue;
        }
        bare -= shapes[i];
        if (blended && (*windows)[i].depth == 32)
            seeThroughShapes += shapes[i];
        else
            solidShapes += shapes[i];
    }
    // Where our windows were a moment ago may still show them (a compositing manager repaints a
    // place that a window left a little later): it counts as theirs for a moment more.
    {
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(d->recentOwnPlaces, [&](const Impl::OwnPlace& place) {
            return now - place.seen > Impl::ownPlaceLinger;
        });
        QRegion lingering;
        for (const Impl::OwnPlace& place : d->recentOwnPlaces)
            lingering += place.region;
        if (!ownArea.isEmpty())
            d->recentOwnPlaces.push_back({ ownArea, now });
        if (d->compositingManagerRunning())
            ownArea += lingering & area;
    }
    bare -= ownArea;

    // The screen as shown: every pixel outside our own windows stays as read here. A ragged
    // remainder (a round window) is read whole, the part beneath our windows painted over below.
    const QRegion shown = QRegion(area) - ownArea;
    if (shown.rectCount() > 16) {
        reader.read(d->root, shown.boundingRect(), shown.boundingRect().topLeft(), PixelReader::Mode::opaque);
    } else {
        for (const QRect& r : shown)
            reader.read(d->root, r, r.topLeft(), PixelReader::Mode::opaque);
    }
    reader.finish();
    // Pixels of the screen that could not be read (rare: the read of the root failed).
    QRegion holes = reader.takeMissedArea();
    // A window that moved while the screen was read (the loupe follows the pointer) may show its
    // own pixels where the list said the desktop lay bare: such a picture teaches nothing about
    // the desktop. Kept, its pixels would show beneath our windows until the desktop is looked
    // at again, and change the picture of a still screen then.
    const bool torn = d->windowsMovedSince(changesBefore);
    if (watchesRead)
        d->endReadWatch();
    if (torn && d->retakes < 2) {
        // Taken again at once (twice at most): what the window list said holds again.
        ++d->retakes;
        d->keepImage(image);
        QImage again = compose(rect, filter, error, paintOver);
        --d->retakes;
        return again;
    }
    if (!d->rootPixmap && !torn) {
        // Seen once, the background is known for when one of our windows lies over it; looked at
        // again now and then, for a wallpaper that changes.
        QRegion fresh = d->frameNumber % 30 == 0 ? bare : bare - d->desktop.known();
        // A compositing manager shows a window that just moved, changed its size or shape, came
        // or went where it was until it repaints there, a while later on a busy machine: our loupe
        // resized from its loading box still shows the box below its new outline. Those places
        // teach nothing about the desktop for a moment, as in learnDesktopBackground.
        if (d->compositingManagerRunning())
            fresh -= d->recentlyMovedPlaces(std::chrono::steady_clock::now());
        d->desktop.remember(image, area.topLeft(), fresh - holes.translated(area.topLeft()), d->screen.size());
    }
    if (ownArea.isEmpty()) {
        DesktopReconstruction::fillFromSurroundings(image, holes);
        return finished(image);
    }

    // Beneath our windows: the other windows from their own pixmaps, top to bottom as far as
    // opaque ones reach.
    struct Piece {
        const StackedWindow* window;
        QRegion region;
        bool blend;
    };
    std::vector<Piece> pieces;
    QRegion covered;
    for (size_t i = windows->size(); i-- > 0;) {
        const StackedWindow& window = (*windows)[i];
        if (isOwn[i] || (window.depth != 24 && window.depth != 32))
            continue;
        const QRegion visible = (ownArea & shapes[i]) - covered;
        if (visible.isEmpty())
            continue;
        // A 32-bit window is translucent: what lies beneath it still shows.
        const bool blend = window.depth == 32;
        pieces.push_back({ &window, visible, blend });
        if (!blend)
            covered += shapes[i];
    }

    const QRegion background = ownArea - covered;
    QRegion unknown = background;
    if (d->rootPixmap) {
        const QRegion fromPixmap = background & QRect(QPoint(0, 0), d->rootPixmapSize);
        for (const QRect& r : fromPixmap)
            reader.read(d->rootPixmap, r, r.topLeft(), PixelReader::Mode::opaque);
        reader.finish();
        unknown -= fromPixmap;
    }
    unknown = d->desktop.paint(image, area.topLeft(), unknown, d->screen.size());
    // Never seen bare (our windows covered it from the start): the root's own background, where
    // no compositing manager paints something else there.
    if (!unknown.isEmpty() && !d->rootPixmap && !d->compositingManagerRunning())
        unknown = d->readRootBackground(reader, unknown, area.topLeft());
    d->madeUpDesktop = !unknown.isEmpty();

    // The opaque windows beneath ours first, then the places nothing could show made up from
    // their surroundings, then the translucent windows blended over both.
    std::vector<xcb_pixmap_t> named;
    const auto readPieces = [&](bool blend) {
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            if (it->blend != blend)
                continue;
            const xcb_pixmap_t pixmap = d->takePixmapId();
            xcb_composite_name_window_pixmap(d->c, it->window->id, pixmap);
            named.push_back(pixmap);
            const QPoint origin = it->window->rect.topLeft();
            for (const QRect& r : it->region)
                reader.read(pixmap, r.translated(-origin), r.topLeft(),
                    blend ? PixelReader::Mode::blend : PixelReader::Mode::opaque);
        }
        reader.finish();
    };
    readPieces(false);
    // A window whose pixels could not be read shows the desktop remembered there, if any.
    const QRegion missedWindows = (holes + reader.takeMissedArea()).translated(area.topLeft()) - unknown;
    const QRegion stillMissed = d->desktop.paint(image, area.topLeft(), missedWindows, d->screen.size());
    if (!unknown.isEmpty()) {
        // The desktop never seen beneath our windows is made up from the desktop's own pixels
        // beside them: another window there (a tray in the corner) lends it nothing. Where a
        // compositing manager shows a translucent window over the desktop beside them (a
        // spotlight dimming the display), that window's paint is first taken out of those pixels
        // and put back after: it is blended over the made-up desktop below, as over the real one
        // around it, and nothing is dimmed twice.
        const QRegion screenDesktop = shown - solidShapes;
        const QRegion desktopShown = screenDesktop + (background - unknown - missedWindows);
        const QRegion beside = ((unknown.translated(1, 0) + unknown.translated(-1, 0) + unknown.translated(0, 1)
                                    + unknown.translated(0, -1))
                                   - unknown)
            & screenDesktop & seeThroughShapes;
        std::vector<QRgb> asShown;
        QRegion hidden;
        if (!beside.isEmpty()) {
            for (const QRect& r : beside.translated(-area.topLeft())) {
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + r.left();
                    asShown.insert(asShown.end(), row, row + r.width());
                }
            }
            // Top to bottom: the topmost paint comes out first.
            for (size_t i = windows->size(); i-- > 0;) {
                const StackedWindow& window = (*windows)[i];
                const QRegion part = isOwn[i] || window.depth != 32 ? QRegion() : beside & shapes[i];
                if (part.isEmpty())
                    continue;
                const xcb_pixmap_t pixmap = d->takePixmapId();
                xcb_composite_name_window_pixmap(d->c, window.id, pixmap);
                named.push_back(pixmap);
                for (const QRect& r : part)
                    reader.read(pixmap, r.translated(-window.rect.topLeft()), r.topLeft(), PixelReader::Mode::unblend);
            }
            reader.finish();
            hidden = reader.takeHiddenArea().translated(area.topLeft());
        }
        const QRegion barriers = QRegion(area) - desktopShown - unknown + hidden;
        DesktopReconstruction::fillFromSurroundings(
            image, unknown.translated(-area.topLeft()), barriers.translated(-area.topLeft()));
        auto kept = asShown.cbegin();
        for (const QRect& r : beside.translated(-area.topLeft())) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                std::copy_n(kept, r.width(), reinterpret_cast<QRgb*>(image.scanLine(y)) + r.left());
                kept += r.width();
            }
        }
    }
    if (!stillMissed.isEmpty())
        DesktopReconstruction::fillFromSurroundings(image, stillMissed.translated(-area.topLeft()));
    readPieces(true);
    for (xcb_pixmap_t pixmap : named) {
        xcb_free_pixmap(d->c, pixmap);
        d->spareIds.push_back(pixmap);
    }
    return finished(image);
}

QRegion X11FrameComposer::Impl::readRootBackground(PixelReader& reader, const QRegion& region, const QPoint& pictureOrigin)
{
    const QRect bounds = region.boundingRect() & screen;
    if (bounds.isEmpty())
        return region;
    if (!backgroundProbe) {
        const xcb_window_t probe = xcb_generate_id(c);
        const uint32_t values[] = { XCB_BACK_PIXMAP_PARENT_RELATIVE, 1 };
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c,
            xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0,
                XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT,
                values)));
        if (error)
            return region;
        backgroundProbe = probe;
    }
    const uint32_t placement[] = { uint32_t(bounds.x()), uint32_t(bounds.y()), uint32_t(bounds.width()),
        uint32_t(bounds.height()), XCB_STACK_MODE_BELOW };
    xcb_configure_window(c, backgroundProbe,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
            | XCB_CONFIG_WINDOW_STACK_MODE,
        placement);
    xcb_map_window(c, backgroundProbe);
    const xcb_pixmap_t pixmap = takePixmapId();
    xcb_composite_name_window_pixmap(c, backgroundProbe, pixmap);
    const QRegion inside = region & bounds;
    for (const QRect& r : inside)
        reader.read(pixmap, r.translated(-bounds.topLeft()), r.topLeft(), PixelReader::Mode::opaque);
    reader.finish();
    xcb_unmap_window(c, backgroundProbe);
    xcb_free_pixmap(c, pixmap);
    spareIds.push_back(pixmap);
    return (region - inside) + reader.takeMissedArea().translated(pictureOrigin);
}

bool X11FrameComposer::learnDesktopBackground(const DisplayFrameSource::Filter& filter, const QRect& area)
{
    if (!d->composite || !filter.leaveOutOwnWindows || d->lost())
        return !d->lost();
    const QRect look = area.isEmpty() ? d->screen : area & d->screen;
    if (look.isEmpty())
        return true;
    ++d->frameNumber;
    // Without a watched stack, the changes to the windows are heard from before the list is read
    // (see beginReadWatch); one round trip brings in the reports of changes made before that.
    const bool watchesRead = d->beginReadWatch();
    const auto stopWatchingRead = qScopeGuard([&] {
        if (watchesRead)
            d->endReadWatch();
    });
    if (watchesRead) {
        XcbReply<xcb_get_input_focus_reply_t> barrier(
            xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
        d->drainEvents();
    }
    const std::optional<std::vector<StackedWindow>> windows = d->stackedWindows();
    if (!windows)
        return false;
    if (d->rootPixmap)
        return true;
    const quint64 changesBefore = d->windowChanges;
    const quint64 placedBefore = d->placedChanges - d->unplacedChanges;
    // The screen first, our windows' paint after it: a window that paints in between counts as
    // painted, never as desktop.
    // Read into the top-left corner of a kept picture: no fresh memory for each look.
    QImage room = d->takeRoom(look.size());
    const auto keepRoom = qScopeGuard([&] { d->keepImage(room); });
    QImage image(room.bits(), look.width(), look.height(), room.bytesPerLine(), room.format());
    if (d->shm && !d->segment->reserve(size_t(image.width()) * size_t(image.height()) * 4)) {
        d->shm = false;
        d->segment.reset();
    }
    {
        PixelReader reader(d->c, d->segment.get(), image, look.topLeft());
        reader.read(d->root, look, look.topLeft(), PixelReader::Mode::opaque);
        reader.finish();
        if (reader.missed())
            return false;
    }
    // The desktop shows wherever no window lies, and, under a compositing manager, also through
    // the clear parts of translucent windows (the pointer overlays cover whole displays but paint
    // a few pixels). Each other window hides it where its shape lets the window show: a shaped
    // overlay, ours or another's, covers its few drawn pixels, not its whole display.
    const bool seeThrough = d->compositingManagerRunning();
    QRegion bare(look);
    std::vector<const StackedWindow*> shaped;
    for (const StackedWindow& window : *windows) {
        if ((window.rect & look).isEmpty())
            continue;
        if (seeThrough && window.depth == 32) {
            const QRegion painted = d->paintedRegion(window, look);
            bare -= painted;
        } else {
            shaped.push_back(&window);
        }
    }
    for (const QRegion& region : d->shapesOf(shaped))
        bare -= region;
    // Nor where our windows were a moment ago, while the compositing manager may still show them.
    if (seeThrough) {
        const auto now = std::chrono::steady_clock::now();
        for (const Impl::OwnPlace& place : d->recentOwnPlaces) {
            if (now - place.seen <= Impl::ownPlaceLinger)
                bare -= place.region;
        }
    }
    bare &= look;
    // A window changed while the screen was read: the places above are not where it showed. Moves
    // and restacks are known (where the window was and went, also shortly before the read, while
    // a compositing manager may not have shown them yet); anything else spoils the whole look.
    if (d->windowsMovedSince(changesBefore)
        && d->windowChanges - changesBefore != d->placedChanges - d->unplacedChanges - placedBefore) {
        return false;
    }
    bare -= d->recentlyMovedPlaces(std::chrono::steady_clock::now());
    // Windows mapped or reshaped before their place was known: where they lie now.
    if (!d->windowsToPlace.empty()) {
        std::vector<xcb_get_geometry_cookie_t> cookies;
        for (const xcb_window_t window : d->windowsToPlace)
            cookies.push_back(xcb_get_geometry(d->c, window));
        for (size_t i = 0; i < cookies.size(); ++i) {
            XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(d->c, cookies[i], nullptr));
            // Gone: shown no more.
            if (!geometry)
                continue;
            const int border = geometry->border_width;
            const QRect place(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
            d->lastPlaces[d->windowsToPlace[i]] = place;
            bare -= place;
        }
        d->windowsToPlace.clear();
    }
    d->desktop.remember(image, look.topLeft(), bare, d->screen.size());
    d->desktop.fillShortHoles(look, d->screen.size());
    return true;
}
