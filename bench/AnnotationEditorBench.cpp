// The annotation editor's two hot paths on a 3840×2160 capture with 200 items (10 of them blurs):
// flattening for a save, and repainting the canvas during a drag at zoom 1 and 4. Each is shown
// next to its floor, drawing the background alone at the same size; blurred patches come from
// the document's cache (as after the first paint), and once without it for comparison.
#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>

#include <benchmark/benchmark.h>

namespace {

struct Settings : AnnotationEditorSettingsProviding {
    AnnotationTool annotationTool() const override { return AnnotationTool::arrow; }
    void setAnnotationTool(AnnotationTool) override { }
    QColor annotationColor() const override { return Qt::red; }
    void setAnnotationColor(const QColor&) override { }
    double annotationLineWidth() const override { return 4; }
    void setAnnotationLineWidth(double) override { }
    double annotationFontSize() const override { return 20; }
    void setAnnotationFontSize(double) override { }
    double annotationBlurRadius() const override { return 15; }
    void setAnnotationBlurRadius(double) override { }
};

QImage capture()
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(230, 200, 120));
    painter.fillRect(image.rect(), gradient);
    return image;
}

std::unique_ptr<AnnotationEditorModel> document(Settings& settings)
{
    auto model = std::make_unique<AnnotationEditorModel>(QStringLiteral("/tmp/bench.png"), capture(), settings);
    QRandomGenerator random(11);
    auto point = [&] { return QPointF(random.bounded(3800.0), random.bounded(2100.0)); };
    for (int i = 0; i < 200; ++i) {
        AnnotationItem item;
        item.color = QColor::fromHsv(i * 37 % 360, 220, 230);
        item.lineWidth = 4;
        const QPointF a = point();
        switch (i % 20) {
        case 0:
            item.shape = AnnotationShapes::Blur { QRectF(a, QSizeF(300, 200)), 15 };
            break;
        case 1:
        case 2:
        case 3:
            item.shape = AnnotationShapes::Text { a, QStringLiteral("Look here %1").arg(i), 28 };
            break;
        case 4:
        case 5:
        case 6:
        case 7: {
            AnnotationShapes::Brush brush;
            for (int p = 0; p < 60; ++p)
                brush.points.append(a + QPointF(p * 4, (p % 7) * 6));
            item.shape = brush;
            break;
        }
        case 8:
        case 9:
        case 10:
        case 11:
            item.shape = AnnotationShapes::Arrow { a, a + QPointF(200, 120) };
            break;
        case 12:
        case 13:
        case 14:
            item.shape = AnnotationShapes::Ellipse { QRectF(a, QSizeF(180, 120)) };
            break;
        default:
            item.shape = AnnotationShapes::Rect { QRectF(a, QSizeF(220, 140)) };
            break;
        }
        model->addItem(item);
    }
    return model;
}

void BM_FlattenBackgroundOnly(benchmark::State& state)
{
    const QImage background = capture();
    for (auto _ : state) {
        QImage image(background.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.drawImage(QRectF(0, 0, 3840, 2160), background);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FlattenBackgroundOnly)->Unit(benchmark::kMillisecond);

void BM_Flatten200Items(benchmark::State& state)
{
    Settings settings;
    auto model = document(settings);
    // The canvas's first paint fills the blur cache; the first flatten keeps the items' patches.
    model->renderFlatten();
    for (auto _ : state)
        benchmark::DoNotOptimize(model->renderFlatten().constBits());
}
BENCHMARK(BM_Flatten200Items)->Unit(benchmark::kMillisecond);

// The same document drawn item by item onto a copy of the background, every stroke and string
// rasterised again (how flattening worked before finished items were kept as patches).
void BM_Flatten200ItemsDrawnDirectly(benchmark::State& state)
{
    Settings settings;
    auto model = document(settings);
    model->renderFlatten();
    for (auto _ : state) {
        QImage image = model->backgroundImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.detach();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const AnnotationItem& item : model->items())
            AnnotationRenderer::draw(painter, item, model->backgroundImage(), model->imagePixelSize(),
                &model->blurCache(), model->backgroundGeneration());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Flatten200ItemsDrawnDirectly)->Unit(benchmark::kMillisecond);

void BM_Flatten200ItemsWithoutBlurCache(benchmark::State& state)
{
    Settings settings;
    auto model = document(settings);
    for (auto _ : state) {
        // A new generation each time: every blur is computed again.
        model->applyCrop(QRectF(0, 0, 3840, 2160));
        benchmark::DoNotOptimize(model->renderFlatten().constBits());
    }
}
BENCHMARK(BM_Flatten200ItemsWithoutBlurCache)->Unit(benchmark::kMillisecond);

// `changedAreaOnly`: what a drag event really repaints, the rectangle the growing arrow covered
// and covers, as the canvas asks for it; otherwise the whole view.
void repaint(benchmark::State& state, bool items, bool changedAreaOnly = false)
{
    Settings settings;
    auto model = document(settings);
    if (!items)
        model->setItems({});
    AnnotationCanvasView canvas;
    canvas.resize(1400, 900);
    canvas.setModel(model.get());
    canvas.setZoom(static_cast<double>(state.range(0)), QPointF(700, 450));
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.render(&target); // warm the blur cache
    int step = 0;
    for (auto _ : state) {
        // A drag event: the in-progress arrow grows by one point, and the view repaints.
        QRegion area;
        if (items) {
            const QPointF from(1000, 1000);
            const QPointF to(1100 + step++ % 50, 1100);
            canvas.pressAt(from);
            canvas.dragTo(to);
            if (changedAreaOnly) {
                const double pad = 22 * canvas.displayScale() + 2;
                area = QRectF(canvas.imageToView(from), canvas.imageToView(to + QPointF(1, 0)))
                           .normalized()
                           .adjusted(-pad, -pad, pad, pad)
                           .toAlignedRect();
            }
        }
        canvas.render(&target, QPoint(), area);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_RepaintBackgroundOnly(benchmark::State& state)
{
    repaint(state, false);
}
BENCHMARK(BM_RepaintBackgroundOnly)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_RepaintDuringDrag(benchmark::State& state)
{
    repaint(state, true);
}
BENCHMARK(BM_RepaintDuringDrag)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_RepaintDuringDragChangedAreaOnly(benchmark::State& state)
{
    repaint(state, true, true);
}
BENCHMARK(BM_RepaintDuringDragChangedAreaOnly)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
