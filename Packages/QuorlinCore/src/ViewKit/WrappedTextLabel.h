#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A label of plain text that is always read whole: it asks for the width of its longest line,
// and where its layout gives it less it wraps (at word boundaries, else anywhere, as Korean and
// Khmer need) and asks for the height of the lines it then takes. Nothing is ever elided or cut.
// Measuring and drawing share WrappedText's layout.
class WrappedTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit WrappedTextLabel(QWidget* parent = nullptr);
    WrappedTextLabel(const QString& text, QWidget* parent);

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);

    // The whole text on as few lines as its hard breaks allow, and one line's height at least.
    QSize sizeHint() const override;
    // Room for one character a line: the text then runs down, never off the side.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The height the text takes at `width`, for the owner that sizes the label by hand.
    int textHeight(int width) const;
    // Whether every line of the text lies inside the label as it stands now.
    bool showsWholeText() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_ = Qt::white;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};
