#pragma once

#include <QUuid>
#include <QWidget>

class AudioTrimEditorModel;

// The audio trim editor's time line: track, IN–OUT selection, cut regions, IN and OUT handles,
// cut-edge handles and the playhead, each with its drag. The whole file always fits the width.
class AudioTrimTimelineView : public QWidget {
    Q_OBJECT
public:
    static constexpr double timelineHeight = 30;
    static constexpr double trimHandleWidth = 54;
    static constexpr double cutHandleWidth = 18;
    static constexpr double playheadHitWidth = 18;
    static constexpr int stripHeight = 56;

    enum class Part { none, track, cutRegion, inHandle, outHandle, cutStart, cutEnd, playhead };
    struct Hit {
        Part part = Part::none;
        QUuid cut;
        bool operator==(const Hit&) const = default;
    };

    explicit AudioTrimTimelineView(AudioTrimEditorModel& model, QWidget* parent = nullptr);

    // What takes a press at `point` on a time line `width` wide, front-most first: the grip bars
    // of OUT and IN, the playhead, the cut-edge handles (a later cut's above an earlier one's, end
    // above start), OUT, IN, the cut regions (a later one above) and the track.
    static Hit hitTest(const AudioTrimEditorModel& model, double width, QPointF point);
    static QString toolTipFor(Part part);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void dragTo(double x);

    AudioTrimEditorModel& model_;
    Hit drag_;
    double pressX_ = 0;
};
