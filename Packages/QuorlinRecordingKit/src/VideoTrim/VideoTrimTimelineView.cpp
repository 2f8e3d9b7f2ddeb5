#include <QuorlinRecordingKit/VideoTrim/VideoTrimTimelineView.h>

#include <QuorlinRecordingKit/VideoTrim/FilmStripFrames.h>
#include <QuorlinRecordingKit/VideoTrim/TrimEditorModel.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimStyle.h>

#include <QuorlinCore/Localization/L.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QFont rulerFont()
{
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(9.5 * 0.75);
    f.setWeight(QFont::Medium);
    return f;
}

} // namespace

VideoTrimTimelineView::VideoTrimTimelineView(TrimEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , film_(new FilmStripFrames(model.videoPath(), this))
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (auto signal : { &TrimEditorModel::durationChanged, &TrimEditorModel::currentTimeChanged,
             &TrimEditorModel::trimChanged, &TrimEditorModel::cutsChanged })
        connect(&model_, signal, this, qOverload<>(&QWidget::update));
    connect(&model_, &TrimEditorModel::durationChanged, this, &VideoTrimTimelineView::requestFilmFrames);
    connect(film_, &FilmStripFrames::pictureReady, this,
        [this](int index) { update(filmTileRect(index).toAlignedRect().adjusted(-1, -1, 1, 1)); });
    requestFilmFrames();
}

void VideoTrimTimelineView::requestFilmFrames()
{
    // Twice the tile's height: sharp on a 2× display, and a few kilobytes a picture.
    film_->request(model_.duration(), filmTiles, QSize(filmHeight * 4, filmHeight * 2));
}

QRectF VideoTrimTimelineView::filmTileRect(int index) const
{
    const QRect bar = barRect();
    const double tileWidth = (bar.width() - (filmTiles - 1)) / double(filmTiles);
    const double stripTop = (timelineHeight - 87) / 2.0;
    return { bar.left() + index * (tileWidth + 1), bar.top() + stripTop, tileWidth, double(filmHeight) };
}

double VideoTrimTimelineView::total() const
{
    return model_.duration() > 0.001 ? model_.duration() : 0.001;
}

QRect VideoTrimTimelineView::barRect() const
{
    return { 0, rulerHeight + rulerGap, width(), timelineHeight };
}

double VideoTrimTimelineView::xForTime(double t) const
{
    return barRect().width() * t / total();
}

QList<double> VideoTrimTimelineView::tickValues() const
{
    const double d = model_.duration();
    if (!(d > 0))
        return { 0.0 };
    QList<double> values;
    for (int k = 0; k <= 5; ++k)
        values.append(d * k / 5);
    return values;
}

VideoTrimTimelineView::Target VideoTrimTimelineView::hitTest(const QPoint& point, QUuid* cut) const
{
    const QRect bar = barRect();
    if (!bar.contains(point))
        return Target::none;
    const double x = point.x() - bar.left();
    const double w = bar.width();
    const double playX = std::max(std::min(xForTime(model_.currentTime()), w), 0.0) - playheadHitWidth * 0.5;
    if (x >= playX && x < playX + playheadHitWidth)
        return Target::playhead;
    // Knobs of later cuts lie on top.
    const QList<RecordingCutRange>& cuts = model_.cuts();
    for (qsizetype i = cuts.size() - 1; i >= 0; --i) {
        const double endKnob = std::max(xForTime(cuts[i].end) - cutHandleWidth * 0.5, 0.0);
        const double startKnob = std::max(xForTime(cuts[i].start) - cutHandleWidth * 0.5, 0.0);
        if (x >= endKnob && x < endKnob + cutHandleWidth) {
            if (cut)
                *cut = cuts[i].id;
            return Target::cutEnd;
        }
        if (x >= startKnob && x < startKnob + cutHandleWidth) {
            if (cut)
                *cut = cuts[i].id;
            return Target::cutStart;
        }
    }
    const double inX = xForTime(model_.trimIn());
    const double outX = xForTime(model_.trimOut());
    const double outLeft = std::max(std::min(outX - trimHandleWidth, w - trimHandleWidth), 0.0);
    if (x >= outLeft && x < outLeft + trimHandleWidth)
        return Target::trimOut;
    const double inLeft = std::max(std::min(inX, w - trimHandleWidth), 0.0);
    if (x >= inLeft && x < inLeft + trimHandleWidth)
        return Target::trimIn;
    for (qsizetype i = cuts.size() - 1; i >= 0; --i) {
        const double startX = xForTime(cuts[i].start);
        const double blockWidth = std::max(xForTime(cuts[i].end) - startX, 2.0);
        if (x >= startX && x < startX + blockWidth) {
            if (cut)
                *cut = cuts[i].id;
            return Target::cut;
        }
    }
    return Target::track;
}

void VideoTrimTimelineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    target_ = hitTest(event->position().toPoint(), &cut_);
    const double x = event->position().x() - barRect().left();
    pressX_ = x;
    if (target_ == Target::track) {
        model_.clickTrack(x / std::max(barRect().width(), 1) * model_.duration());
        target_ = Target::none;
        return;
    }
    // A press already counts as a change of the drag.
    dragTo(x);
}

void VideoTrimTimelineView::mouseMoveEvent(QMouseEvent* event)
{
    if (target_ == Target::none) {
        QUuid ignored;
        switch (hitTest(event->position().toPoint(), &ignored)) {
        case Target::trimIn:
        case Target::trimOut:
            setToolTip(L::t(QStringLiteral("드래그하여 자르기"), QStringLiteral("Drag to trim")));
            break;
        case Target::cutStart:
        case Target::cutEnd:
            setToolTip(L::t(QStringLiteral("드래그하여 컷 범위 조정"), QStringLiteral("Drag to adjust cut")));
            break;
        case Target::playhead:
            setToolTip(L::t(QStringLiteral("드래그하여 탐색"), QStringLiteral("Drag to scrub")));
            break;
        default:
            setToolTip({});
        }
        return;
    }
    dragTo(event->position().x() - barRect().left());
}

void VideoTrimTimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    switch (target_) {
    case Target::cut:
        model_.endCutDrag(cut_);
        break;
    case Target::cutStart:
    case Target::cutEnd:
        model_.endCutEdgeDrag();
        break;
    default:
        break;
    }
    target_ = Target::none;
}

void VideoTrimTimelineView::dragTo(double x)
{
    const double w = barRect().width();
    const double d = model_.duration();
    const double t = w > 0 ? x / w * d : 0;
    switch (target_) {
    case Target::trimIn:
        model_.dragTrimIn(t);
        break;
    case Target::trimOut:
        model_.dragTrimOut(t);
        break;
    case Target::cut:
        model_.dragCut(cut_, (x - pressX_) / std::max(w, 1.0) * d);
        break;
    case Target::cutStart:
        model_.dragCutStart(cut_, t);
        break;
    case Target::cutEnd:
        model_.dragCutEnd(cut_, t);
        break;
    case Target::playhead:
        model_.dragPlayhead(t);
        break;
    default:
        break;
    }
}

