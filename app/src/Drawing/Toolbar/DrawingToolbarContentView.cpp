#include "Drawing/Toolbar/DrawingToolbarContentView.h"

#include "Drawing/Toolbar/ChromePainting.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/ColorComparison.h>
#include <QuorlinCore/Design/LectureChromeColors.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Drawing/DrawAutoFadeShortcut.h>
#include <QuorlinCore/Drawing/DrawFillStyle.h>
#include <QuorlinCore/Drawing/DrawingStylePresets.h>
#include <QuorlinCore/Drawing/DrawingToolShortcutItem.h>
#include <QuorlinCore/Drawing/ShapeRecognition.h>
#include <QuorlinCore/DrawingChrome/DrawingToolbarChromeState.h>
#include <QuorlinCore/Fonts/DrawFontOption.h>
#include <QuorlinCore/Fonts/DrawFontPanelController.h>
#include <QuorlinCore/Hotkeys/ScreenControlShortcut.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Overlay/DrawingCanvasActionShortcut.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Chrome/PresentationPointerEffectItem.h>
#include <QuorlinLectureKit/Chrome/PresentationToolItem.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace CP = ChromePainting;

namespace {

constexpr qreal dockHeight = 52;
constexpr qreal trayHeight = 38;
constexpr qreal stackSpacing = 8;
constexpr qreal outerHorizontal = 16;
constexpr qreal outerVertical = 12;
const QColor violet = QColor::fromRgbF(0.416f, 0.333f, 0.878f);

QString letter(DrawingTool tool)
{
    const auto item = primaryShortcutItem(tool);
    return item ? item->keyLabel : QString();
}

qreal tooltipLineHeight()
{
    return QFontMetricsF(CP::systemFont(11, QFont::Medium)).height() + 8;
}

// The width of a dock element: tool buttons 40, action buttons 42, dividers 1.
struct DockEntry {
    enum Kind { tool, action, divider } kind;
    ChromeItem item;
};

} // namespace

DrawingToolbarContentView::DrawingToolbarContentView(
    AppSettings& settings, DrawingToolbarChromeState& chromeState, QWidget* parent)
    : ChromeItemSurface(parent)
    , settings_(settings)
    , chromeState_(chromeState)
{
    connect(&settings_, &AppSettings::objectWillChange, this, &DrawingToolbarContentView::scheduleRebuild);
    connect(&chromeState_, &DrawingToolbarChromeState::presentationChanged, this, [this] {
        setCompactToolPickerOpen(false);
        setCompactColorPickerOpen(false);
        rebuild();
    });
    rebuild();
}

DrawingToolbarContentView::~DrawingToolbarContentView()
{
    delete toolPicker_.data();
    delete colorPicker_.data();
}

void DrawingToolbarContentView::scheduleRebuild()
{
    // objectWillChange comes before the value changes: lay out on the next turn, once.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

bool DrawingToolbarContentView::showsTray(DrawingTool tool, bool passThrough)
{
    if (passThrough)
        return false;
    switch (tool) {
    case DrawingTool::select:
    case DrawingTool::eraser:
    case DrawingTool::spotlightBox:
        return false;
    default:
        return true;
    }
}

QString DrawingToolbarContentView::currentToolIcon(DrawingTool tool, bool passThrough)
{
    if (passThrough)
        return QStringLiteral("macwindow.and.cursorarrow");
    if (tool == PresentationToolItem::mouse().tool)
        return PresentationToolItem::mouse().icon;
    for (const PresentationToolItem& item : PresentationToolItem::drawingItems()) {
        if (item.tool == tool)
            return item.icon;
    }
    if (tool == DrawingTool::eraser)
        return QStringLiteral("eraser");
    return QStringLiteral("paintbrush.pointed.fill");
}

bool DrawingToolbarContentView::isPointerEffectToolSelected(
    PresentationPointerEffect effect, OverlayMode mode, PresentationPointerEffect presentationEffect)
{
    if (effect == PresentationPointerEffect::none)
        return false;
    const OverlayMode own = effect == PresentationPointerEffect::spotlight ? OverlayMode::spotlight : OverlayMode::zoom;
    if (mode == own)
        return true;
    return mode == OverlayMode::presentation && presentationEffect == effect;
}

void DrawingToolbarContentView::togglePointerEffectTool(PresentationPointerEffect effect)
{
    const OverlayMode mode = settings_.mode();
    if (mode == OverlayMode::presentation) {
        settings_.setPresentationPointerEffect(
            settings_.presentationPointerEffect() == effect ? PresentationPointerEffect::none : effect);
        return;
    }
    if (effect == PresentationPointerEffect::none)
        return;
    const OverlayMode own = effect == PresentationPointerEffect::spotlight ? OverlayMode::spotlight : OverlayMode::zoom;
    settings_.setMode(mode == own ? OverlayMode::draw : own);
}

void DrawingToolbarContentView::chooseTool(DrawingTool tool)
{
    settings_.setDrawTool(tool);
    settings_.setMousePassThroughEnabled(false);
}

void DrawingToolbarContentView::build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline)
{
    dockRect_ = trayRect_ = tooltipRect_ = capsuleRect_ = QRectF();
    if (chromeState_.presentation() == DrawingToolbarChromePresentation::compact)
        buildCompact(items, size, outline);
    else
        buildExpanded(items, size, outline);
}

