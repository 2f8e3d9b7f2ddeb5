#pragma once

#include "Preferences/Previews/PreviewFrame.h"

#include <QColor>

// The cursor and click page's mock screen: a left-click ring at (0.32 w, 0.55 h) and the halo
// around a mock pointer at (0.66 w, 0.55 h). The click style, the right-click colour and the
// effect's duration are not shown (the ring is always drawn in the left-click colour).
class HaloClickPreview : public PreviewFrame {
    Q_OBJECT
public:
    struct Inputs {
        QColor haloColor;
        double haloRadius = 0;
        double haloOpacity = 0;
        QColor leftClickColor;
    };
    static constexpr int contentHeight = 160;

    // `inputs` is read at every refresh (the page passes the current settings).
    explicit HaloClickPreview(std::function<Inputs()> inputs, QWidget* parent = nullptr);
    void refresh() override;
    const Inputs& shown() const { return shown_; }

protected:
    void paintContent(QPainter& painter, const QRectF& screen) override;

private:
    std::function<Inputs()> inputs_;
    Inputs shown_;
};
