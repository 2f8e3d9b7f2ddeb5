// A canvas repainted only where its view asks must show what a full repaint shows.
#include "DrawingTestSupport.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QuorlinCore/Overlay/OverlaySettingsProviding.h>
#include <QuorlinPlatform/Windows/FakeWindowSurface.h>

#include <QPainter>

#include <functional>

using namespace DrawingTest;

namespace {

// The canvas's picture kept the way the window's backing store keeps it: only the region the view
// asks to repaint is cleared and painted again.
class IncrementalPicture {
public:
    explicit IncrementalPicture(DrawingView* view)
        : view_(view)
        , image_(DrawingTest::render(view))
    {
        view->takePendingRepaintRegion();
    }

    QRegion repaint()
    {
        const QRegion region = view_->takePendingRepaintRegion();
        if (region.isEmpty())
            return region;
        {
            QPainter painter(&image_);
            painter.setClipRegion(region);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(image_.rect(), Qt::transparent);
        }
        view_->render(&image_, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return region;
    }
    const QImage& image() const { return image_; }

private:
    DrawingView* view_;
    QImage image_;
};

struct Step {
    const char* name;
    std::function<void(Canvas&)> act;
};

void pressAt(Canvas& c, QPointF p)
{
    press(c.view.get(), p);
}
void dragTo(Canvas& c, QPointF p)
{
    drag(c.view.get(), p);
}
void releaseAt(Canvas& c, QPointF p)
{
    release(c.view.get(), p);
}

QList<Step> strokeSteps(const char* name, QList<QPointF> points)
{
    QList<Step> steps;
    steps.append({ name, [p = points.first()](Canvas& c) { pressAt(c, p); } });
    for (qsizetype i = 1; i < points.size(); ++i)
        steps.append({ name, [p = points.at(i)](Canvas& c) { dragTo(c, p); } });
    steps.append({ name, [p = points.last()](Canvas& c) { releaseAt(c, p); } });
    return steps;
}

QList<QPointF> wave(QPointF start, int count)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.append(start + QPointF(9 * i, 25 * std::sin(i * 0.7)));
    return points;
}

// Strokes of every tool, undo and redo, a spotlight box, the eraser's circle, a page change.
QList<Step> everyKindOfChange()
{
    const auto tool = [](DrawingTool t, QColor color, qreal width, double opacity = 1) {
        return Step { "tool", [=](Canvas& c) {
                         c.settings->setDrawTool(t);
                         c.settings->setDrawColor(color);
                         c.settings->setDrawLineWidth(width);
                         c.settings->setDrawOpacity(opacity);
                     } };
    };
    QList<Step> steps;
    steps << tool(DrawingTool::brush, QColor(255, 0, 0), 8) << strokeSteps("pen", wave({ 30, 80 }, 30));
    steps << tool(DrawingTool::brush, QColor(0, 90, 255, 140), 14, 0.6)
          << strokeSteps("translucent pen over the first", wave({ 40, 90 }, 25));
    steps << tool(DrawingTool::highlighter, QColor(255, 230, 0), 5)
          << strokeSteps("highlighter", { { 20, 200 }, { 120, 190 }, { 220, 205 }, { 300, 150 }, { 380, 100 } });
    steps << tool(DrawingTool::arrow, QColor(0, 160, 0), 6)
          << strokeSteps("arrow", { { 300, 250 }, { 200, 180 }, { 120, 40 }, { 60, 60 } });
    steps << tool(DrawingTool::rect, QColor(0, 0, 0), 3)
          << strokeSteps("rect", { { 50, 50 }, { 150, 150 }, { 90, 260 } });
    steps << Step { "undo", [](Canvas& c) { c.view->undo(); } };
    steps << Step { "redo", [](Canvas& c) { c.view->redo(); } };
    steps << tool(DrawingTool::spotlightBox, QColor(0, 0, 0), 3)
          << strokeSteps("spotlight", { { 250, 30 }, { 330, 90 }, { 360, 140 } });
    steps << tool(DrawingTool::eraser, QColor(0, 0, 0), 3)
          << Step { "eraser hover",
                 [](Canvas& c) {
                     hover(c.view.get(), { 200, 20 });
                 } }
          << Step { "eraser hover", [](Canvas& c) {
                       hover(c.view.get(), { 210, 28 });
                   } };
    steps << Step { "next page", [](Canvas& c) { c.settings->setBlackboardPageIndex(1); } };
    steps << tool(DrawingTool::brush, QColor(120, 0, 120), 4) << strokeSteps("pen on page 2", wave({ 10, 150 }, 40));
    steps << Step { "back", [](Canvas& c) { c.settings->setBlackboardPageIndex(0); } };
    steps << tool(DrawingTool::select, QColor(0, 0, 0), 3);
    return steps;
}

} // namespace

