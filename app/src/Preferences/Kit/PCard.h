#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A titled, framed group of rows: the label in monospaced capitals (with an optional sublabel)
// over a dashed accent rule, then the rows; 14 of space below. Without a label there is no header
// (and no sublabel).
class PCard : public QWidget {
    Q_OBJECT
public:
    explicit PCard(const QString& label = QString(), const QString& sublabel = QString(), QWidget* parent = nullptr);

    // Appends a row (or any content) to the body.
    void addRow(QWidget* row);
    QVBoxLayout* body() const { return body_; }
    QLabel* labelWidget() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF cardRect() const;

    QLabel* label_ = nullptr;
    QVBoxLayout* body_;
};
