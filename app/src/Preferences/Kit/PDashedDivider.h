#pragma once

#include <QColor>
#include <QWidget>

// A one-point dashed rule (4 drawn, 4 gap) across the width offered.
class PDashedDivider : public QWidget {
    Q_OBJECT
public:
    explicit PDashedDivider(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};
