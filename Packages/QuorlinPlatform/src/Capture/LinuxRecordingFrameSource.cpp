#include "Capture/LinuxRecordingFrameSource.h"

#include "Capture/FakeRecordingFrameSource.h"
#include "Capture/OwnWindowRegistry.h"
#include "Capture/RecordingTickGrid.h"
#include "Capture/X11FrameComposer.h"
#include "Platform/PlatformMode.h"

#include <QPainter>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The capture thread's connection for Damage and XFixes.
class ChangeWatcher {
public:
    ~ChangeWatcher()
    {
        if (connection_) {
            if (damage_)
                xcb_damage_destroy(connection_, damage_);
            xcb_disconnect(connection_);
        }
    }

    bool open()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (!connection_ || xcb_connection_has_error(connection_))
            return false;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_prefetch_extension_data(connection_, &xcb_damage_id);
        xcb_prefetch_extension_data(connection_, &xcb_xfixes_id);
        if (auto* fixes = xcb_get_extension_data(connection_, &xcb_xfixes_id); fixes && fixes->present) {
            free(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 4, 0), nullptr));
            hasCursor_ = true;
        }
        if (auto* damage = xcb_get_extension_data(connection_, &xcb_damage_id); damage && damage->present) {
            free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
            damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
            damage_ = xcb_generate_id(connection_);
            xcb_damage_create(connection_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
            xcb_flush(connection_);
        }
        return true;
    }

    // Whether anything was drawn into `rect` since the last call (always true without Damage).
    bool takeDamage(const QRect& rect)
    {
        if (!damage_)
            return true;
        bool damaged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == damageEvent_) {
                auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
                if (area.intersects(rect))
                    damaged = true;
            }
            free(event);
        }
        xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
        xcb_flush(connection_);
        return damaged;
    }

    struct Cursor {
        QImage image;
        QPoint topLeft;
        quint32 serial = 0;
        bool valid = false;
    };

    Cursor cursor()
    {
        Cursor result;
        if (!hasCursor_)
            return result;
        auto* reply = xcb_xfixes_get_cursor_image_reply(connection_, xcb_xfixes_get_cursor_image(connection_), nullptr);
        if (!reply)
            return result;
        const int width = reply->width;
        const int height = reply->height;
        if (width > 0 && height > 0 && width <= 512 && height <= 512) {
            const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply);
            QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < height; ++y)
                std::copy_n(pixels + y * width, width, reinterpret_cast<uint32_t*>(image.scanLine(y)));
            result.image = image;
            result.topLeft = QPoint(reply->x - reply->xhot, reply->y - reply->yhot);
            result.serial = reply->cursor_serial;
            result.valid = true;
        }
        free(reply);
        return result;
    }

    bool broken() const { return !connection_ || xcb_connection_has_error(connection_); }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_damage_damage_t damage_ = 0;
    uint8_t damageEvent_ = 0;
    bool hasCursor_ = false;
};

} // namespace

struct LinuxRecordingFrameSource::Stream {
    std::unique_ptr<X11FrameComposer> composer;
    RecordingStreamConfiguration configuration;
    Handler handler;
    // Whether the look at the desktop as the stream started taught something.
    bool desktopLearnt = false;
};

std::unique_ptr<RecordingFrameSource> RecordingFrameSource::create()
{
    if (Platform::useFakes())
        return std::make_unique<FakeRecordingFrameSource>();
    return std::make_unique<LinuxRecordingFrameSource>();
}

LinuxRecordingFrameSource::LinuxRecordingFrameSource(QObject* parent)
    : RecordingFrameSource(parent)
{
}

LinuxRecordingFrameSource::~LinuxRecordingFrameSource()
{
    stopStream();
}

std::optional<DisplayCaptureError> LinuxRecordingFrameSource::startStream(
    const RecordingStreamConfiguration& configuration, Handler handler)
{
    stopStream();
    DisplayCaptureError error;
    auto stream = std::make_shared<Stream>();
    stream->composer = X11FrameComposer::open(&error);
    if (!stream->composer)
        return error;
    // One more: the last picture, kept to tell a repeated picture from a new one.
    stream->composer->setPicturesInFlight(configuration.picturesHeld + 1);
    stream->configuration = configuration;
    stream->configuration.sourceRect = configuration.sourceRect & stream->composer->screenRect();
    if (stream->configuration.sourceRect.isEmpty())
        return DisplayCaptureError { DisplayCaptureError::Kind::noDisplay,
            QStringLiteral("the display lies outside the X screen") };
    if (stream->configuration.outputSize.isEmpty())
        stream->configuration.outputSize = stream->configuration.sourceRect.size();
    stream->configuration.framesPerSecond = std::clamp(configuration.framesPerSecond, 1, maximumFramesPerSecond);
    stream->handler = std::move(handler);
    // The desktop beneath the picture is learnt before the stream is said to run: the windows that
    // come with a recording once it runs (its HUD above all) then lie over a desktop already seen
    // there. Looked at again every few seconds on the capture thread (see run).
    stream->desktopLearnt = stream->composer->learnDesktopBackground(
        stream->configuration.filter, stream->configuration.sourceRect);
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    const quint64 generation = ++generation_;
    streaming_ = true;
    // What the video leaves out, the loupe's pictures leave out while it runs.
    const DisplayCaptureFilter& filter = stream->configuration.filter;
    keepsLessonToolsAlone_ = filter.leaveOutOwnWindows && filter.keepsLessonToolWindows && !filter.onlyLeftOutOwnWindows
        && !filter.onlyPointerWindowsLeftOut;
    if (keepsLessonToolsAlone_)
        OwnWindowRegistry::shared().beginRecordingOfLessonTools(filter.keptOwnWindows);
    worker_ = std::thread([this, stream, generation] { run(stream, generation); });
    return std::nullopt;
}

