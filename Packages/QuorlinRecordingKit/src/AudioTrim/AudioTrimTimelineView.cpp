#include <QuorlinRecordingKit/AudioTrim/AudioTrimTimelineView.h>

#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimStyle.h>

#include <QuorlinCore/Localization/L.h>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

struct Geometry {
    double W, d, inX, outX, playX;
    double x(double t) const { return W * t / d; }
    QRectF inHandle() const { return { std::max(0.0, std::min(inX, W - 54)), 0, 54, 56 }; }
    QRectF outHandle() const { return { std::max(0.0, std::min(outX - 54, W - 54)), 0, 54, 56 }; }
    QRectF edge(double t) const { return { std::max(0.0, x(t) - 9), 4, 18, 48 }; }
    QRectF playhead() const { return { std::max(0.0, std::min(playX, W)) - 9, 4, 18, 48 }; }
    QRectF region(double start, double end) const { return { x(start), 14, std::max(x(end) - x(start), 2.0), 28 }; }
    QRectF track() const { return { 0, 13, W, 30 }; }
    // The grip bars drawn on the boundaries, with a few points to spare either side.
    QRectF inGrip() const { return { std::max(0.0, inHandle().left() - 3), 0, 12, 42 }; }
    QRectF outGrip() const { return { outHandle().right() - 9, 0, 12, 42 }; }
};

Geometry geometryOf(const AudioTrimEditorModel& model, double width)
{
    const double d = model.duration() <= 0.001 ? 0.001 : model.duration();
    return { width, d, width * model.trimIn() / d, width * model.trimOut() / d, width * model.currentTime() / d };
}

} // namespace

AudioTrimTimelineView::AudioTrimTimelineView(AudioTrimEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setFixedHeight(stripHeight);
    setMouseTracking(true);
    for (auto signal : { &AudioTrimEditorModel::durationChanged, &AudioTrimEditorModel::currentTimeChanged,
             &AudioTrimEditorModel::trimChanged, &AudioTrimEditorModel::cutsChanged })
        connect(&model_, signal, this, qOverload<>(&QWidget::update));
}

AudioTrimTimelineView::Hit AudioTrimTimelineView::hitTest(
    const AudioTrimEditorModel& model, double width, QPointF point)
{
    const Geometry g = geometryOf(model, width);
    // The grips lie above the playhead: the playhead rests on IN when the editor opens and after
    // every drag of IN (on OUT after a drag of OUT), and would otherwise take every press on them.
    if (g.outGrip().contains(point))
        return { Part::outHandle, {} };
    if (g.inGrip().contains(point))
        return { Part::inHandle, {} };
    if (g.playhead().contains(point))
        return { Part::playhead, {} };
    const QList<AudioCutRange>& cuts = model.cuts();
    for (qsizetype i = cuts.size() - 1; i >= 0; --i) {
        if (g.edge(cuts[i].end).contains(point))
            return { Part::cutEnd, cuts[i].id };
        if (g.edge(cuts[i].start).contains(point))
            return { Part::cutStart, cuts[i].id };
    }
    if (g.outHandle().contains(point))
        return { Part::outHandle, {} };
    if (g.inHandle().contains(point))
        return { Part::inHandle, {} };
    for (qsizetype i = cuts.size() - 1; i >= 0; --i) {
        if (g.region(cuts[i].start, cuts[i].end).contains(point))
            return { Part::cutRegion, cuts[i].id };
    }
    if (g.track().contains(point))
        return { Part::track, {} };
    return {};
}

QString AudioTrimTimelineView::toolTipFor(Part part)
{
    switch (part) {
    case Part::inHandle:
    case Part::outHandle:
        return L::t(QStringLiteral("드래그하여 자르기"), QStringLiteral("Drag to trim"));
    case Part::cutStart:
    case Part::cutEnd:
        return L::t(QStringLiteral("드래그하여 컷 범위 조정"), QStringLiteral("Drag to adjust cut"));
    case Part::playhead:
        return L::t(QStringLiteral("드래그하여 탐색"), QStringLiteral("Drag to scrub"));
    default:
        return {};
    }
}

bool AudioTrimTimelineView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipFor(hitTest(model_, width(), help->pos()).part);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void AudioTrimTimelineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    drag_ = hitTest(model_, width(), event->position());
    pressX_ = event->position().x();
    dragTo(pressX_);
}

