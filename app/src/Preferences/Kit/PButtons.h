#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

// The kit's three buttons, each a plain button that draws only its own look and runs its action
// once per click (or Space / Return while focused):
// PBrassButton, the primary filled button; PGhostButton, outlined and neutral with an optional
// symbol; PDangerGhostButton, outlined for a destructive action.
class PButtonBase : public QAbstractButton {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    struct Look {
        QFont font;
        QColor textColor;
        QMargins padding;
        qreal radius = 7;
        QColor border;
        qreal borderWidth = 1;
        QString symbol;
        bool brassFill = false;
    };
    PButtonBase(const QString& label, Look look, std::function<void()> action, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Look look_;
};

class PBrassButton : public PButtonBase {
    Q_OBJECT
public:
    PBrassButton(const QString& label, std::function<void()> action, QWidget* parent = nullptr);
};

class PGhostButton : public PButtonBase {
    Q_OBJECT
public:
    PGhostButton(
        const QString& label, const QString& systemImage, std::function<void()> action, QWidget* parent = nullptr);
};

class PDangerGhostButton : public PButtonBase {
    Q_OBJECT
public:
    PDangerGhostButton(const QString& label, std::function<void()> action, QWidget* parent = nullptr);
};
