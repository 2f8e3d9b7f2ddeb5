#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelActions.h>

#include <QWidget>

class CapturePanelSettings;
class IconTileButton;

// The lecture card's row of four tiles: spotlight, zoom and lecture drawing switch their overlay
// mode through toggleMode, and the presentation tile switches presentation mode. Each tile is lit
// while its mode is the settings' current one.
class LectureToolContent : public QWidget {
    Q_OBJECT
public:
    LectureToolContent(CapturePanelSettings& settings, const CapturePanelActions& actions, QWidget* parent = nullptr);

    IconTileButton* spotlightTile() const { return tiles_[0]; }
    IconTileButton* zoomTile() const { return tiles_[1]; }
    IconTileButton* drawTile() const { return tiles_[2]; }
    IconTileButton* presentationTile() const { return tiles_[3]; }
    QList<IconTileButton*> tiles() const { return { tiles_[0], tiles_[1], tiles_[2], tiles_[3] }; }

    // The presentation tile's hover text for the current mode.
    QString presentationTileDescription() const;
    // Looks at the settings' mode and the interface language again.
    void refresh();

private:
    CapturePanelSettings& settings_;
    IconTileButton* tiles_[4] = {};
};
