// Renders 2,000 mixed drawn items (pen and highlighter strokes, lines, arrows, plain, rounded and
// hatched shapes, polygons, stamps and text) into a 1920×1080 image and reports items per second.
#include <QuorlinCore/Drawing/SlideComposer.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int itemCount = 2000;

QList<DrawnItem> mixedItems()
{
    QRandomGenerator random(7);
    const auto unit = [&] { return random.bounded(1.0); };
    const auto near = [&](QPointF p, qreal spread) {
        return QPointF(p.x() + (unit() - 0.5) * spread, p.y() + (unit() - 0.5) * spread);
    };
    const QColor colors[] = { Qt::black, Qt::red, Qt::blue, QColor(0, 150, 60), QColor(255, 200, 0) };

    QList<DrawnItem> items;
    items.reserve(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        const QPointF anchor(0.05 + 0.9 * unit(), 0.05 + 0.9 * unit());
        const QPointF corner = near(anchor, 0.15);
        QList<QPointF> stroke;
        for (int p = 0; p < 40; ++p)
            stroke.append(anchor + QPointF(p * 0.003, 0.02 * std::sin(p * 0.4)));

        const int kind = i % 12;
        DrawShape shape = DrawShape::brush(stroke);
        switch (kind) {
        case 0:
        case 1:
            break;
        case 2:
            shape = DrawShape::highlighter(stroke);
            break;
        case 3:
            shape = DrawShape::line(anchor, corner);
            break;
        case 4:
            shape = DrawShape::arrow(anchor, corner);
            break;
        case 5:
            shape = DrawShape::rect(anchor, corner);
            break;
        case 6:
            shape = DrawShape::ellipse(anchor, corner);
            break;
        case 7:
            shape = DrawShape::diamond(anchor, corner);
            break;
        case 8:
            shape = DrawShape::polygon({ anchor, near(anchor, 0.1), near(anchor, 0.1), near(anchor, 0.1) });
            break;
        case 9:
            shape = DrawShape::numberStamp(anchor, i % 30 + 1, 0.02);
            break;
        case 10:
            shape = DrawShape::text(anchor, QStringLiteral("Note %1").arg(i), 0.025, std::nullopt);
            break;
        case 11:
            shape = DrawShape::recognized(DrawShape::rect(anchor, corner), stroke);
            break;
        }
        const bool filled = kind >= 5 && kind <= 8 && i % 3 == 0;
        const auto fillStyle = static_cast<DrawFillStyle>(i % 3);
        const auto lineStyle = static_cast<DrawLineStyle>((i / 12) % 3);
        items.append(DrawnItem(QUuid::createUuid(), shape, colors[i % 5], std::nullopt, 0.002 + 0.004 * unit(), filled,
            fillStyle, lineStyle, i % 4 == 0, 0.6 + 0.4 * unit(), 0, std::nullopt));
    }
    return items;
}

void render(benchmark::State& state, const QList<DrawnItem>& items)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        SlideComposer::drawDrawings(items, QRectF(0, 0, 1920, 1080), painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}

void renderMixedItems(benchmark::State& state)
{
    render(state, mixedItems());
}
BENCHMARK(renderMixedItems)->Unit(benchmark::kMillisecond);

// One kind of the mix at a time (the argument is the kind's position in the mix's cycle of 12).
void renderOneKind(benchmark::State& state)
{
    const QList<DrawnItem> all = mixedItems();
    QList<DrawnItem> items;
    for (qsizetype i = state.range(0); i < all.size(); i += 12)
        items.append(all.at(i));
    render(state, items);
}
BENCHMARK(renderOneKind)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Text needs a GUI application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
