#pragma once

#include <QAbstractButton>
#include <QStringList>

#include <functional>

// A square switch of the record card's control rail: a symbol in the tint while on, muted while
// off, on a rounded plate. A press first keeps hover cards away for 3 seconds, then acts.
class RecordingOptionIconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Face {
        QString symbol;
        QString title;
        QString description;
        QColor tint;
        bool isOn = false;
        QStringList shortcut;
    };

    explicit RecordingOptionIconButton(std::function<void()> action, QWidget* parent = nullptr);

    void setFace(const Face& face);
    const Face& face() const { return face_; }
    bool hovering() const { return hovering_; }
    QColor backgroundColor() const;
    QColor outlineColor() const;
    QColor iconColor() const;

    QSize sizeHint() const override { return { 30, 34 }; }
    QSize minimumSizeHint() const override { return { 20, 20 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> action_;
    Face face_;
    bool hovering_ = false;
};
