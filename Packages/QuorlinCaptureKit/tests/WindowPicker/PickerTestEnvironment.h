#pragma once

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerModel.h>

#include <QCoreApplication>

#include <deque>
#include <memory>

// A picker environment a test drives: windows and failures it scripts, two displays side by
// side, native frames at ten pixels a point (so 799 pixels are 79.9 points), and background work
// that runs only when the test says so.
struct PickerTestEnvironment {
    struct Job {
        std::function<void()> work;
        std::function<void()> done;
    };
    struct State {
        QList<DesktopWindowInfo> windows;
        QString failure;
        std::deque<Job> jobs;
        // Calls for the GUI thread, run after the work that made them.
        std::deque<std::function<void()>> posted;
        QList<quint32> previewed;
        // Called while a window's preview is being made (as if on the worker).
        std::function<void(quint32 id)> whilePreviewing;
        QList<WindowCapturePickerModel::Screen> screens {
            { QStringLiteral("Left"), QRectF(0, 0, 192, 108), 11 },
            { QStringLiteral("Right"), QRectF(192, 0, 192, 108), 22 },
        };
        int mainScreen = 1;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    WindowCapturePickerModel::Environment environment() const
    {
        WindowCapturePickerModel::Environment e;
        auto s = state;
        e.queryWindows = [s](QString* failure) -> std::optional<QList<DesktopWindowInfo>> {
            if (!s->failure.isEmpty()) {
                *failure = s->failure;
                return std::nullopt;
            }
            return s->windows;
        };
        e.screens = [s] { return s->screens; };
        e.mainScreenIndex = [s] { return s->mainScreen; };
        e.ownProcessId = 4242;
        // Ids from 0x4200000 on are this application's connection's.
        e.isOwnWindow = [](quint32 id) { return (id & 0xFFE00000u) == 0x4200000u; };
        e.toGlobal = [](const QRect& native) {
            return QRectF(native.x() / 10.0, native.y() / 10.0, native.width() / 10.0, native.height() / 10.0);
        };
        e.previewImage = [s](const DesktopWindowInfo& window) {
            s->previewed.append(window.id);
            if (s->whilePreviewing)
                s->whilePreviewing(window.id);
            QImage image(36, 20, QImage::Format_RGB32);
            image.fill(QColor::fromRgb(window.id * 997u));
            return image;
        };
        e.inBackground = [s](std::function<void()> work, std::function<void()> done) {
            s->jobs.push_back({ std::move(work), std::move(done) });
        };
        e.onGuiThread = [s](std::function<void()> fn) { s->posted.push_back(std::move(fn)); };
        return e;
    }

    // Runs the queued reload, then `count` background jobs (all of them by default), each job's
    // work, its completion and the calls it left for the GUI thread, as the worker and the GUI
    // thread would.
    int run(int count = 1 << 30)
    {
        QCoreApplication::sendPostedEvents();
        int ran = 0;
        while (ran < count && !state->jobs.empty()) {
            Job job = std::move(state->jobs.front());
            state->jobs.pop_front();
            job.work();
            job.done();
            while (!state->posted.empty()) {
                std::function<void()> fn = std::move(state->posted.front());
                state->posted.pop_front();
                fn();
            }
            ++ran;
        }
        return ran;
    }

    static DesktopWindowInfo window(quint32 id, const QString& app, const QString& title,
        const QRect& native = QRect(100, 100, 800, 600), qint64 pid = 100)
    {
        DesktopWindowInfo info;
        info.id = id;
        info.applicationName = app;
        info.title = title;
        info.frame = native;
        info.processId = pid;
        return info;
    }
};
