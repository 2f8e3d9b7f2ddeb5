#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// A movie's picture drawn by the widget itself, fitted on black with its proportions kept. The
// playback engines hand it the player's frames and the still picture of a paused position.
class VideoPictureView : public QWidget {
    Q_OBJECT
public:
    explicit VideoPictureView(QWidget* parent = nullptr);

    // Replaces the picture; a null image keeps the one shown.
    void setPicture(const QImage& picture);
    // Replaces the picture with one made only when it is painted (a player's frame, whose
    // conversion is skipped when frames come faster than the screen shows them). `make` is kept
    // until the next picture replaces it.
    void setPicture(std::function<QImage()> make);
    // The picture as it is shown now.
    QImage picture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    std::function<QImage()> make_;
    bool made_ = true;
};
