#pragma once

#include "Presentation/PresentationChromeContent.h"

#include <QPainterPath>
#include <QWidget>

class AppSettings;
class PresentationPropertyTray;
class PresentationToolCapsule;

// The content of the presenter's tool-capsule panel: the capsule and, under it (8 points apart),
// the property tray of the current tool, centred in the panel. The panel is 1200 × 122 while the
// tray shows and 1200 × 64 while it does not; on a panel narrowed to its display the tray wraps
// into rows within the view's width, each further row making the panel 33 higher. When the tray
// comes, goes or changes its rows the view announces its new preferred size, and the hosting
// panel resizes itself keeping its top centre.
class PresentationToolCapsuleView : public QWidget, public PresentationChromeContent {
    Q_OBJECT
public:
    explicit PresentationToolCapsuleView(AppSettings& settings, QWidget* parent = nullptr);

    static constexpr qreal traySpacing = 8;

    // 1200 × 122 with a one-row tray, 1200 × 64 without.
    static QSize windowSize(bool showsTray, int trayRows = 1);
    QSize preferredSize() const;
    QSize sizeHint() const override { return preferredSize(); }
    bool isTrayShown() const { return trayShown_; }

    PresentationToolCapsule* capsule() const { return capsule_; }
    PresentationPropertyTray* tray() const { return tray_; }
    // The painted shapes of the capsule and the tray in view coordinates (for a window's shape
    // mask where no compositing manager runs).
    QPainterPath contentOutline() const override;

signals:
    void preferredSizeChanged(QSize size);
    // The capsule or the tray moved or changed shape.
    void contentOutlineChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void settingsWillChange();
    void updateTray();
    void layOutColumn();
    // Tells the panel about a new preferred size (once per size).
    void reportPreferredSize();

    AppSettings& settings_;
    PresentationToolCapsule* capsule_;
    PresentationPropertyTray* tray_;
    bool trayShown_ = false;
    bool updatePending_ = false;
    QSize reportedSize_;
};
