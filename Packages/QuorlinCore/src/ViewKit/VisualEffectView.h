#pragma once

#include <QColor>
#include <QWidget>

// The dark translucent backdrop of a floating panel, in place of a blurred desktop: a fill that
// stays dark whatever the desktop's colour scheme, its depth set by the material. The window it
// sits in must have a translucent background for the desktop to show through.
class VisualEffectView : public QWidget {
    Q_OBJECT
public:
    enum class Material {
        hudWindow,
        popover,
        menu,
        underWindowBackground,
    };

    explicit VisualEffectView(Material material = Material::hudWindow, QWidget* parent = nullptr);

    Material material() const { return material_; }
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return cornerRadius_; }

    // The fill of a material.
    static QColor fillColor(Material material);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Material material_;
    qreal cornerRadius_ = 0;
};
