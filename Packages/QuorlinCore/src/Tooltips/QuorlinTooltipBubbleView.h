#pragma once

#include <QuorlinCore/ViewKit/WrappedText.h>

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

// The bubble tooltip's face: up to three lines of centred white text on a dark rounded bubble with
// a faint outline. The bubble is sized for the whole text; only its first three lines are drawn.
class QuorlinTooltipBubbleView : public QWidget {
    Q_OBJECT
public:
    explicit QuorlinTooltipBubbleView(QWidget* parent = nullptr);

    static constexpr qreal horizontalInset = 10;
    static constexpr qreal verticalInset = 4;
    static constexpr int maxLines = 3;
    static QFont font();

    void setText(const QString& text);
    const QString& text() const { return text_; }

    // The size the bubble wants for the text within `maxWidth` (180 when it is not finite).
    static QSizeF preferredSize(const QString& text, qreal maxWidth);
    // Where the text goes: the bounds inset by 10 left and right and 4 top and bottom (empty for
    // unusable bounds).
    void updateTextFieldFrame();
    QRectF textFieldFrame() const { return textFieldFrame_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static WrappedText::Style textStyle();

    QString text_;
    QRectF textFieldFrame_;
};
