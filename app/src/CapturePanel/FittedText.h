#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// One line of text that first shrinks (down to a minimum scale of its font) and is then cut with
// an ellipsis when it does not fit its width.
class FittedText : public QWidget {
    Q_OBJECT
public:
    FittedText(
        const QString& text, const QFont& font, const QColor& color, qreal minimumScale, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    const QFont& textFont() const { return font_; }
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The font the text is drawn with in the given width (the scaled one when it had to shrink).
    static QFont fittedFont(const QFont& font, const QString& text, qreal width, qreal minimumScale);
    // Draws the text on one line into the rectangle, shrinking and then cutting it.
    static void draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
        qreal minimumScale, Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
    qreal minimumScale_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};
