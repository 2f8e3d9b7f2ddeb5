#pragma once

#include <QAbstractButton>
#include <QColor>

// A button of the voice stage's control bar: a symbol and a title on a capsule, filled with its
// tint or dark, drawn at 0.54 opacity and taking no clicks while disabled.
class VoiceStageButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Face {
        QString symbol;
        QString title;
        QColor tint;
        bool filled = false;
        bool disabled = false;
        bool operator==(const Face&) const = default;
    };

    explicit VoiceStageButton(QWidget* parent = nullptr);

    void setFace(const Face& face);
    const Face& face() const { return face_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Face face_;
};
