#pragma once

#include <QAbstractButton>

#include <functional>
#include <memory>

class QMenu;

// The capsule drop-down in the lecture card's header that switches the four live pointer effects
// of a presentation: cursor halo, laser pointer, click display and key display. The capsule turns
// green while any of them is on. It reads and writes only the four switches it is given; the
// halo and laser switches it is given turn each other off.
class LectureOverlayToolsMenu : public QAbstractButton {
    Q_OBJECT
public:
    struct Switch {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    LectureOverlayToolsMenu(Switch cursorOn, Switch laserOn, Switch clickOn, Switch keyOn, QWidget* parent = nullptr);
    ~LectureOverlayToolsMenu() override;

    // How many of the four effects are on (0 to 4).
    int activeCount() const;
    bool hovering() const { return hovering_; }
    // The capsule's text and symbol colour, and its outline.
    QColor foregroundColor() const;
    QColor outlineColor() const;

    // The menu as it opens (rebuilt for each opening): four checkable items, a separator between
    // the pointer pair and the display pair.
    std::unique_ptr<QMenu> makeMenu();
    // Replaces how the menu is shown (tests: no modal loop). Receives the built menu.
    void setMenuPresenter(std::function<void(QMenu&)> presenter) { menuPresenter_ = std::move(presenter); }

    // Repaints after one of the switches changed elsewhere, and looks up its texts again.
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void openMenu();
    QString labelText() const;

    Switch cursorOn_;
    Switch laserOn_;
    Switch clickOn_;
    Switch keyOn_;
    bool hovering_ = false;
    std::function<void(QMenu&)> menuPresenter_;
};