TEST(DrawingRepaint, RepaintingOnlyWhatChangedShowsWhatAFullRepaintShows)
{
    ManualClock clock;
    const QList<Step> steps = everyKindOfChange();
    for (const bool withBackdrop : { false, true }) {
        SCOPED_TRACE(withBackdrop ? "over a backdrop" : "translucent");
        Canvas canvas;
        canvas.view->hide(); // painted by hand only
        if (withBackdrop) {
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(QColor(20, 120, 60));
            QPainter(&picture).fillRect(100, 0, 120, 300, QColor(230, 230, 210));
            canvas.view->setBackdrop(QPixmap::fromImage(picture));
        }
        IncrementalPicture picture(canvas.view.get());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i << " (" << steps[i].name << ")");
            steps[i].act(canvas);
            picture.repaint();
            ASSERT_EQ(picture.image(), DrawingTest::render(canvas.view.get()));
        }
    }
}

// The canvas puts its pixels into its window through a surface of two pictures, painting into
// each only what changed since that picture was last painted: after every change the window shows
// what a full repaint shows, whichever picture each put came from, while the server keeps a
// picture for a while, and when it keeps both (the canvas waits for one to come back). The halo
// moves over the ink meanwhile.
TEST(DrawingRepaint, PicturesPutThroughTheWindowSurfaceShowWhatAFullRepaintShows)
{
    ManualClock clock;
    FakeOverlaySettings halo = DrawingTest::haloSettingsOf(24);
    QList<Step> steps = everyKindOfChange();
    for (qsizetype i = 0; i < steps.size(); i += 3) {
        steps.insert(i, { "halo", [&halo, i](Canvas& c) {
                             c.view->showHalo(&halo, true, QPointF(40 + 9 * (i % 40), 60 + 4 * (i % 50)));
                         } });
    }
    steps << Step { "halo goes", [](Canvas& c) { c.view->showHalo(nullptr, true, std::nullopt); } };

    Canvas canvas;
    auto owned = std::make_unique<FakeWindowSurface>();
    FakeWindowSurface* surface = owned.get();
    surface->available = true;
    surface->holdsPresented = true;
    canvas.view->presentThrough(std::move(owned));
    ASSERT_TRUE(canvas.view->presentsOwnPictures());

    const auto blank = [&] {
        QImage image(QSize(400, 300), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(255, 0, 255));
        return image;
    };
    QImage window = blank();
    // What reached the window so far, put after put.
    const auto shown = [&] {
        QPainter painter(&window);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const FakeWindowSurface::Presented& put : std::as_const(surface->presented)) {
            painter.drawImage(put.to, put.picture);
        }
        surface->presented.clear();
        return window;
    };
    const auto full = [&] {
        QImage image = blank();
        image.fill(Qt::transparent);
        canvas.view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    canvas.view->repaintPart(canvas.view->rect());
    canvas.view->presentPending();
    ASSERT_EQ(shown(), full());
    int waits = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i << " (" << steps[i].name << ")");
        steps[i].act(canvas);
        canvas.view->presentPending();
        // The server hands the pictures back every third change only.
        if (canvas.view->waitsForSurface()) {
            ++waits;
            surface->giveBack();
            ASSERT_FALSE(canvas.view->waitsForSurface());
        } else if (i % 3 == 2) {
            surface->giveBack();
        }
        ASSERT_EQ(shown(), full());
    }
    EXPECT_GT(waits, 0);
}