void AudioTrimTimelineView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        dragTo(event->position().x());
}

void AudioTrimTimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    switch (drag_.part) {
    case Part::cutRegion:
        model_.endCutDrag(drag_.cut);
        break;
    case Part::cutStart:
    case Part::cutEnd:
        model_.endCutEdgeDrag();
        break;
    default:
        break;
    }
    drag_ = {};
}

void AudioTrimTimelineView::dragTo(double x)
{
    const double W = width();
    const double perPoint = model_.duration() / std::max(W, 1.0);
    const double t = x * perPoint;
    switch (drag_.part) {
    case Part::track:
    case Part::playhead:
        if (W > 0 && model_.duration() > 0)
            model_.scrubToProgress(std::max(0.0, std::min(x, W)) / W);
        break;
    case Part::inHandle:
        model_.dragTrimIn(t);
        break;
    case Part::outHandle:
        model_.dragTrimOut(t);
        break;
    case Part::cutRegion:
        model_.dragCut(drag_.cut, (x - pressX_) * perPoint);
        break;
    case Part::cutStart:
        model_.dragCutStart(drag_.cut, t);
        break;
    case Part::cutEnd:
        model_.dragCutEnd(drag_.cut, t);
        break;
    case Part::none:
        break;
    }
}

void AudioTrimTimelineView::paintEvent(QPaintEvent*)
{
    using namespace AudioTrimStyle;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometryOf(model_, width());

    QPainterPath track;
    track.addRoundedRect(g.track().adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    p.fillPath(track, surface());
    p.strokePath(track, QPen(border(), 1));

    QPainterPath selectionPath;
    selectionPath.addRoundedRect(QRectF(g.inX, 15, std::max(g.outX - g.inX, 2.0), 28), 5, 5);
    p.fillPath(selectionPath, selectionFill());
    p.strokePath(selectionPath, QPen(withAlpha(selection(), 0.7), 1.5));

    for (const AudioCutRange& cut : model_.cuts()) {
        QPainterPath region;
        region.addRoundedRect(g.region(cut.start, cut.end), 5, 5);
        p.fillPath(region, withAlpha(AudioTrimStyle::cut(), 0.26));
        p.strokePath(region, QPen(withAlpha(AudioTrimStyle::cut(), 0.85), 1));
    }

    auto drawHandle = [&](const QRectF& frame, const QString& label, bool leading) {
        const double gripX = leading ? frame.left() : frame.right() - 6;
        const double labelX = leading ? frame.left() + 11 : frame.right() - 49;
        QPainterPath grip;
        grip.addRoundedRect(QRectF(gripX, 0, 6, 42), 2.5, 2.5);
        p.fillPath(grip, selection());
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRectF(gripX + 2.4, 21 - 2 * 3 - 7.5 + i * 6, 1.2, 3), QColor::fromRgbF(1, 1, 1, 0.5f));
        QPainterPath box;
        box.addRoundedRect(QRectF(labelX, 0, 38, 20), 6, 6);
        p.fillPath(box, selection());
        p.strokePath(box, QPen(QColor::fromRgbF(1, 1, 1, 0.22f), 1));
        QFont f = font();
        f.setPixelSize(10);
        f.setWeight(QFont::Black);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(labelX, 0, 38, 20), Qt::AlignCenter, label);
    };
    drawHandle(g.inHandle(), QStringLiteral("IN"), true);
    drawHandle(g.outHandle(), QStringLiteral("OUT"), false);

    for (const AudioCutRange& cut : model_.cuts()) {
        for (double t : { cut.start, cut.end }) {
            const QRectF frame = g.edge(t);
            p.setBrush(AudioTrimStyle::cut());
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(frame.center().x() - 8, 20, 16, 16));
            p.setPen(QPen(Qt::white, 1.2));
            p.drawLine(QPointF(frame.center().x() - 3, 25), QPointF(frame.center().x() + 3, 31));
            p.drawLine(QPointF(frame.center().x() + 3, 25), QPointF(frame.center().x() - 3, 31));
        }
    }

    const QRectF head = g.playhead();
    p.save();
    p.translate(head.center().x(), 10);
    p.rotate(45);
    p.fillRect(QRectF(-4.5, -4.5, 9, 9), playhead());
    p.restore();
    p.fillRect(QRectF(head.center().x() - 1, 14.5, 2, 36), playhead());
}
