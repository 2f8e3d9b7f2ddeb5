#pragma once

#include <QAbstractButton>

#include <functional>

// A plain (bezel-less) button of the annotation editor whose face is drawn by a function: tool
// buttons, swatches, width and size buttons. `selected` asks the document whether the button's
// value is the current one; the face is redrawn when the owner calls update().
class AnnotationPanelButton : public QAbstractButton {
    Q_OBJECT
public:
    using Face = std::function<void(QPainter&, const QRectF& rect, bool selected)>;

    AnnotationPanelButton(const QSize& size, Face face, std::function<bool()> selected, QWidget* parent = nullptr);

    bool isSelectedNow() const { return selected_ && selected_(); }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize size_;
    Face face_;
    std::function<bool()> selected_;
};