void VideoTrimTimelineView::paintEvent(QPaintEvent*)
{
    using namespace VideoTrimStyle;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // Ruler: equal columns, the last label at the right edge.
    const QList<double> ticks = tickValues();
    painter.setFont(rulerFont());
    painter.setPen(textFaint());
    const int columns = int(ticks.size());
    for (int i = 0; i < columns; ++i) {
        const QRect column(width() * i / columns, 0, width() / columns, rulerHeight);
        const bool last = ticks[i] == ticks.last();
        painter.drawText(last ? QRect(0, 0, width(), rulerHeight) : column,
            Qt::AlignVCenter | (last ? Qt::AlignRight : Qt::AlignLeft), TrimEditorModel::formatTime(ticks[i]));
    }

    const QRect bar = barRect();
    painter.translate(bar.topLeft());
    const double w = bar.width();
    const double h = timelineHeight;
    const double inX = xForTime(model_.trimIn());
    const double outX = xForTime(model_.trimOut());
    const double playX = xForTime(model_.currentTime());

    // 1. Track.
    QPainterPath track;
    track.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 10, 10);
    painter.fillPath(track, panel2());
    painter.setPen(QPen(border(), 1));
    painter.drawPath(track);

    // 2. Strips: film tiles over the waveform, clipped to the track. A tile shows the frame of
    // the middle of its span, cut to the tile's shape; until that is decoded, a plain gradient.
    painter.save();
    const double stripTop = (h - 87) / 2;
    painter.setClipPath(track);
    for (int i = 0; i < filmTiles; ++i) {
        const QRectF tile = filmTileRect(i).translated(-bar.topLeft());
        const QImage picture = film_->picture(i);
        if (!picture.isNull()) {
            // The middle of the picture, at the tile's proportions.
            const double scale = std::max(tile.width() / picture.width(), tile.height() / picture.height());
            const QSizeF shown(tile.width() / scale, tile.height() / scale);
            const QRectF source(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
                shown);
            painter.drawImage(tile, picture, source);
            continue;
        }
        const double hue = double((i * 19) % 360) / 360.0;
        QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
        gradient.setColorAt(0, QColor::fromHsvF(float(hue), 0.34f, 0.42f));
        gradient.setColorAt(1, QColor::fromHsvF(float(std::min(hue + 0.08, 1.0)), 0.48f, 0.26f));
        painter.fillRect(tile, gradient);
    }
    const QRectF wave(0, stripTop + filmHeight, w, 39);
    painter.fillRect(wave, white(0.03));
    painter.setPen(QPen(border(), 1));
    painter.drawLine(wave.topLeft(), wave.topRight());
    const double barWidth = (w - 4 - 119) / 120.0;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        const double t = total() * i / 119;
        const double a = std::abs(std::sin(0.43 * i)) * 0.56 * (std::abs(std::cos(0.17 * i)) * 0.3 + 0.7) + 0.28;
        const double barHeight = std::max(24 * a, 3.0);
        const bool selected = model_.trimIn() <= t && t <= model_.trimOut();
        painter.setBrush(selected ? withAlpha(selection(), 0.95) : withAlpha(textFaint(), 0.34 * 0.42 / 0.34));
        const QRectF capsule(2 + i * (barWidth + 1), wave.center().y() - barHeight / 2, barWidth, barHeight);
        painter.drawRoundedRect(capsule, barWidth / 2, barWidth / 2);
    }
    painter.restore();

    // 3, 4. Shades outside the selection.
    painter.fillRect(QRectF(0, 0, std::max(inX, 0.0), h), withAlpha(bg(), 0.76));
    painter.fillRect(QRectF(outX, 0, std::max(w - outX, 0.0), h), withAlpha(bg(), 0.76));
    // 5. Selection.
    const QRectF selected(inX, 0, std::max(outX - inX, 2.0), h);
    painter.fillRect(selected, selectionFill());
    painter.setPen(QPen(selection(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(selected.adjusted(1, 1, -1, -1));

    // 6. Cut blocks.
    for (const RecordingCutRange& cut : model_.cuts()) {
        const double startX = xForTime(cut.start);
        const QRectF block(startX, 0.5, std::max(xForTime(cut.end) - startX, 2.0), h - 1);
        QPainterPath shape;
        shape.addRoundedRect(block, 4, 4);
        painter.fillPath(shape, withAlpha(VideoTrimStyle::cut(), 0.58));
        painter.setPen(QPen(VideoTrimStyle::cut(), 1));
        painter.drawPath(shape);
    }

    // 7, 8. IN and OUT handles: the grip on the boundary, the label inside the selection.
    QFont labelFont;
    labelFont.setPointSizeF(8.5 * 0.75);
    labelFont.setWeight(QFont::Black);
    const auto handle = [&](double left, bool leading, const QString& label) {
        const double gripX = leading ? left : left + trimHandleWidth - 6;
        painter.setPen(Qt::NoPen);
        painter.setBrush(VideoTrimStyle::selection());
        painter.drawRoundedRect(QRectF(gripX, 0, 6, h), 2, 2);
        painter.setBrush(white(0.65));
        for (int i = 0; i < 6; ++i)
            painter.drawRoundedRect(QRectF(gripX + 2.3, h / 2 - 22 + i * 8 + 2, 1.4, 4), 0.7, 0.7);
        const QRectF tag(leading ? gripX + 10 : gripX - 34, 0, 30, 16);
        painter.setBrush(VideoTrimStyle::selection());
        painter.setPen(QPen(white(0.2), 1));
        painter.drawRoundedRect(tag, 4, 4);
        painter.setFont(labelFont);
        painter.setPen(Qt::white);
        painter.drawText(tag, Qt::AlignCenter, label);
    };
    handle(std::max(std::min(inX, w - trimHandleWidth), 0.0), true, QStringLiteral("IN"));
    handle(std::max(std::min(outX - trimHandleWidth, w - trimHandleWidth), 0.0), false, QStringLiteral("OUT"));

    // 9. Cut knobs.
    QFont scissorsFont;
    scissorsFont.setPointSizeF(8 * 0.75);
    scissorsFont.setWeight(QFont::Black);
    for (const RecordingCutRange& cut : model_.cuts()) {
        for (const double edge : { cut.start, cut.end }) {
            const double left = std::max(xForTime(edge) - cutHandleWidth * 0.5, 0.0);
            const QRectF knob(left + (cutHandleWidth - 16) / 2.0, h / 2 - 8, 16, 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(VideoTrimStyle::cut());
            painter.drawEllipse(knob);
            painter.setFont(scissorsFont);
            painter.setPen(Qt::white);
            painter.drawText(knob, Qt::AlignCenter, QStringLiteral("✂"));
        }
    }

    // 10. Playhead: a diamond over a line.
    const double px = std::max(std::min(playX, w), 0.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VideoTrimStyle::playhead());
    QPolygonF diamond;
    diamond << QPointF(px, -1.4) << QPointF(px + 6.4, 5) << QPointF(px, 11.4) << QPointF(px - 6.4, 5);
    painter.drawPolygon(diamond);
    painter.drawRect(QRectF(px - 1, 9, 2, h - 9));
}
