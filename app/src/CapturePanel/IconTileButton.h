#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QStringList>

#include <functional>

// The tool tile of the capture panel: a rounded tile 74 high and as wide as its share of the row,
// with a small icon box, a one-line caption and the key caps of the tool's shortcut. A click calls
// the action once; the hover card shows the caption, a description and the key caps. While the
// tool is on (`active`) the tile is tinted; pressing an inactive tile lights its icon box until
// the button goes up, wherever the pointer is by then.
class IconTileButton : public QAbstractButton {
    Q_OBJECT
public:
    // Draws the icon into a canvas of the given size at the painter's origin, in the colour given.
    using IconBuilder = std::function<void(QPainter& painter, const QSizeF& canvas, const QColor& color)>;

    static constexpr int tileHeight = 74;

    IconTileButton(const QString& title, const QStringList& shortcutKeys, const QColor& tint, bool active,
        IconBuilder iconBuilder, std::function<void()> action, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QStringList& shortcutKeys() const { return shortcutKeys_; }
    const QColor& tint() const { return tint_; }
    bool active() const { return active_; }
    bool pulsing() const { return pulsing_; }
    const QString& hintDescription() const { return hintDescription_; }
    bool hoverState() const { return hover_; }
    bool pressedState() const { return pressed_; }

    void setTitle(const QString& title);
    void setShortcutKeys(const QStringList& keys);
    void setTint(const QColor& tint);
    void setActive(bool active);
    void setPulsing(bool pulsing);
    void setHintDescription(const QString& description);
    void setIconBuilder(IconBuilder builder);
    void setAction(std::function<void()> action);

    // The looks of the current state.
    QColor tileFill() const;
    QColor tileStroke() const;
    QColor iconBoxFill() const;
    QColor iconBoxStroke() const;
    QColor iconColor() const;
    qreal tileScale() const { return pressed_ ? 0.97 : 1.0; }
    qreal iconBoxScale() const { return pressed_ ? 0.96 : 1.0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refreshHoverCard();
    void paintCaption(QPainter& painter, const QRectF& area) const;
    void paintKeyCaps(QPainter& painter, const QRectF& area) const;

    QString title_;
    QStringList shortcutKeys_;
    QColor tint_;
    bool active_ = false;
    bool pulsing_ = false;
    QString hintDescription_;
    IconBuilder iconBuilder_;
    std::function<void()> action_;
    bool hover_ = false;
    bool pressed_ = false;
};