void DrawingToolbarContentView::buildExpanded(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    const LectureChromeColors colors = LectureChromeColors::resolve(settings_.lectureChromeTheme());
    const bool passThrough = settings_.mousePassThroughEnabled();
    const DrawingTool tool = settings_.drawTool();

    // Dock buttons.
    QList<DockEntry> dock;
    auto toolButton = [&](const QString& id, const QString& icon, const QString& key, bool selected,
                          const QString& tooltip, std::function<void()> action) {
        ChromeItem item;
        item.id = id;
        item.bubbleTooltip = tooltip;
        item.action = std::move(action);
        const QColor ink = chrome.ink();
        item.paint = [icon, key, selected, ink](QPainter& painter, const QRectF& rect, bool) {
            if (selected)
                CP::roundedRect(painter, rect, 11, violet);
            const QColor content = selected ? QColor(Qt::white) : ink;
            CP::symbolOverKey(painter, rect, icon, 14, key, 9.5, content, content, 3, QFont::DemiBold);
        };
        dock.append({ DockEntry::tool, item });
    };
    auto actionButton = [&](const QString& id, const QString& icon, const QString& key, const QString& tooltip,
                            bool danger, std::function<void()> action) {
        ChromeItem item;
        item.id = id;
        item.bubbleTooltip = tooltip;
        item.action = std::move(action);
        const QColor content = danger ? QuorlinPalette::hotRed() : chrome.ink();
        item.paint = [icon, key, content](QPainter& painter, const QRectF& rect, bool) {
            CP::symbolOverKey(painter, rect, icon, 14, key, 9.5, content, content, 3, QFont::DemiBold);
        };
        dock.append({ DockEntry::action, item });
    };
    auto divider = [&] { dock.append({ DockEntry::divider, ChromeItem {} }); };

    const PresentationToolItem& mouse = PresentationToolItem::mouse();
    toolButton(QStringLiteral("tool.select"), mouse.icon, letter(mouse.tool), tool == mouse.tool && !passThrough,
        mouse.displayName(), [this, t = mouse.tool] { chooseTool(t); });
    divider();
    for (const PresentationToolItem& item : PresentationToolItem::drawingItems()) {
        const QString key = letter(item.tool);
        const QString tooltip = item.displayName() + QStringLiteral(" · Alt+") + key;
        toolButton(QStringLiteral("tool.") + rawValue(item.tool), item.icon, key, tool == item.tool && !passThrough,
            tooltip, [this, t = item.tool] { chooseTool(t); });
    }
    divider();
    for (const PresentationPointerEffectItem& effect : PresentationPointerEffectItem::items()) {
        toolButton(QStringLiteral("effect.") + rawValue(effect.effect), effect.icon, effect.key(),
            isPointerEffectToolSelected(effect.effect, settings_.mode(), settings_.presentationPointerEffect()),
            effect.modeToggleTooltip(), [this, e = effect.effect] { togglePointerEffectTool(e); });
    }
    divider();
    const QString eraserName = displayNameWithPrimaryShortcut(DrawingTool::eraser);
    toolButton(QStringLiteral("tool.eraser"), QStringLiteral("eraser"), letter(DrawingTool::eraser),
        tool == DrawingTool::eraser && !passThrough, L::t(eraserName + QStringLiteral(" · 도형 하나씩"), eraserName),
        [this] { chooseTool(DrawingTool::eraser); });
    const QString clearKey = DrawingCanvasActionShortcut::clearAllKeyLabel();
    actionButton(QStringLiteral("clearAll"), QStringLiteral("trash"), clearKey,
        L::t(QStringLiteral("모두 지우기 (") + clearKey + QStringLiteral(")"),
            QStringLiteral("Clear all (") + clearKey + QStringLiteral(")")),
        true, [] { DrawingCanvasNotifications::shared().postClearAll(); });
    const QString undoKey = DrawingCanvasActionShortcut::undoKeyLabel();
    actionButton(QStringLiteral("undo"), QStringLiteral("arrow.uturn.backward"), undoKey,
        L::t(QStringLiteral("실행 취소 (") + undoKey + QStringLiteral(")"),
            QStringLiteral("Undo (") + undoKey + QStringLiteral(")")),
        false, [] { DrawingCanvasNotifications::shared().postUndo(); });
    const QString redoKey = DrawingCanvasActionShortcut::redoKeyLabel();
    actionButton(QStringLiteral("redo"), QStringLiteral("arrow.uturn.forward"), redoKey,
        L::t(QStringLiteral("다시 실행 (") + redoKey + QStringLiteral(")"),
            QStringLiteral("Redo (") + redoKey + QStringLiteral(")")),
        false, [] { DrawingCanvasNotifications::shared().postRedo(); });
    const QString minimiseKey = DrawingToolbarChromeToggle::toggleShortcutKeyLabel;
    toolButton(QStringLiteral("minimize"), QStringLiteral("arrow.down.right.and.arrow.up.left"), minimiseKey, false,
        L::t(QStringLiteral("강의제작 도구 최소화 (") + minimiseKey + QStringLiteral(")"),
            QStringLiteral("Minimize lesson tools (") + minimiseKey + QStringLiteral(")")),
        [this] { chromeState_.setPresentation(DrawingToolbarChromePresentation::compact); });

    qreal dockWidth = 10;
    for (qsizetype i = 0; i < dock.size(); ++i) {
        dockWidth += dock[i].kind == DockEntry::tool ? 40 : dock[i].kind == DockEntry::action ? 42 : 1;
        if (i > 0)
            dockWidth += 2;
    }

    // Tray controls, laid out after the dock so that the whole content's width is known.
    QList<ChromeItem> tray;
    QList<qreal> trayGaps;
    const bool trayShown = showsTray(tool, passThrough);
    auto lineControl = [&](ChromeItem item, qreal width, qreal gapBefore) {
        item.rect = QRectF(0, 0, width, 28);
        tray.append(item);
        trayGaps.append(gapBefore);
    };
    auto vbar = [&](qreal gapBefore) {
        ChromeItem item;
        item.id = QStringLiteral("tray.divider.%1").arg(tray.size());
        const QColor fill = colors.divider;
        item.paint = [fill](QPainter& painter, const QRectF& rect, bool) {
            painter.fillRect(QRectF(rect.center().x() - 0.5, rect.center().y() - 10, 1, 20), fill);
        };
        lineControl(item, 1, gapBefore);
    };
    auto toolbarButton = [&](const QString& id, const QString& icon, const QString& key, bool selected, bool disabled,
                             const QString& tooltip, std::function<void()> action) {
        ChromeItem item;
        item.id = id;
        item.lineTooltip = tooltip;
        item.enabled = !disabled;
        item.action = std::move(action);
        item.hoverSpring = ChromeSpring { 0.2, 0.7 };
        item.paint = [icon, key, selected, disabled, colors](QPainter& painter, const QRectF& rect, qreal hover) {
            if (!disabled)
                CP::scaleAbout(painter, rect, 1 + 0.04 * hover);
            const QColor fill = disabled ? QColor(Qt::transparent)
                : selected               ? colors.selectedFill
                                         : CP::mix(Qt::transparent, colors.controlHover, hover);
            const QColor stroke = (!disabled && selected) ? colors.selectedStroke : QColor(Qt::transparent);
            CP::roundedRect(painter, rect, 7, fill, stroke);
            QColor iconColor = selected ? colors.primary : disabled ? colors.tertiary : colors.secondary;
            QColor keyColor = selected ? colors.primary : colors.tertiary;
            if (!selected && disabled) {
                iconColor.setAlphaF(iconColor.alphaF() * 0.65f);
                keyColor.setAlphaF(keyColor.alphaF() * 0.5f);
            }
            CP::symbolOverKey(painter, rect, icon, 12, key, 8.5, iconColor, keyColor, 1, QFont::Normal);
        };
        lineControl(item, 30, 8);
    };
    if (trayShown) {
        bool first = true;
        for (const DrawingColorPaletteItem& swatch : QuorlinPalette::drawingColorPalette()) {
            ChromeItem item;
            item.id = QStringLiteral("color.") + swatch.key;
            const bool selected = isVisuallyEqual(swatch.color, settings_.drawColor(), 0.01);
            item.lineTooltip
                = L::t(swatch.koLabel, swatch.enLabel) + QStringLiteral(" (") + swatch.key + QStringLiteral(")");
            item.action = [this, color = swatch.color] { settings_.setDrawColor(color); };
            const QColor fill = swatch.color;
            const QString key = swatch.key;
            item.hoverSpring = ChromeSpring { 0.25, 0.6 };
            item.paint = [fill, key, selected, colors](QPainter& painter, const QRectF& rect, qreal hover) {
                CP::scaleAbout(painter, rect, 1 + 0.1 * hover);
                const QPointF c = rect.center();
                painter.setPen(QPen(colors.stroke, 0.5));
                painter.setBrush(fill);
                painter.drawEllipse(c, 9, 9);
                if (selected) {
                    painter.setPen(QPen(colors.focusRing, 2));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawEllipse(c, 11, 11);
                }
                const QColor rgb = fill.toRgb();
                const double luminance = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
                const QColor textColor
                    = luminance > 0.65 ? QColor::fromRgbF(0, 0, 0, 0.8f) : QColor::fromRgbF(1, 1, 1, 0.95f);
                CP::text(painter, rect, key, CP::systemFont(11, QFont::Medium), textColor);
            };
            lineControl(item, 28, first ? 0 : 4);
            first = false;
        }
        vbar(8);
        if (tool == DrawingTool::text) {
            bool firstSize = true;
            for (const qreal fontSize : DrawingStylePresets::fontSizes) {
                ChromeItem item;
                item.id = QStringLiteral("fontSize.%1").arg(int(fontSize));
                const bool selected = settings_.drawFontSize() == fontSize;
                const int whole = int(fontSize);
                item.lineTooltip = L::t(QStringLiteral("폰트 %1pt").arg(whole), QStringLiteral("Font %1pt").arg(whole));
                item.action = [this, fontSize] { settings_.setDrawFontSize(fontSize); };
                item.hoverSpring = ChromeSpring { 0.2, 0.7 };
                item.paint = [whole, fontSize, selected, colors](QPainter& painter, const QRectF& rect, qreal hover) {
                    CP::scaleAbout(painter, rect, 1 + 0.04 * hover);
                    CP::roundedRect(painter, rect, 10,
                        selected ? colors.selectedFill : CP::mix(Qt::transparent, colors.controlHover, hover),
                        selected ? colors.selectedStroke : QColor(Qt::transparent));
                    const QColor ink = selected ? colors.primary : colors.secondary;
                    const qreal letterSize = fontSize < 20 ? 10 : fontSize < 32 ? 12 : 14;
                    const QRectF body = rect.adjusted(2, 0, -2, 0);
                    CP::text(painter, QRectF(body.left(), body.top() + 1, body.width(), 16), QStringLiteral("A"),
                        CP::systemFont(letterSize, QFont::Bold), ink, Qt::AlignHCenter | Qt::AlignBottom);
                    CP::text(painter, QRectF(body.left(), body.top() + 17, body.width(), 10), QString::number(whole),
                        CP::systemFont(8, QFont::DemiBold), ink, Qt::AlignHCenter | Qt::AlignTop);
                };
                lineControl(item, 34, firstSize ? 8 : 0);
                firstSize = false;
            }
            ChromeItem family;
            family.id = QStringLiteral("fontFamily");
            const QString fontName = settings_.drawFontName();
            const QString familyName
                = DrawFontOption::displayName(fontName.isEmpty() ? std::nullopt : std::optional<QString>(fontName));
            family.lineTooltip
                = L::t(QStringLiteral("글꼴 선택 — ") + familyName, QStringLiteral("Choose font — ") + familyName);
            family.action = [this] { DrawFontPanelController::shared().show(&settings_); };
            family.hoverSpring = ChromeSpring { 0.2, 0.7 };
            family.paint = [fontName, colors](QPainter& painter, const QRectF& rect, qreal hover) {
                CP::scaleAbout(painter, rect, 1 + 0.04 * hover);
                CP::roundedRect(painter, rect, 10, CP::mix(Qt::transparent, colors.controlHover, hover));
                QFont preview = CP::systemFont(13, QFont::DemiBold);
                if (!fontName.isEmpty()) {
                    preview = QFont(fontName);
                    preview.setPixelSize(13);
                }
                CP::text(painter, QRectF(rect.left(), rect.top() + 1, rect.width(), 16), QStringLiteral("Aa"), preview,
                    colors.primary, Qt::AlignHCenter | Qt::AlignBottom);
                CP::text(painter, QRectF(rect.left(), rect.top() + 17, rect.width(), 10),
                    L::t(QStringLiteral("글꼴"), QStringLiteral("Font")), CP::systemFont(8, QFont::DemiBold),
                    colors.secondary, Qt::AlignHCenter | Qt::AlignTop);
            };
            lineControl(family, 42, 0);
        } else {
            bool firstWidth = true;
            for (const qreal width : DrawingStylePresets::lineWidths) {
                ChromeItem item;
                item.id = QStringLiteral("width.%1").arg(int(width));
                const bool selected = settings_.drawLineWidth() == width;
                const int whole = int(width);
                item.lineTooltip
                    = L::t(QStringLiteral("선 두께 %1pt").arg(whole), QStringLiteral("Line width %1pt").arg(whole));
                item.action = [this, width] { settings_.setDrawLineWidth(width); };
                item.hoverSpring = ChromeSpring { 0.2, 0.7 };
                item.paint = [whole, width, selected, colors](QPainter& painter, const QRectF& rect, qreal hover) {
                    CP::scaleAbout(painter, rect, 1 + 0.04 * hover);
                    CP::roundedRect(painter, rect, 10,
                        selected ? colors.selectedFill : CP::mix(Qt::transparent, colors.controlHover, hover),
                        selected ? colors.selectedStroke : QColor(Qt::transparent));
                    const QColor ink = selected ? colors.primary : colors.secondary;
                    const qreal labelHeight = 10;
                    const qreal total = width + 3 + labelHeight;
                    const qreal top = rect.center().y() - total / 2;
                    CP::roundedRect(painter, QRectF(rect.center().x() - 9, top, 18, width), width / 2, ink);
                    CP::text(painter, QRectF(rect.left(), top + width + 3, rect.width(), labelHeight),
                        QString::number(whole), CP::systemFont(8, QFont::DemiBold), ink);
                };
                lineControl(item, 32, firstWidth ? 8 : 0);
                firstWidth = false;
            }
        }
        if (tool == DrawingTool::numberStamp) {
            vbar(8);
            ChromeItem counter;
            counter.id = QStringLiteral("stampCounter");
            const QString next = L::t(QStringLiteral("다음"), QStringLiteral("Next"));
            const QString value = QString::number(settings_.drawNumberStampCounter());
            const QFont small = CP::systemFont(9, QFont::Medium);
            const QFont big = CP::systemFont(14, QFont::Bold);
            const qreal nextWidth = QFontMetricsF(small).horizontalAdvance(next);
            const qreal valueWidth = QFontMetricsF(big).horizontalAdvance(value);
            counter.paint = [=](QPainter& painter, const QRectF& rect, bool) {
                const QRectF inner = rect.adjusted(4, 0, -4, 0);
                CP::text(painter, QRectF(inner.left(), inner.top(), nextWidth, inner.height()), next, small,
                    colors.secondary, Qt::AlignLeft | Qt::AlignVCenter);
                CP::text(painter, QRectF(inner.left() + nextWidth + 2, inner.top(), valueWidth + 1, inner.height()),
                    value, big, colors.primary, Qt::AlignLeft | Qt::AlignVCenter);
            };
            lineControl(counter, nextWidth + valueWidth + 2 + 8 + 1, 8);
            const QString key = DrawingToolShortcuts::numberStampResetShortcutKeyLabel;
            const QString start = QString::number(settings_.drawNumberStampStartValue());
            toolbarButton(QStringLiteral("stampReset"), QStringLiteral("arrow.counterclockwise"), key, false, false,
                L::t(QStringLiteral("번호 리셋 (") + key + QStringLiteral(") · ") + start + QStringLiteral("부터"),
                    QStringLiteral("Reset counter (") + key + QStringLiteral(") · from ") + start),
                [this] { settings_.setDrawNumberStampCounter(settings_.drawNumberStampStartValue()); });
        }
        vbar(8);
        const bool fillSupported = supportsFillMenu(tool);
        const QString fillKey = DrawFillStyleShortcut::toggleShortcutKeyLabel;
        toolbarButton(QStringLiteral("fill"),
            settings_.drawFilled() ? QStringLiteral("square.fill") : QStringLiteral("square"), fillKey,
            fillSupported && settings_.drawFilled(), !fillSupported,
            L::t(QStringLiteral("도형 채움 토글 (") + fillKey + QStringLiteral(")"),
                QStringLiteral("Toggle shape fill (") + fillKey + QStringLiteral(")")),
            [this, fillSupported] {
                if (fillSupported)
                    settings_.setDrawFilled(!settings_.drawFilled());
            });
        const QString fadeKey = DrawAutoFadeShortcut::toggleShortcutKeyLabel;
        const int fadeSeconds = int(settings_.drawAutoFadeDuration());
        toolbarButton(QStringLiteral("autoFade"), QStringLiteral("clock.arrow.circlepath"), fadeKey,
            settings_.drawAutoFadeEnabled(), false,
            settings_.drawAutoFadeEnabled()
                ? L::t(QStringLiteral("자동 페이드 ON · %1초").arg(fadeSeconds),
                    QStringLiteral("Auto-fade ON · %1s").arg(fadeSeconds))
                : L::t(QStringLiteral("자동 페이드 OFF · 영구 주석"), QStringLiteral("Auto-fade OFF · permanent")),
            [this] { settings_.setDrawAutoFadeEnabled(!settings_.drawAutoFadeEnabled()); });
        const QString shapeKey = ShapeRecognition::toggleShortcutKeyLabel;
        const bool shapeOn = settings_.drawShapeRecognitionEnabled();
        toolbarButton(QStringLiteral("shapeRecognition"), QStringLiteral("sparkles"), shapeKey, shapeOn, false,
            shapeOn ? L::t(QStringLiteral("AI 도형 보정 ON (") + shapeKey + QStringLiteral(")"),
                QStringLiteral("Shape recognition ON (") + shapeKey + QStringLiteral(")"))
                    : L::t(QStringLiteral("AI 도형 보정 OFF (") + shapeKey + QStringLiteral(")"),
                        QStringLiteral("Shape recognition OFF (") + shapeKey + QStringLiteral(")")),
            [this] { settings_.setDrawShapeRecognitionEnabled(!settings_.drawShapeRecognitionEnabled()); });
    }
    qreal trayWidth = 16;
    for (qsizetype i = 0; i < tray.size(); ++i)
        trayWidth += tray[i].rect.width() + (i > 0 ? trayGaps[i] : 0);

    const qreal lineHeight = tooltipLineHeight();
    const qreal contentWidth = std::max(dockWidth, trayShown ? trayWidth : 0.0);
    const qreal contentHeight = dockHeight + (trayShown ? stackSpacing + trayHeight : 0) + stackSpacing + lineHeight;
    size = QSizeF(contentWidth + 2 * outerHorizontal, contentHeight + 2 * outerVertical);

    // Place the dock, centred.
    dockRect_ = QRectF(outerHorizontal + (contentWidth - dockWidth) / 2, outerVertical, dockWidth, dockHeight);
    qreal x = dockRect_.left() + 5;
    const qreal buttonTop = dockRect_.center().y() - 20;
    for (qsizetype i = 0; i < dock.size(); ++i) {
        if (i > 0)
            x += 2;
        const qreal width = dock[i].kind == DockEntry::tool ? 40 : dock[i].kind == DockEntry::action ? 42 : 1;
        if (dock[i].kind != DockEntry::divider) {
            ChromeItem item = dock[i].item;
            item.rect = QRectF(x, buttonTop, width, 40);
            items.append(item);
        } else {
            ChromeItem line;
            line.id = QStringLiteral("dock.divider.%1").arg(i);
            line.rect = QRectF(x, dockRect_.center().y() - 11, 1, 22);
            const QColor stroke = chrome.line();
            line.paint = [stroke](QPainter& painter, const QRectF& rect, bool) { painter.fillRect(rect, stroke); };
            items.append(line);
        }
        x += width;
    }
    QPainterPath dockShape;
    dockShape.addRoundedRect(dockRect_, 16, 16);
    outline.addPath(dockShape);

    qreal y = dockRect_.bottom() + stackSpacing;
    if (trayShown) {
        trayRect_ = QRectF(outerHorizontal + (contentWidth - trayWidth) / 2, y, trayWidth, trayHeight);
        qreal tx = trayRect_.left() + 8;
        for (qsizetype i = 0; i < tray.size(); ++i) {
            if (i > 0)
                tx += trayGaps[i];
            ChromeItem item = tray[i];
            item.rect = QRectF(tx, trayRect_.center().y() - 14, item.rect.width(), 28);
            items.append(item);
            tx += item.rect.width();
        }
        QPainterPath trayShape;
        trayShape.addRoundedRect(trayRect_, 16, 16);
        outline.addPath(trayShape);
        y = trayRect_.bottom() + stackSpacing;
    }
    const QFont tooltipFont = CP::systemFont(11, QFont::Medium);
    const qreal textWidth = QFontMetricsF(tooltipFont).horizontalAdvance(hoveredTooltip_);
    tooltipRect_ = QRectF(size.width() / 2 - (textWidth + 24) / 2, y, textWidth + 24, lineHeight);
    if (!hoveredTooltip_.isEmpty() && (tooltipOpacity_ > 0 || displayedTooltipOpacity() > 0.001)) {
        QPainterPath tip;
        tip.addRoundedRect(tooltipRect_, lineHeight / 2, lineHeight / 2);
        outline.addPath(tip);
    }
}

