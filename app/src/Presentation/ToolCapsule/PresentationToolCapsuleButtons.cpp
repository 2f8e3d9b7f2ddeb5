#include "Presentation/ToolCapsule/PresentationToolCapsuleButtons.h"

#include "Drawing/Toolbar/ChromePainting.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Drawing/DrawingToolShortcutItem.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Chrome/PresentationPointerEffectItem.h>

#include <QPainter>
#include <QRegularExpression>

namespace CP = ChromePainting;

namespace PresentationToolCapsuleButtons {

void paintToolFace(QPainter& painter, const QRectF& rect, const QString& icon, const QString& key, bool selected,
    LectureChromeTheme theme)
{
    const PresentationChromePalette chrome { theme };
    if (selected)
        CP::roundedRect(painter, rect, 11, chrome.accent());
    const QColor content = selected ? QColor(Qt::white) : chrome.ink();
    CP::symbolOverKey(painter, rect, icon, 14, key, 9.5, content, content, 3, QFont::DemiBold);
}

void paintIconAndKeyFace(QPainter& painter, const QRectF& rect, const QString& icon, const QString& key, bool danger,
    LectureChromeTheme theme)
{
    const QColor content = danger ? QuorlinPalette::hotRed() : PresentationChromePalette { theme }.ink();
    CP::symbolOverKey(painter, rect, icon, 14, key, 9.5, content, content, 3, QFont::DemiBold);
}

void paintPlainIconFace(QPainter& painter, const QRectF& rect, const QString& icon, LectureChromeTheme theme)
{
    CP::symbol(painter, icon, rect.center(), 12, PresentationChromePalette { theme }.ink());
}

QString toolKeyText(const QString& keyLabel)
{
    static const QRegularExpression capital(QStringLiteral("^[A-Z]$"));
    if (capital.match(keyLabel).hasMatch())
        return keyLabel + QStringLiteral(" · Alt+") + keyLabel;
    return keyLabel;
}

QString toolKeyLabel(DrawingTool tool)
{
    const auto item = primaryShortcutItem(tool);
    return item ? item->keyLabel : QString();
}

QString toolTooltip(DrawingTool tool)
{
    const QString key = toolKeyText(toolKeyLabel(tool));
    if (key.isEmpty())
        return displayName(tool);
    return displayName(tool) + QStringLiteral(" (") + key + QStringLiteral(")");
}

bool isToolSelected(const AppSettings& settings, DrawingTool tool, std::optional<bool> forceSelected)
{
    if (forceSelected)
        return *forceSelected;
    return settings.drawTool() == tool && !settings.mousePassThroughEnabled();
}

void activateTool(AppSettings& settings, std::optional<DrawingTool> tool, const std::function<void()>& onTap)
{
    if (onTap) {
        onTap();
        return;
    }
    settings.setDrawTool(tool.value_or(DrawingTool::select));
    if (settings.mousePassThroughEnabled())
        settings.setMousePassThroughEnabled(false);
}

void togglePointerEffect(AppSettings& settings, const PresentationPointerEffectItem& item)
{
    const bool selected = settings.presentationPointerEffect() == item.effect;
    settings.setPresentationPointerEffect(selected ? PresentationPointerEffect::none : item.effect);
}

ChromeItem compactTool(AppSettings& settings, const QString& icon, const QString& key, std::optional<DrawingTool> tool,
    std::optional<bool> forceSelected, std::function<void()> onTap)
{
    ChromeItem item;
    item.id = QStringLiteral("tool.") + rawValue(tool.value_or(DrawingTool::select));
    item.rect = QRectF(0, 0, toolFaceSize, toolFaceSize);
    const bool selected = isToolSelected(settings, tool.value_or(DrawingTool::select), forceSelected);
    const LectureChromeTheme theme = settings.lectureChromeTheme();
    item.paint = [icon, key, selected, theme](QPainter& painter, const QRectF& rect, bool) {
        paintToolFace(painter, rect, icon, key, selected, theme);
    };
    item.action = [&settings, tool, onTap = std::move(onTap)] { activateTool(settings, tool, onTap); };
    return item;
}

ChromeItem compactPointerEffectTool(AppSettings& settings, const PresentationPointerEffectItem& effect)
{
    ChromeItem item;
    item.id = QStringLiteral("effect.") + rawValue(effect.effect);
    item.rect = QRectF(0, 0, toolFaceSize, toolFaceSize);
    item.bubbleTooltip = effect.displayNameWithShortcut();
    const bool selected = settings.presentationPointerEffect() == effect.effect;
    const LectureChromeTheme theme = settings.lectureChromeTheme();
    item.paint = [icon = effect.icon, key = effect.key(), selected, theme](QPainter& painter, const QRectF& rect,
                     bool) { paintToolFace(painter, rect, icon, key, selected, theme); };
    item.action = [&settings, effect] { togglePointerEffect(settings, effect); };
    return item;
}

ChromeItem smallIconButton(const QString& icon, const QString& key, const QString& tooltip, bool danger,
    LectureChromeTheme theme, std::function<void()> action)
{
    ChromeItem item;
    item.id = icon;
    item.rect = QRectF(0, 0, iconAndKeyWidth, iconAndKeyHeight);
    item.bubbleTooltip = tooltip;
    item.paint = [icon, key, danger, theme](QPainter& painter, const QRectF& rect, bool) {
        paintIconAndKeyFace(painter, rect, icon, key, danger, theme);
    };
    item.action = std::move(action);
    return item;
}

ChromeItem smallPlainIcon(
    const QString& icon, const QString& tooltip, LectureChromeTheme theme, std::function<void()> action)
{
    ChromeItem item;
    item.id = icon;
    item.rect = QRectF(0, 0, plainIconSize, plainIconSize);
    item.bubbleTooltip = tooltip;
    item.paint = [icon, theme](
                     QPainter& painter, const QRectF& rect, bool) { paintPlainIconFace(painter, rect, icon, theme); };
    item.action = std::move(action);
    return item;
}

void postCanvasNotification(CanvasNotification notification)
{
    (DrawingCanvasNotifications::shared().*notification)();
}

} // namespace PresentationToolCapsuleButtons
