#include "CapturePanel/LectureToolContent.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelSettings.h"
#include "CapturePanel/IconTileButton.h"
#include <QuorlinCore/Design/SymbolIcon.h>
#include "CapturePanel/TileIcons.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Localization/L.h>

#include <QHBoxLayout>
#include <QPainter>

namespace {

struct LectureTile {
    const char* objectName;
    QString titleKO;
    QString titleEN;
    GlobalModeShortcut shortcut;
    QColor tint;
    QString descriptionKO;
    QString descriptionEN;
    IconTileButton::IconBuilder icon;
};

void presentationIcon(QPainter& painter, const QSizeF& canvas, const QColor& color)
{
    SymbolIcon::paint(painter, QStringLiteral("play.rectangle.fill"), QRectF(QPointF(0, 0), canvas), color);
}

// Left to right. The presentation tile's description depends on the mode.
const QList<LectureTile>& lectureTileTable()
{
    static const QList<LectureTile> tiles {
        { "SpotlightTile", QStringLiteral("스포트라이트"), QStringLiteral("Spotlight"), GlobalModeShortcut::spotlight,
            QuorlinPalette::subToolSpotlight(), QStringLiteral("화면을 어둡게 하고 커서 주위만 빛으로 강조합니다."),
            QStringLiteral("Dims the screen and spotlights only the area around the cursor."), &SunIcon::draw },
        { "ZoomTile", QStringLiteral("돋보기"), QStringLiteral("Zoom"), GlobalModeShortcut::zoom,
            QuorlinPalette::subToolZoom(), QStringLiteral("커서 주위를 실시간으로 확대해 보여줍니다."),
            QStringLiteral("Live magnifier that zooms the area around your cursor."), &MagnifierIcon::draw },
        { "DrawTile", QStringLiteral("강의제작"), QStringLiteral("Create"), GlobalModeShortcut::draw,
            QuorlinPalette::subToolDraw(), QStringLiteral("화면 위에 그리고 강조하며 녹화하는 강의 제작 모드입니다."),
            QStringLiteral("Create screen lessons with annotations, highlights, and recording."), &PenIcon::draw },
        { "PresentationTile", QStringLiteral("발표"), QStringLiteral("Present"),
            GlobalModeShortcut::lecturePresentation, CapturePanelDesign::accentBlue(), QString(), QString(),
            &presentationIcon },
    };
    return tiles;
}

} // namespace

LectureToolContent::LectureToolContent(
    CapturePanelSettings& settings, const CapturePanelActions& actions, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("LectureToolContent"));
    const OverlayMode modes[3] = { OverlayMode::spotlight, OverlayMode::zoom, OverlayMode::draw };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        const LectureTile& tile = lectureTileTable()[i];
        std::function<void()> action;
        if (i < 3) {
            action = [toggleMode = actions.toggleMode, mode = modes[i]] {
                if (toggleMode)
                    toggleMode(mode);
            };
        } else {
            action = [toggle = actions.toggleLecturePresentation] {
                if (toggle)
                    toggle();
            };
        }
        tiles_[i] = new IconTileButton(L::t(tile.titleKO, tile.titleEN), keyLabels(tile.shortcut), tile.tint, false,
            tile.icon, std::move(action), this);
        tiles_[i]->setObjectName(QString::fromLatin1(tile.objectName));
        row->addWidget(tiles_[i], 1, Qt::AlignVCenter);
    }
    connect(&settings_, &CapturePanelSettings::modeChanged, this, &LectureToolContent::refresh);
    refresh();
}

QString LectureToolContent::presentationTileDescription() const
{
    if (settings_.mode() == OverlayMode::presentation)
        return L::t(QStringLiteral("발표 모드를 종료합니다."), QStringLiteral("Exit presentation mode."));
    return L::t(QStringLiteral("발표자 작업 화면을 열고, 안에서 슬라이드 덱을 불러옵니다."),
        QStringLiteral("Open the presenter workspace. Load the slide deck from inside."));
}

void LectureToolContent::refresh()
{
    for (int i = 0; i < 4; ++i) {
        const LectureTile& tile = lectureTileTable()[i];
        tiles_[i]->setTitle(L::t(tile.titleKO, tile.titleEN));
        if (i < 3)
            tiles_[i]->setHintDescription(L::t(tile.descriptionKO, tile.descriptionEN));
    }
    const OverlayMode mode = settings_.mode();
    spotlightTile()->setActive(mode == OverlayMode::spotlight);
    zoomTile()->setActive(mode == OverlayMode::zoom);
    drawTile()->setActive(mode == OverlayMode::draw);
    presentationTile()->setActive(mode == OverlayMode::presentation);
    presentationTile()->setPulsing(mode == OverlayMode::presentation);
    presentationTile()->setHintDescription(presentationTileDescription());
}