void DrawingToolbarContentView::buildCompact(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline)
{
    const LectureChromeColors colors = LectureChromeColors::resolve(settings_.lectureChromeTheme());
    size = QSizeF(128, 44);
    capsuleRect_ = QRectF(0, 0, 128, 44);
    QPainterPath capsule;
    capsule.addRoundedRect(capsuleRect_, 13, 13);
    outline.addPath(capsule);

    const QString icon = currentToolIcon(settings_.drawTool(), settings_.mousePassThroughEnabled());
    ChromeItem quickTool;
    quickTool.id = QStringLiteral("compact.tool");
    quickTool.rect = QRectF(8, 5, 34, 34);
    quickTool.bubbleTooltip = L::t(QStringLiteral("도구 빠른 변경"), QStringLiteral("Quick tool"));
    quickTool.action = [this] { setCompactToolPickerOpen(!compactToolPickerOpen()); };
    quickTool.paint = [icon, colors](QPainter& painter, const QRectF& rect, bool) {
        CP::symbol(painter, icon, QPointF(rect.center().x() - 5, rect.center().y()), 15, colors.primary);
        QColor chevron = colors.primary;
        chevron.setAlphaF(chevron.alphaF() * 0.62f);
        CP::symbol(
            painter, QStringLiteral("chevron.down"), QPointF(rect.center().x() + 10, rect.center().y()), 8, chevron);
    };
    items.append(quickTool);

    ChromeItem quickColor;
    quickColor.id = QStringLiteral("compact.color");
    quickColor.rect = QRectF(47, 5, 34, 34);
    quickColor.bubbleTooltip = L::t(QStringLiteral("색상 빠른 변경"), QStringLiteral("Quick color"));
    quickColor.action = [this] { setCompactColorPickerOpen(!compactColorPickerOpen()); };
    const QColor current = settings_.drawColor();
    quickColor.paint = [current, colors](QPainter& painter, const QRectF& rect, bool) {
        painter.setPen(QPen(colors.stroke, 1));
        painter.setBrush(current);
        painter.drawEllipse(QPointF(rect.center().x() - 5, rect.center().y()), 9, 9);
        CP::symbol(painter, QStringLiteral("chevron.down"), QPointF(rect.center().x() + 11, rect.center().y()), 8,
            colors.secondary);
    };
    items.append(quickColor);

    ChromeItem expand;
    expand.id = QStringLiteral("compact.expand");
    expand.rect = QRectF(86, 5, 34, 34);
    expand.bubbleTooltip = L::t(QStringLiteral("강의제작 도구 펼치기"), QStringLiteral("Expand lesson tools"));
    expand.action = [this] { chromeState_.setPresentation(DrawingToolbarChromePresentation::expanded); };
    expand.paint = [colors](QPainter& painter, const QRectF& rect, bool) {
        CP::symbol(painter, QStringLiteral("arrow.up.left.and.arrow.down.right"), rect.center(), 14, colors.primary);
    };
    items.append(expand);
}

