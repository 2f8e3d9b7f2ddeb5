#include "CapturePanel/CaptureToolContent.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/IconTileButton.h"
#include "CapturePanel/TileIcons.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Hotkeys/CaptureShortcut.h>
#include <QuorlinCore/Localization/L.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

struct Tile {
    const char* objectName;
    QString titleKO;
    QString titleEN;
    CaptureShortcut shortcut;
    QColor tint;
    QString descriptionKO;
    QString descriptionEN;
    IconTileButton::IconBuilder icon;
    std::function<void()> CapturePanelActions::*action;
};

// Left to right.
const QList<Tile>& tileTable()
{
    static const QList<Tile> tiles {
        { "AreaTile", QStringLiteral("영역"), QStringLiteral("Area"), CaptureShortcut::region,
            QuorlinPalette::captureTileArea(), QStringLiteral("화면의 일부 영역을 선택해 스크린샷으로 저장합니다."),
            QStringLiteral("Select a region of the screen and save as a screenshot."), &CropIcon::draw,
            &CapturePanelActions::captureArea },
        { "WindowTile", QStringLiteral("윈도우"), QStringLiteral("Window"), CaptureShortcut::window,
            CapturePanelDesign::accentViolet(),
            QStringLiteral("캡쳐할 앱 창을 목록에서 선택해 그 창만 스크린샷으로 저장합니다."),
            QStringLiteral("Choose an app window from a list and save only that window as a screenshot."),
            &WindowCaptureIcon::draw, &CapturePanelActions::captureWindow },
        { "FullTile", QStringLiteral("전체"), QStringLiteral("Full"), CaptureShortcut::fullScreen,
            QuorlinPalette::captureTileFull(),
            QStringLiteral("클릭 후 캡쳐할 화면을 선택합니다. 단축키는 마우스가 있는 화면을 바로 캡쳐합니다."),
            QStringLiteral("Click, then choose the display to capture. The hotkey captures the display under the "
                           "mouse immediately."),
            &FullFrameIcon::draw, &CapturePanelActions::captureFull },
        { "ScrollTile", QStringLiteral("스크롤"), QStringLiteral("Scroll"), CaptureShortcut::scroll,
            QuorlinPalette::captureTileScroll(),
            QStringLiteral("스크롤 가능한 영역을 여러 프레임으로 이어붙여 긴 스크린샷을 만듭니다."),
            QStringLiteral("Stitch a scrollable area into one long screenshot."), &ScrollIcon::draw,
            &CapturePanelActions::captureScroll },
    };
    return tiles;
}

} // namespace

CaptureToolContent::CaptureToolContent(const CapturePanelActions& actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CaptureToolContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    column->addLayout(row);
    for (int i = 0; i < 4; ++i) {
        const Tile& tile = tileTable()[i];
        auto action = [run = actions.*tile.action] {
            if (run)
                run();
        };
        tiles_[i] = new IconTileButton(QString(), keyLabels(tile.shortcut), tile.tint, false, tile.icon, action, this);
        tiles_[i]->setObjectName(QString::fromLatin1(tile.objectName));
        row->addWidget(tiles_[i], 1, Qt::AlignVCenter);
    }
    refreshTexts();
}

void CaptureToolContent::refreshTexts()
{
    for (int i = 0; i < 4; ++i) {
        const Tile& tile = tileTable()[i];
        tiles_[i]->setTitle(L::t(tile.titleKO, tile.titleEN));
        tiles_[i]->setHintDescription(L::t(tile.descriptionKO, tile.descriptionEN));
    }
}
