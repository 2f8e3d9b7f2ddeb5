#pragma once

#include <QImage>
#include <QWidget>

// A movie's picture drawn by the widget itself, fitted on black with its proportions kept. The
// playback engines hand it the player's frames and the still picture of a paused position.
class VideoPictureView : public QWidget {
    Q_OBJECT
public:
    explicit VideoPictureView(QWidget* parent = nullptr);

    // Replaces the picture; a null image keeps the one shown.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};