void LinuxRecordingFrameSource::stopStream()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
    ++generation_;
    streaming_ = false;
    if (std::exchange(keepsLessonToolsAlone_, false))
        OwnWindowRegistry::shared().endRecordingOfLessonTools();
}

void LinuxRecordingFrameSource::run(std::shared_ptr<Stream> stream, quint64 generation)
{
    const RecordingStreamConfiguration& configuration = stream->configuration;
    const QRect source = configuration.sourceRect;
    ChangeWatcher watcher;
    const bool watching = watcher.open();
    auto fail = [this, generation](const QString& description) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, description] {
                if (generation != generation_)
                    return;
                streaming_ = false;
                emit streamFailed(description);
            },
            Qt::QueuedConnection);
    };
    // The desktop beneath the picture, learnt as the stream started, is looked at again every few
    // seconds, so that the places our windows (HUD, countdown, halo, border) cover show the
    // desktop as it was last seen bare there. A look spoilt by windows changing meanwhile (ours
    // come and go as a recording starts) is taken again soon.
    constexpr auto desktopLookInterval = std::chrono::seconds(3);
    constexpr auto spoiltLookRetry = std::chrono::milliseconds(250);
    auto nextDesktopLook = Clock::now() + (stream->desktopLearnt ? desktopLookInterval : spoiltLookRetry);
    quint64 sequence = 0;
    QImage lastImage;
    QPoint lastCursorAt;
    quint32 lastCursorSerial = 0;
    const auto start = Clock::now();
    RecordingTickGrid ticks(configuration.framesPerSecond);
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_until(lock, start + ticks.nextDue(), [this] { return stopRequested_; }))
                return;
        }
        const RecordingTickGrid::Tick tick = ticks.take(Clock::now() - start);
        RecordingFrame frame;
        frame.timestamp = std::chrono::duration<double>((start + tick.at).time_since_epoch()).count();
        frame.missedTicks = tick.missed;
        frame.outputSize = configuration.outputSize;
        frame.sequence = ++sequence;
        bool changed = sequence == 1 || !watching || watcher.takeDamage(source);
        ChangeWatcher::Cursor cursor;
        if (configuration.showsCursor && watching) {
            cursor = watcher.cursor();
            if (cursor.valid && (cursor.topLeft != lastCursorAt || cursor.serial != lastCursorSerial)) {
                const QRect now(cursor.topLeft, cursor.image.size());
                const QRect before(lastCursorAt, now.size());
                if (now.intersects(source) || before.intersects(source))
                    changed = true;
                lastCursorAt = cursor.topLeft;
                lastCursorSerial = cursor.serial;
            }
        }
        if (watching && watcher.broken()) {
            fail(QStringLiteral("the X connection broke"));
            return;
        }
        frame.changed = changed;
        if (changed && Clock::now() >= nextDesktopLook) {
            const bool learnt = stream->composer->learnDesktopBackground(configuration.filter, source);
            nextDesktopLook = Clock::now() + (learnt ? desktopLookInterval : spoiltLookRetry);
        }
        if (changed) {
            DisplayCaptureError error;
            // The pointer goes in over its own rectangle only, before the picture is shared.
            const auto drawCursor = [&cursor, &source](QImage& image) {
                QPainter painter(&image);
                painter.drawImage(cursor.topLeft - source.topLeft(), cursor.image);
            };
            frame.image = stream->composer->compose(source, configuration.filter, &error,
                cursor.valid ? std::function<void(QImage&)>(drawCursor) : std::function<void(QImage&)>());
            if (frame.image.isNull()) {
                fail(error.description);
                return;
            }
            // Drawing only in our own windows (the HUD's pulse) leaves the picture as it was: a
            // still tick, not a new frame to convert and encode.
            if (frame.image == lastImage) {
                frame.changed = false;
                frame.image = QImage();
            } else {
                lastImage = frame.image;
            }
        }
        stream->handler(frame);
    }
}
