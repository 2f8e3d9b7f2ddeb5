#pragma once

#include <QAbstractButton>

#include <functional>
#include <memory>

class QMenu;

// A chip of the voice stage's header: a leading symbol, a text that shrinks to fit, a chevron, on
// a capsule; a click keeps hover cards away for 3 s and opens the chip's menu below it.
class VoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit VoiceChip(QWidget* parent = nullptr);

    // The menu as it opens now.
    virtual std::unique_ptr<QMenu> makeMenu() = 0;
    virtual QString labelText() const = 0;
    // Tests: replaces how the menu is shown (no modal loop).
    void setMenuPresenter(std::function<void(QMenu&)> presenter) { menuPresenter_ = std::move(presenter); }

    QSize sizeHint() const override;

protected:
    virtual QString symbol() const = 0;
    virtual bool isMuted() const { return false; }
    // Widest the chip may grow (0: no limit).
    virtual int maximumChipWidth() const { return 0; }

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void openMenu();

    bool hovering_ = false;
    std::function<void(QMenu&)> menuPresenter_;
};
