#pragma once

#include <QuorlinCaptureKit/Selector/RegionSelectionTracker.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorHintText.h>
#include <QuorlinCaptureKit/Selector/RegionSingleClickBehavior.h>
#include <QuorlinCaptureKit/Selector/WindowEntry.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class RegionSelectorLoupe;

// The content of one area selector: dims the display, tracks hover, press, drag and release,
// draws the selection with its labels and the hint box, and hosts the loupe. Coordinates are the
// display's points with the origin at its top-left corner. It decides nothing about what happens
// next: it calls exactly one of its callbacks when the selection ends.
class RegionSelectorView : public QWidget {
    Q_OBJECT
public:
    // A region was chosen (view coordinates), with the modifiers held at the release.
    std::function<void(const QRectF&, Qt::KeyboardModifiers)> onSelect;
    // Ctrl+C: the loupe's hex text and colour.
    std::function<void(const QString&, const QColor&)> onPickColor;
    // Ctrl+A found a code.
    std::function<void(const QString&)> onScanQR;
    std::function<void()> onCancel;

    RegionSelectorView(const QSize& screenSize, QList<WindowEntry> windowFrames,
        RegionSingleClickBehavior singleClickBehavior, const QColor& accentColor, bool showsHandles,
        const RegionSelectorHintText& hintText, QWidget* parent = nullptr);

    // The frozen picture of the display: drawn under the dimming and read by the loupe, the
    // colour pick and the code reading.
    void setBackgroundImage(const QImage& image);

    // Hover and loupe for a pointer position (view coordinates): what a pointer move does.
    void updateHover(const QPointF& point);

    const QList<WindowEntry>& windowFrames() const { return windowFrames_; }
    std::optional<WindowEntry> hoverWindow() const { return hoverWindow_; }
    const RegionSelectionTracker& tracker() const { return tracker_; }
    RegionSelectorLoupe* loupe() const { return loupe_; }
    RegionSingleClickBehavior singleClickBehavior() const { return singleClickBehavior_; }
    QColor accentColor() const { return accentColor_; }
    bool showsHandles() const { return showsHandles_; }
    const RegionSelectorHintText& hintText() const { return hintText_; }
    // The part of the view that waits to be repainted: all of it after most changes, only the
    // old and new selection marks while a selection is dragged. A paint empties it; so does
    // taking it (for painting by hand).
    QRegion takePendingRepaintRegion() { return std::exchange(pendingRepaint_, QRegion()); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where a dragged selection's marks lie (its frame, handles and size label) and the part of
    // the selection inside them, which shows the frozen picture as it is; none while there is no
    // dragged selection.
    struct SelectionMarks {
        QRegion marked;
        QRect open;
    };
    std::optional<SelectionMarks> selectionMarks() const;
    QRectF sizeLabelBox(const QRectF& rect, const QString& text) const;
    static QString sizeLabelText(const QRectF& rect, qreal scale);
    void markForRepaint(const QRegion& region);
    void repaintAll() { markForRepaint(rect()); }
    void updateLoupe(const QPointF& point);
    void reportScanQR();
    void drawHandles(QPainter& painter, const QRectF& rect) const;
    void drawSizeLabel(QPainter& painter, const QRectF& rect) const;
    void drawWindowLabel(QPainter& painter, const WindowEntry& entry) const;
    void drawHintBox(QPainter& painter) const;

    QList<WindowEntry> windowFrames_;
    RegionSingleClickBehavior singleClickBehavior_;
    QColor accentColor_;
    bool showsHandles_;
    RegionSelectorHintText hintText_;
    std::optional<WindowEntry> hoverWindow_;
    RegionSelectionTracker tracker_;
    QImage background_;
    RegionSelectorLoupe* loupe_ = nullptr;
    QRegion pendingRepaint_;
};