void DrawingToolbarContentView::paintBackground(QPainter& painter)
{
    const LectureChromeColors colors = LectureChromeColors::resolve(settings_.lectureChromeTheme());
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    if (!capsuleRect_.isEmpty()) {
        CP::roundedRect(
            painter, capsuleRect_, 13, colors.panel, compactIsHovering_ ? colors.selectedStroke : colors.stroke);
        return;
    }
    if (!dockRect_.isEmpty())
        CP::roundedRect(painter, dockRect_, 16, chrome.panel(), chrome.line());
    if (!trayRect_.isEmpty())
        CP::roundedRect(painter, trayRect_, 16, chrome.panel(), chrome.line());
}

void DrawingToolbarContentView::paintForeground(QPainter& painter)
{
    const double opacity = std::clamp(displayedTooltipOpacity(), 0.0, 1.0);
    if (capsuleRect_.isEmpty() && !hoveredTooltip_.isEmpty() && opacity > 0) {
        const LectureChromeColors colors = LectureChromeColors::resolve(settings_.lectureChromeTheme());
        painter.setOpacity(opacity);
        CP::roundedRect(painter, tooltipRect_, tooltipRect_.height() / 2, colors.tooltipFill, colors.tooltipStroke);
        CP::text(painter, tooltipRect_, hoveredTooltip_, CP::systemFont(11, QFont::Medium), colors.primary);
        painter.setOpacity(1);
    }
}