// Where the surface gives up (no shared memory to be had), what waits and everything after goes
// out through Qt's painting; while a widget shows on the canvas (the text field) Qt paints too, and
// the surface takes over again once it is gone. The window's owner hears of every change.
TEST(DrawingRepaint, QtPaintsTheCanvasWhileItsSurfaceCannot)
{
    struct PaintCount : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    };
    Canvas canvas;
    auto owned = std::make_unique<FakeWindowSurface>();
    FakeWindowSurface* surface = owned.get();
    surface->available = true;
    QList<bool> changes;
    canvas.view->onPresentingChanged = [&](bool own) { changes.append(own); };
    canvas.view->presentThrough(std::move(owned));
    EXPECT_EQ(changes, QList<bool> { true });
    PaintCount paints;
    canvas.view->installEventFilter(&paints);
    const auto strokeAndPresent = [&](int y) {
        strokeThrough(canvas.view.get(), { { 30, y }, { 200, y + 20 } });
        canvas.view->presentPending();
        QCoreApplication::processEvents();
    };

    // A text field opens: Qt paints; it closes: the surface again.
    canvas.settings->setDrawTool(DrawingTool::text);
    click(canvas.view.get(), { 60, 120 });
    ASSERT_NE(canvas.view->textEditor().field(), nullptr);
    EXPECT_EQ(changes, (QList<bool> { true, false }));
    EXPECT_FALSE(canvas.view->presentsOwnPictures());
    canvas.view->textEditor().commit();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return canvas.view->presentsOwnPictures(); }));
    EXPECT_EQ(changes, (QList<bool> { true, false, true }));
    canvas.settings->setDrawTool(DrawingTool::brush);
    surface->presented.clear();
    strokeAndPresent(40);
    EXPECT_FALSE(surface->presented.isEmpty());

    // The surface gives up (and goes).
    surface->available = false;
    strokeAndPresent(80);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !canvas.view->presentsOwnPictures(); }));
    EXPECT_EQ(changes, (QList<bool> { true, false, true, false }));
    paints.count = 0;
    strokeAndPresent(160);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return paints.count > 0; }));
    canvas.view->removeEventFilter(&paints);
}

// A repaint of separate parts (a stroke's new end and the halo's old and new places) paints in
// them, at every pixel ratio, what a full repaint paints there, and nothing beside them.
TEST(DrawingRepaint, SeparatePartsShowWhatAFullRepaintShowsAtEveryPixelRatio)
{
    FakeOverlaySettings halo = DrawingTest::haloSettingsOf(28);
    Canvas canvas(nullptr, QSize(400, 300));
    canvas.view->hide();
    QImage backdrop(400, 300, QImage::Format_RGB32);
    backdrop.fill(QColor(20, 120, 60));
    QPainter(&backdrop).fillRect(100, 0, 120, 300, QColor(230, 230, 210));
    canvas.view->setBackdrop(QPixmap::fromImage(backdrop));
    canvas.settings->setDrawTool(DrawingTool::brush);
    canvas.settings->setDrawColor(QColor(0, 90, 255, 140));
    canvas.settings->setDrawLineWidth(9);
    for (int i = 0; i < 5; ++i)
        strokeThrough(canvas.view.get(), { { 30 + 70 * i, 20 }, { 60 + 70 * i, 280 } });
    press(canvas.view.get(), { 20, 150 });
    for (int x = 30; x <= 250; x += 10)
        drag(canvas.view.get(), { qreal(x), 150 + 40 * std::sin(x / 30.0) });
    canvas.view->showHalo(&halo, true, QPointF(250, 150));
    DrawingTest::render(canvas.view.get()); // the committed picture is kept from here on

    const QRegion parts = QRegion(10, 10, 60, 50) + QRegion(200, 40, 90, 120) + QRegion(120, 230, 250, 60);
    ASSERT_GT(parts.rectCount(), 1);
    for (const qreal ratio : { 1.0, 2.0, 1.5 }) {
        SCOPED_TRACE(testing::Message() << "pixel ratio " << ratio);
        const auto blank = [&] {
            QImage image(QSize(400, 300) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(QColor(255, 0, 255, 128));
            return image;
        };
        QImage full = blank();
        canvas.view->render(&full, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage partial = blank();
        canvas.view->render(&partial, parts.boundingRect().topLeft(), parts, QWidget::DrawChildren);
        QImage expected = blank();
        {
            QPainter painter(&expected);
            painter.setClipRegion(parts);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), full);
        }
        EXPECT_EQ(partial, expected);
    }
    release(canvas.view.get(), { 250, 150 });
}

