#pragma once

#include <QWidget>

// A container that asks for no size of its own: whatever its content would like, the layout or
// frame its parent gives it alone decides its size.
class IntrinsicFreeHostingView : public QWidget {
    Q_OBJECT
public:
    explicit IntrinsicFreeHostingView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
