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
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The font the text is drawn with in the given width (the scaled one when it had to shrink).
    static QFont fittedFont(const QFont& font, const QString& text, qreal width, qreal minimumScale);
    // Draws the text on one line into the rectangle, shrinking and then cutting it.
    static void draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
        qreal minimumScale, Qt::Alignment alignment);
    // The text as drawn in `width`: one line while it fits at the minimum scale (or has no space
    // to break at), else two lines broken at the space nearest its middle, each fitted on its own.
    static QStringList lines(const QFont& font, const QString& text, qreal width, qreal minimumScale);
    // The one font every line is drawn with: the smallest any of them needed.
    static QFont linesFont(const QFont& font, const QStringList& lines, qreal width, qreal minimumScale);
    // Draws lines() stacked and centred in the rectangle, in linesFont().
    static void drawLines(QPainter& painter, const QRectF& rect, const QStringList& lines, const QFont& font,
        const QColor& color, qreal minimumScale, Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
    qreal minimumScale_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};