double DrawingToolbarContentView::displayedTooltipOpacity() const
{
    return motionValue(QStringLiteral("tooltip"), tooltipOpacity_);
}

void DrawingToolbarContentView::motionsSettled()
{
    // A faded tooltip line leaves the window's shape.
    rebuild();
}

void DrawingToolbarContentView::enterEvent(QEnterEvent* event)
{
    ChromeItemSurface::enterEvent(event);
    setCompactIsHovering(true);
}

void DrawingToolbarContentView::leaveEvent(QEvent* event)
{
    ChromeItemSurface::leaveEvent(event);
    setCompactIsHovering(false);
}

void DrawingToolbarContentView::setCompactIsHovering(bool hovering)
{
    if (compactIsHovering_ == hovering)
        return;
    compactIsHovering_ = hovering;
    update();
}

void DrawingToolbarContentView::hoverChanged(const ChromeItem& item, bool inside)
{
    if (!item.lineTooltip.isEmpty()) {
        // A disabled control neither grows nor shows its text.
        if (!item.enabled)
            return;
        const double before = tooltipOpacity_;
        if (inside) {
            hoveredTooltip_ = item.lineTooltip;
            tooltipOpacity_ = 1;
        } else if (hoveredTooltip_ == item.lineTooltip) {
            tooltipOpacity_ = 0;
        }
        if (tooltipOpacity_ != before)
            animate(QStringLiteral("tooltip"), tooltipOpacity_, tooltipSpring);
        rebuild();
        return;
    }
    ChromeItemSurface::hoverChanged(item, inside);
}

