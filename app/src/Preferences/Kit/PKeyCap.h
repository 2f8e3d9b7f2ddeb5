#pragma once

#include <QWidget>

// A key cap showing a key caption verbatim, at least 22 wide.
class PKeyCap : public QWidget {
    Q_OBJECT
public:
    explicit PKeyCap(const QString& label, QWidget* parent = nullptr);

    QString label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
};