TEST(DrawingRepaint, PenMovesRepaintOnlyTheStrokesNewEnd)
{
    Canvas canvas(nullptr, QSize(1600, 900));
    canvas.view->hide();
    canvas.settings->setDrawTool(DrawingTool::brush);
    canvas.settings->setDrawLineWidth(6);
    // Ink already on the page does not get repainted by later strokes.
    strokeThrough(canvas.view.get(), { { 100, 100 }, { 1500, 800 } });
    canvas.view->takePendingRepaintRegion();
    DrawingTest::render(canvas.view.get()); // the committed picture is kept from here on

    press(canvas.view.get(), { 100, 450 });
    for (int x = 110; x <= 1400; x += 10)
        drag(canvas.view.get(), { qreal(x), 450 });
    canvas.view->takePendingRepaintRegion();
    drag(canvas.view.get(), { 1410, 452 });
    const QRect repainted = canvas.view->takePendingRepaintRegion().boundingRect();
    EXPECT_TRUE(repainted.contains(QRect(1395, 447, 15, 7)));
    EXPECT_LT(repainted.width(), 60);
    EXPECT_LT(repainted.height(), 40);
    release(canvas.view.get(), { 1410, 452 });
}

// A stroke drawn on one display shows live on the other displays' canvases: each of its moves
// repaints there only where the stroke changed, with the pixels a full repaint gives, over a page
// of ink kept in the canvas's picture.
TEST(DrawingRepaint, AStrokeOnAnotherCanvasRepaintsOnlyItsNewEndHere)
{
    for (const bool otherTakesInput : { true, false }) {
        SCOPED_TRACE(otherTakesInput ? "other canvas takes input" : "other canvas only shows");
        Canvas drawing(nullptr, QSize(800, 450));
        Canvas other(drawing.settings, QSize(800, 450));
        drawing.view->hide();
        other.view->hide();
        other.view->setActive(true, otherTakesInput);
        drawing.settings->setDrawTool(DrawingTool::brush);
        drawing.settings->setDrawLineWidth(6);
        for (int i = 0; i < 12; ++i)
            strokeThrough(drawing.view.get(), { { 20 + 60 * i, 40 }, { 60 + 60 * i, 400 } });
        IncrementalPicture picture(other.view.get());
        drawing.settings->setDrawColor(QColor(0, 120, 255, 160));

        press(drawing.view.get(), { 40, 220 });
        picture.repaint();
        for (int x = 50; x <= 700; x += 10) {
            drag(drawing.view.get(), { qreal(x), 220 + 30 * std::sin(x / 40.0) });
            const QRect repainted = picture.repaint().boundingRect();
            ASSERT_LT(repainted.width(), 80) << "at x " << x;
            ASSERT_LT(repainted.height(), 80) << "at x " << x;
        }
        EXPECT_EQ(picture.image(), DrawingTest::render(other.view.get()));
        release(drawing.view.get(), { 700, 220 });
        picture.repaint();
        EXPECT_EQ(picture.image(), DrawingTest::render(other.view.get()));
        EXPECT_EQ(other.storedItems().size(), 13);
    }
}

