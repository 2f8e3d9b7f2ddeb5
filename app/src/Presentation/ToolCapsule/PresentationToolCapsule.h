#pragma once

#include "Presentation/ToolCapsule/PresentationSettingsSurface.h"

#include <QSet>
#include <QVariantList>

class AppSettings;

// The presenter's tool capsule: select, the eleven drawing tools, spotlight and zoom, the eraser,
// and clear all, undo and redo, in one 52-point row on a rounded panel. It keeps no state: every
// button reads and writes the settings object, and clear, undo and redo reach every drawing
// canvas through the canvas notifications. It lays itself out again only when something it shows
// has changed.
class PresentationToolCapsule : public PresentationSettingsSurface {
    Q_OBJECT
public:
    explicit PresentationToolCapsule(AppSettings& settings, QWidget* parent = nullptr);

    // Whether the button shows its selected look.
    bool isSelected(const QString& id) const { return selectedIds_.contains(id); }

    static constexpr qreal rowHeight = 52;
    static constexpr qreal padding = 5;
    static constexpr qreal spacing = 2;
    static constexpr qreal cornerRadius = 16;

protected:
    QVariantList shownState() const override;
    void build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline) override;
    void paintBackground(QPainter& painter) override;

private:
    QSet<QString> selectedIds_;
};
