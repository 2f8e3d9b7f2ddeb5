#pragma once

#include <QUuid>
#include <QWidget>

class FilmStripFrames;
class TrimEditorModel;

// The video trim editor's ruler and timeline bar: a film strip of the recording's own frames (a
// plain coloured tile until its frame is decoded) over a decorative waveform, shades outside IN and OUT, the selection, cut blocks with their
// knobs, the IN and OUT handles and the playhead. Clicks and drags are turned into times and
// handed to the model; the bar always spans the whole recording.
class VideoTrimTimelineView : public QWidget {
    Q_OBJECT
public:
    static constexpr int rulerHeight = 16;
    static constexpr int rulerGap = 12;
    static constexpr int timelineHeight = 88;
    static constexpr int trimHandleWidth = 48;
    static constexpr int cutHandleWidth = 18;
    static constexpr int playheadHitWidth = 16;
    static constexpr int filmTiles = 36;
    static constexpr int filmHeight = 48;

    explicit VideoTrimTimelineView(TrimEditorModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override { return { 640, rulerHeight + rulerGap + timelineHeight }; }
    QSize minimumSizeHint() const override { return { 200, rulerHeight + rulerGap + timelineHeight }; }

    // The times labelled by the ruler: six fifths of the duration, or 0 alone.
    QList<double> tickValues() const;
    // The bar's rectangle in this widget (its "timeline" space starts at its left edge).
    QRect barRect() const;
    // Where a time lies on the bar, in widget coordinates.
    double xForTime(double t) const;

    enum class Target { none, track, trimIn, trimOut, cut, cutStart, cutEnd, playhead };
    // What a press at `point` (widget coordinates) takes hold of, and which cut.
    Target hitTest(const QPoint& point, QUuid* cut = nullptr) const;

    // The film strip's pictures, for tests.
    const FilmStripFrames& filmFrames() const { return *film_; }
    // Tile `index` of the film strip, in widget coordinates.
    QRectF filmTileRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double total() const;
    void dragTo(double barX);
    void requestFilmFrames();

    TrimEditorModel& model_;
    FilmStripFrames* film_;
    Target target_ = Target::none;
    QUuid cut_;
    double pressX_ = 0;
};