// The halo a canvas carries for the pointer overlay follows the pointer over the ink: each move
// repaints only its old and new places, with the pixels a full repaint gives, drawn as the
// overlay draws it (discs with a compositor, a ring without); when it goes, it leaves nothing.
TEST(DrawingRepaint, TheCarriedHaloRepaintsOnlyWhereItWasAndIs)
{
    FakeOverlaySettings halo = DrawingTest::haloSettingsOf(28);
    for (const bool compositing : { true, false }) {
        for (const bool withBackdrop : { false, true }) {
            SCOPED_TRACE(testing::Message() << (compositing ? "discs" : "ring") << (withBackdrop ? ", backdrop" : ""));
            Canvas canvas(nullptr, QSize(800, 450));
            canvas.view->hide();
            if (withBackdrop) {
                QImage picture(800, 450, QImage::Format_RGB32);
                picture.fill(QColor(20, 120, 60));
                canvas.view->setBackdrop(QPixmap::fromImage(picture));
            }
            canvas.settings->setDrawTool(DrawingTool::brush);
            canvas.settings->setDrawLineWidth(6);
            for (int i = 0; i < 8; ++i)
                strokeThrough(canvas.view.get(), { { 40 + 90 * i, 40 }, { 80 + 90 * i, 400 } });
            IncrementalPicture picture(canvas.view.get());
            const QImage withoutHalo = picture.image();

            // How much yellower the halo made a pixel of its inner disc, or of its ring.
            const auto yellowing = [&](const QImage& shown, const QImage& before, QPointF centre) {
                const QPoint at = centre.toPoint() + QPoint(0, compositing ? 12 : 28);
                const QColor now = shown.pixelColor(at);
                const QColor was = before.pixelColor(at);
                return (now.red() - now.blue()) - (was.red() - was.blue());
            };
            // The overlay's point grows upward from the display's bottom edge.
            const auto yUp = [&](QPointF p) { return QPointF(p.x(), 450 - p.y()); };
            press(canvas.view.get(), { 60, 220 });
            for (int x = 70; x <= 700; x += 15) {
                const QPointF at(x, 220 + 40 * std::sin(x / 50.0));
                canvas.view->showHalo(&halo, compositing, yUp(at));
                drag(canvas.view.get(), at);
                const QRect repainted = picture.repaint().boundingRect();
                ASSERT_TRUE(repainted.contains(canvas.view->haloBounds())) << "at x " << x;
                ASSERT_LT(repainted.width(), 120) << "at x " << x;
                ASSERT_LT(repainted.height(), 120) << "at x " << x;
                ASSERT_GT(yellowing(picture.image(), withoutHalo, at), 40) << "no halo at x " << x;
            }
            EXPECT_EQ(picture.image(), DrawingTest::render(canvas.view.get()));
            release(canvas.view.get(), { 700, 220 });
            picture.repaint();

            // Switched off in the settings: gone at the next look.
            halo.halo = false;
            canvas.view->showHalo(&halo, compositing, yUp({ 700, 220 }));
            halo.halo = true;
            EXPECT_TRUE(canvas.view->haloBounds().isEmpty());
            picture.repaint();
            EXPECT_EQ(picture.image(), DrawingTest::render(canvas.view.get()));
            canvas.view->showHalo(&halo, compositing, yUp({ 300, 300 }));
            picture.repaint();
            EXPECT_GT(yellowing(picture.image(), withoutHalo, { 300, 300 }), 40);
            canvas.view->showHalo(nullptr, compositing, std::nullopt);
            picture.repaint();
            EXPECT_EQ(picture.image(), DrawingTest::render(canvas.view.get()));
            canvas.view->undo();
            picture.repaint();
            EXPECT_EQ(picture.image(), withoutHalo);
        }
    }
}

// A pointer held still over the canvas, while it draws or hovers, repaints nothing: the halo's
// reports of the same place and moves to where the pointer already is change no pixel.
TEST(DrawingRepaint, AStillPointerRepaintsNothing)
{
    FakeOverlaySettings halo = DrawingTest::haloSettingsOf(28);
    const struct {
        const char* name;
        DrawingTool tool;
        bool pressed;
    } cases[] = {
        { "pen", DrawingTool::brush, true },
        { "highlighter", DrawingTool::highlighter, true },
        { "eraser hovering", DrawingTool::eraser, false },
        { "pen hovering", DrawingTool::brush, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(nullptr, QSize(800, 450));
        canvas.view->hide();
        canvas.settings->setDrawTool(DrawingTool::brush);
        strokeThrough(canvas.view.get(), { { 40, 40 }, { 400, 300 } });
        canvas.settings->setDrawTool(c.tool);
        DrawingTest::render(canvas.view.get()); // the committed picture is kept from here on
        const auto yUp = [](QPointF p) { return QPointF(p.x(), 450 - p.y()); };
        const QPointF still(300, 200);
        if (c.pressed) {
            press(canvas.view.get(), { 200, 200 });
            drag(canvas.view.get(), { 250, 210 });
            drag(canvas.view.get(), still);
        } else {
            hover(canvas.view.get(), { 250, 210 });
            hover(canvas.view.get(), still);
        }
        canvas.view->showHalo(&halo, true, yUp(still));
        canvas.view->takePendingRepaintRegion();
        for (int i = 0; i < 10; ++i) {
            canvas.view->showHalo(&halo, true, yUp(still));
            if (c.pressed)
                drag(canvas.view.get(), still);
            else
                hover(canvas.view.get(), still);
            ASSERT_TRUE(canvas.view->takePendingRepaintRegion().isEmpty()) << "report " << i;
        }
        if (c.pressed)
            release(canvas.view.get(), still);
    }
}