void DrawingToolbarContentView::setCompactToolPickerOpen(bool open)
{
    if (!open) {
        if (toolPicker_)
            toolPicker_->close();
        return;
    }
    if (toolPicker_)
        return;
    const LectureChromeColors colors = LectureChromeColors::resolve(settings_.lectureChromeTheme());
    auto* list = new ChromeFunctionSurface([this, colors](QList<ChromeItem>& items, QSizeF& size, QPainterPath&) {
        const bool passThrough = settings_.mousePassThroughEnabled();
        const DrawingTool tool = settings_.drawTool();
        qreal y = 8;
        auto row = [&](const QString& id, const QString& icon, const QString& label, const QString& key, bool selected,
                       std::function<void()> action) {
            ChromeItem item;
            item.id = id;
            item.rect = QRectF(8, y, 216, 30);
            item.action = [this, action = std::move(action)] {
                action();
                setCompactToolPickerOpen(false);
            };
            item.paint = [icon, label, key, selected, colors](QPainter& painter, const QRectF& rect, bool) {
                if (selected)
                    CP::roundedRect(painter, rect, 8, colors.selectedFill);
                const QColor content = selected ? colors.primary : colors.secondary;
                CP::symbol(painter, icon, QPointF(rect.left() + 8 + 10, rect.center().y()), 13, content);
                CP::text(painter, QRectF(rect.left() + 36, rect.top(), rect.width() - 80, rect.height()), label,
                    CP::systemFont(12, QFont::DemiBold), content, Qt::AlignLeft | Qt::AlignVCenter);
                CP::text(painter, QRectF(rect.right() - 48, rect.top(), 40, rect.height()), key,
                    CP::systemFont(10, QFont::DemiBold, true), colors.tertiary, Qt::AlignRight | Qt::AlignVCenter);
            };
            items.append(item);
            y += 30 + 4;
        };
        auto divider = [&] {
            ChromeItem line;
            line.id = QStringLiteral("divider.%1").arg(items.size());
            line.rect = QRectF(8, y + 3, 216, 1);
            line.paint
                = [colors](QPainter& painter, const QRectF& rect, bool) { painter.fillRect(rect, colors.divider); };
            items.append(line);
            y += 7 + 4;
        };
        row(QStringLiteral("screenControl"), QStringLiteral("macwindow.and.cursorarrow"),
            L::t(QStringLiteral("화면 조작 · 클릭/스크롤"), QStringLiteral("Screen control · click/scroll")),
            ScreenControlShortcut::toggleKeyLabel(), passThrough,
            [this] { settings_.setMousePassThroughEnabled(!settings_.mousePassThroughEnabled()); });
        const PresentationToolItem& mouse = PresentationToolItem::mouse();
        row(QStringLiteral("tool.select"), mouse.icon, mouse.displayName(), letter(mouse.tool),
            tool == mouse.tool && !passThrough, [this] { chooseTool(DrawingTool::select); });
        divider();
        for (const PresentationToolItem& item : PresentationToolItem::drawingItems()) {
            row(QStringLiteral("tool.") + rawValue(item.tool), item.icon, item.displayName(), letter(item.tool),
                tool == item.tool && !passThrough, [this, t = item.tool] { chooseTool(t); });
        }
        divider();
        row(QStringLiteral("tool.eraser"), QStringLiteral("eraser"),
            displayNameWithPrimaryShortcut(DrawingTool::eraser), letter(DrawingTool::eraser),
            tool == DrawingTool::eraser && !passThrough, [this] { chooseTool(DrawingTool::eraser); });
        size = QSizeF(232, y - 4 + 8);
    });
    toolPicker_
        = openChromePopup(list, QRect(mapToGlobal(QPoint(8, 5)), QSize(34, 34)), false, 12, colors.tray, colors.stroke);
    connect(toolPicker_, &QObject::destroyed, this, [this] { rebuild(); });
}

