#include "Presentation/ToolCapsule/PresentationToolCapsule.h"

#include "Drawing/Toolbar/ChromePainting.h"
#include "Presentation/ToolCapsule/PresentationToolCapsuleButtons.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Overlay/DrawingCanvasActionShortcut.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Chrome/PresentationPointerEffectItem.h>
#include <QuorlinLectureKit/Chrome/PresentationToolItem.h>

#include <QPainter>

namespace Buttons = PresentationToolCapsuleButtons;

PresentationToolCapsule::PresentationToolCapsule(AppSettings& settings, QWidget* parent)
    : PresentationSettingsSurface(settings, parent)
{
    watchSettings();
}

QVariantList PresentationToolCapsule::shownState() const
{
    return { int(settings_.drawTool()), settings_.mousePassThroughEnabled(), int(settings_.presentationPointerEffect()),
        int(settings_.lectureChromeTheme()), int(currentAppLanguage()) };
}

void PresentationToolCapsule::build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline)
{
    const LectureChromeTheme theme = settings_.lectureChromeTheme();
    const QColor line = PresentationChromePalette { theme }.line();
    QList<ChromeItem> row;
    auto divider = [&] {
        ChromeItem item;
        item.id = QStringLiteral("divider.%1").arg(row.size());
        item.rect = QRectF(0, 0, 1, 22);
        item.paint = [line](QPainter& painter, const QRectF& rect, bool) { painter.fillRect(rect, line); };
        row.append(item);
    };

    const PresentationToolItem& mouse = PresentationToolItem::mouse();
    ChromeItem select = Buttons::compactTool(
        settings_, mouse.icon, Buttons::toolKeyLabel(mouse.tool), mouse.tool, std::nullopt, [this] {
            settings_.setDrawTool(DrawingTool::select);
            settings_.setMousePassThroughEnabled(false);
        });
    select.bubbleTooltip = Buttons::toolTooltip(mouse.tool);
    row.append(select);
    divider();
    for (const PresentationToolItem& entry : PresentationToolItem::drawingItems()) {
        ChromeItem item = Buttons::compactTool(settings_, entry.icon, Buttons::toolKeyLabel(entry.tool), entry.tool);
        item.bubbleTooltip = Buttons::toolTooltip(entry.tool);
        row.append(item);
    }
    divider();
    for (const PresentationPointerEffectItem& effect : PresentationPointerEffectItem::items())
        row.append(Buttons::compactPointerEffectTool(settings_, effect));
    divider();
    ChromeItem eraser = Buttons::compactTool(
        settings_, QStringLiteral("eraser"), Buttons::toolKeyLabel(DrawingTool::eraser), DrawingTool::eraser);
    eraser.bubbleTooltip = Buttons::toolTooltip(DrawingTool::eraser);
    row.append(eraser);
    const QString clearKey = DrawingCanvasActionShortcut::clearAllKeyLabel();
    row.append(Buttons::smallIconButton(QStringLiteral("trash"), clearKey,
        L::t(QStringLiteral("전체 지우기"), QStringLiteral("Clear all")) + QStringLiteral(" (") + clearKey
            + QStringLiteral(")"),
        true, theme, [] { Buttons::postCanvasNotification(&DrawingCanvasNotifications::drawingCanvasClearAll); }));
    const QString undoKey = DrawingCanvasActionShortcut::undoKeyLabel();
    row.append(Buttons::smallIconButton(QStringLiteral("arrow.uturn.backward"), undoKey,
        L::t(QStringLiteral("실행 취소"), QStringLiteral("Undo")) + QStringLiteral(" (") + undoKey
            + QStringLiteral(")"),
        false, theme, [] { Buttons::postCanvasNotification(&DrawingCanvasNotifications::drawingCanvasUndo); }));
    const QString redoKey = DrawingCanvasActionShortcut::redoKeyLabel();
    row.append(Buttons::smallIconButton(QStringLiteral("arrow.uturn.forward"), redoKey,
        L::t(QStringLiteral("다시 실행"), QStringLiteral("Redo")) + QStringLiteral(" (") + redoKey
            + QStringLiteral(")"),
        false, theme, [] { Buttons::postCanvasNotification(&DrawingCanvasNotifications::drawingCanvasRedo); }));
    row.first().id = QStringLiteral("tool.select");
    row[row.size() - 3].id = QStringLiteral("clearAll");
    row[row.size() - 2].id = QStringLiteral("undo");
    row.last().id = QStringLiteral("redo");

    selectedIds_.clear();
    for (const ChromeItem& item : std::as_const(row)) {
        if (item.id.startsWith(QStringLiteral("tool."))
            && Buttons::isToolSelected(settings_, *fromRawValue<DrawingTool>(item.id.mid(5))))
            selectedIds_.insert(item.id);
        if (item.id.startsWith(QStringLiteral("effect."))
            && rawValue(settings_.presentationPointerEffect()) == item.id.mid(7))
            selectedIds_.insert(item.id);
    }
    qreal x = padding;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            x += spacing;
        ChromeItem item = row[i];
        item.rect.moveTo(x, (rowHeight - item.rect.height()) / 2);
        x += item.rect.width();
        items.append(item);
    }
    size = QSizeF(x + padding, rowHeight);
    outline.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
}

void PresentationToolCapsule::paintBackground(QPainter& painter)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    ChromePainting::roundedRect(
        painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, chrome.panel(), chrome.line());
}
