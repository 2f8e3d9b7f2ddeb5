#pragma once

#include <QAbstractButton>

#include <functional>

// The round trash button over a recent card's picture while the pointer is on the card: black
// with a light glyph, red with a white glyph while the pointer is on the button itself. A click
// keeps the hover cards away for a second, then deletes.
class HoverFade;

class RecentDeleteButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 24;
    static constexpr double hoverCardSuppression = 1.0;

    explicit RecentDeleteButton(std::function<void()> remove, QWidget* parent = nullptr);

    bool isDeleteHovering() const { return deleteHovering_; }
    // The change to and from the red look (0 to 1).
    HoverFade* deleteHoverFade() const { return deleteFade_; }
    // The circle's fill as drawn now.
    QColor fillColour() const;
    // How far the button has faded in (0 to 1).
    qreal fadeOpacity() const { return fade_; }
    void setFadeOpacity(qreal opacity);

signals:
    void deleteHoveringChanged(bool hovering);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setDeleteHovering(bool hovering);

    std::function<void()> remove_;
    bool deleteHovering_ = false;
    HoverFade* deleteFade_;
    qreal fade_ = 0;
};