void DrawingToolbarContentView::setCompactColorPickerOpen(bool open)
{
    if (!open) {
        if (colorPicker_)
            colorPicker_->close();
        return;
    }
    if (colorPicker_)
        return;
    const LectureChromeColors colors = LectureChromeColors::resolve(settings_.lectureChromeTheme());
    auto* list = new ChromeFunctionSurface([this, colors](QList<ChromeItem>& items, QSizeF& size, QPainterPath&) {
        qreal x = 8;
        for (const DrawingColorPaletteItem& swatch : QuorlinPalette::drawingColorPalette()) {
            ChromeItem item;
            item.id = QStringLiteral("color.") + swatch.key;
            item.rect = QRectF(x, 8, 30, 30);
            const bool ringed = isVisuallyEqual(swatch.color, settings_.drawColor(), 0.01);
            item.action = [this, color = swatch.color] {
                settings_.setDrawColor(color);
                setCompactColorPickerOpen(false);
            };
            item.paint = [fill = swatch.color, ringed, colors](QPainter& painter, const QRectF& rect, bool) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawEllipse(rect.center(), 11, 11);
                if (ringed) {
                    painter.setPen(QPen(colors.focusRing, 2));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawEllipse(rect.center(), 12, 12);
                }
            };
            items.append(item);
            x += 30 + 6;
        }
        size = QSizeF(x - 6 + 8, 46);
    });
    colorPicker_ = openChromePopup(
        list, QRect(mapToGlobal(QPoint(47, 5)), QSize(34, 34)), false, 12, colors.tray, colors.stroke);
    connect(colorPicker_, &QObject::destroyed, this, [this] { rebuild(); });
}
