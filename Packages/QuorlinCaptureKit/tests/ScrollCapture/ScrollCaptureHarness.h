#pragma once

#include "ScrollPageFixture.h"

#include <QuorlinCaptureKit/ScrollCapture/ScrollCaptureController.h>
#include <QuorlinCaptureKit/ScrollCapture/ScrollCaptureSettingsProviding.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>
#include <QuorlinPlatform/Input/PointerInjector.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

struct MemoryScrollSettings : ScrollCaptureSettingsProviding {
    double interval = 0.8;
    double overlap = 0.2;
    bool autoScroll = false;
    int autoStep = 6;
    int maxFrames = 80;
    double scrollCaptureInterval() const override { return interval; }
    void setScrollCaptureInterval(double v) override { interval = v; }
    double scrollCaptureOverlap() const override { return overlap; }
    void setScrollCaptureOverlap(double v) override { overlap = v; }
    bool scrollCaptureAutoScroll() const override { return autoScroll; }
    void setScrollCaptureAutoScroll(bool v) override { autoScroll = v; }
    int scrollCaptureAutoStep() const override { return autoStep; }
    void setScrollCaptureAutoStep(int v) override { autoStep = v; }
    int scrollCaptureMaxFrames() const override { return maxFrames; }
    void setScrollCaptureMaxFrames(int v) override { maxFrames = v; }
};

// A clock and a timer queue the test moves by hand.
struct ManualTime {
    struct Item {
        double at;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    double now = 100;
    quint64 order = 0;
    std::vector<Item> items;

    void schedule(double seconds, QObject* context, std::function<void()> fn)
    {
        items.push_back({ now + seconds, order++, context, std::move(fn) });
    }
    // Runs everything due up to `seconds` from now, in time order.
    void advance(double seconds)
    {
        const double target = now + seconds;
        for (;;) {
            auto next = std::min_element(items.begin(), items.end(),
                [](const Item& a, const Item& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
            if (next == items.end() || next->at > target + 1e-9)
                break;
            Item item = std::move(*next);
            items.erase(next);
            now = std::max(now, item.at);
            if (item.context)
                item.fn();
        }
        now = target;
    }
};

// A scrolling capture with fakes: the "screen" shows a long page at an offset the test (or the
// fake wheel) moves; grabs can be made to fail.
struct ScrollCaptureHarness {
    MemoryScrollSettings settings;
    ManualTime time;
    QTemporaryDir folder;
    // Where the joined page is written, when not `folder`.
    QString captureFolder;
    QImage page = scrollTestPage(300, 6000);
    int offset = 0; // page rows scrolled away (image pixels)
    int failGrabs = 0;
    int grabs = 0;
    // What each grab asked for: the root-window rectangle and the picture's size.
    QList<QRect> grabbedRects;
    QList<QSize> grabbedSizes;
    bool xtest = true;
    FakeGlobalInputMonitor* monitor = nullptr;
    FakePointerInjector* injector = nullptr;
    std::optional<ScrollCaptureController::Target> target = ScrollCaptureController::Target { 77, 4242 };
    QList<quint32> activated;
    std::function<void(std::function<void()>)> background = [](std::function<void()> work) { work(); };
    std::unique_ptr<ScrollCaptureController> controller;
    std::optional<std::optional<QString>> finished;
    int finishedCount = 0;
    QStringList log;
    QuorlinLogSink previousSink;

    ScrollCaptureHarness()
    {
        previousSink = setQuorlinLogSink([this](const QString& line) { log << line; });
    }
    ~ScrollCaptureHarness()
    {
        controller.reset();
        setQuorlinLogSink(previousSink);
    }

    ScrollCaptureController::Environment environment()
    {
        ScrollCaptureController::Environment e;
        e.now = [this] { return time.now; };
        e.schedule = [this](double s, QObject* c, std::function<void()> fn) { time.schedule(s, c, std::move(fn)); };
        e.grab = [this](const QRect& nativeRect, const QSize& size, QString* error) {
            ++grabs;
            grabbedRects << nativeRect;
            grabbedSizes << size;
            if (failGrabs > 0) {
                --failGrabs;
                *error = QStringLiteral("no picture");
                return QImage();
            }
            return page.copy(0, std::min(offset, page.height() - size.height()), page.width(), size.height());
        };
        e.detectTarget = [this](const QPoint&) { return target; };
        e.activateWindow = [this](quint32 id) { activated.append(id); };
        e.makeInjector = [this] {
            auto fake = std::make_unique<FakePointerInjector>();
            fake->available = xtest;
            injector = fake.get();
            return std::unique_ptr<PointerInjector>(std::move(fake));
        };
        e.makeMonitor = [this] {
            auto fake = std::make_unique<FakeGlobalInputMonitor>();
            monitor = fake.get();
            return std::unique_ptr<GlobalInputMonitor>(std::move(fake));
        };
        e.captureDirectory = [this] { return captureFolder.isEmpty() ? folder.path() : captureFolder; };
        e.currentDateTime = [] { return QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)); };
        e.runInBackground = [this](std::function<void()> work) { background(std::move(work)); };
        return e;
    }

    // A region 300 points square (300 pixels on the test's 1× display) near the bottom left.
    QRectF region() const { return QRectF(200, 100, 300, 300); }
    QPoint regionCentreNative() const
    {
        const qreal h = QGuiApplication::primaryScreen()->geometry().height();
        return QPoint(350, int(h - 250));
    }

    void begin()
    {
        controller = std::make_unique<ScrollCaptureController>(settings, environment());
        controller->onFinished = [this](const std::optional<QString>& file) {
            finished = file;
            ++finishedCount;
        };
        controller->begin(QGuiApplication::primaryScreen(), region());
    }

    // Two wheel notches' travel over the region, the page moving with it (80 points, 80 pixels).
    void scrollNotch(int notches = 1)
    {
        offset += 80 * notches;
        monitor->scroll(80.0 * notches, 0, regionCentreNative());
    }

    // Frames 1 and 2 kept, then a turn that moves the page 400 rows: past the 300-row region.
    void keepAStepThenJumpPastTheRegion()
    {
        time.advance(0.1);
        scrollNotch();
        time.advance(0.5);
        ASSERT_EQ(controller->frameCount(), 2);
        offset += 400;
        monitor->scroll(40, 0, regionCentreNative());
    }

    QStringList savedFiles() const { return QDir(folder.path()).entryList(QDir::Files); }
};
