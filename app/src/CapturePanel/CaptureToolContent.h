#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelActions.h>

#include <QWidget>

class IconTileButton;

// The capture card's row of four tiles, each starting one still capture: area, window, full
// screen and scrolling. They are never lit and always clickable.
class CaptureToolContent : public QWidget {
    Q_OBJECT
public:
    explicit CaptureToolContent(const CapturePanelActions& actions, QWidget* parent = nullptr);

    IconTileButton* areaTile() const { return tiles_[0]; }
    IconTileButton* windowTile() const { return tiles_[1]; }
    IconTileButton* fullTile() const { return tiles_[2]; }
    IconTileButton* scrollTile() const { return tiles_[3]; }
    QList<IconTileButton*> tiles() const { return { tiles_[0], tiles_[1], tiles_[2], tiles_[3] }; }
    // Looks up the captions and descriptions again (the interface language may have changed).
    void refreshTexts();

private:
    IconTileButton* tiles_[4] = {};
};
