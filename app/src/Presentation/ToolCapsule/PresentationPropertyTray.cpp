#include "Presentation/ToolCapsule/PresentationPropertyTray.h"

#include "Drawing/Toolbar/ChromePainting.h"
#include "Presentation/ToolCapsule/PresentationToolCapsuleButtons.h"
#include "Presentation/ToolCapsule/PresentationTrayMenus.h"
#include "Settings/AppSettings.h"
#include "Settings/SettingsToggle.h"

#include <QuorlinCore/Design/ColorComparison.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Drawing/DrawingStylePresets.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeLayout.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeTraySettingsProviding.h>
#include <QuorlinLectureKit/Chrome/PresentationTrayFlow.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>
#include <optional>

namespace CP = ChromePainting;

namespace {

constexpr qreal trayChipHeight = 28;
constexpr qreal chipRadius = 7;

QColor trayWithAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// The tray chip: resting, selected or danger.
void paintChip(
    QPainter& painter, const QRectF& rect, const PresentationChromePalette& chrome, bool selected, bool danger)
{
    const QColor fill = selected ? trayWithAlpha(chrome.accent(), 0.13)
        : danger                 ? trayWithAlpha(QuorlinPalette::hotRed(), 0.08)
                                 : chrome.panel2();
    CP::roundedRect(painter, rect, chipRadius, fill, selected ? trayWithAlpha(chrome.accent(), 0.45) : QColor());
}

QString trayWholeNumber(qreal value)
{
    return std::isfinite(value) ? QString::number(std::trunc(value), 'f', 0) : QStringLiteral("—");
}

} // namespace

PresentationPropertyTray::PresentationPropertyTray(AppSettings& settings, QWidget* parent)
    : PresentationSettingsSurface(settings, parent)
{
    watchSettings();
}

PresentationPropertyTray::~PresentationPropertyTray()
{
    delete menu_.data();
}

bool PresentationPropertyTray::showsTray(const PresentationChromeTraySettingsProviding& settings)
{
    return PresentationChromeLayout::toolCapsuleShouldShowTray(settings);
}

QColor PresentationPropertyTray::swatchTextColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const QColor device = rgb.isValid() ? rgb : color;
    const double luma = 0.299 * device.redF() + 0.587 * device.greenF() + 0.114 * device.blueF();
    return luma > 0.65 ? QColor::fromRgbF(0, 0, 0, 0.82f) : QColor::fromRgbF(1, 1, 1, 0.96f);
}

QVariantList PresentationPropertyTray::shownState() const
{
    return { int(settings_.drawTool()), int(settings_.lectureChromeTheme()), settings_.drawColor(),
        settings_.drawLineWidth(), settings_.drawFontSize(), settings_.drawFontName(),
        settings_.drawNumberStampCounter(), settings_.drawNumberStampStartValue(),
        settings_.drawShapeRecognitionEnabled(), settings_.drawFilled(), int(settings_.drawFillStyle()),
        settings_.drawBackgroundColor(), int(settings_.presentationLineStyle()), settings_.drawCornerRound(),
        settings_.drawOpacity(), settings_.drawAutoFadeEnabled(), settings_.drawAutoFadeDuration(),
        int(currentAppLanguage()) };
}

void PresentationPropertyTray::build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    const DrawingTool tool = settings_.drawTool();
    selectedIds_.clear();
    shownTexts_.clear();
    // The row's pieces left to right: a piece is one control or a run of them (the swatches, the
    // width buttons, the stamp counter with its reset button) that stays together when the row
    // wraps; `gaps` are the spaces inside a run.
    struct Piece {
        QList<ChromeItem> items;
        QList<qreal> gaps;
        bool divider = false;
    };
    QList<Piece> pieces;
    constexpr std::optional<qreal> newPiece;
    auto add = [&](ChromeItem item, std::optional<qreal> gapInRun, bool selected = false) {
        if (selected)
            selectedIds_.insert(item.id);
        if (!gapInRun || pieces.isEmpty())
            pieces.append(Piece());
        Piece& piece = pieces.last();
        piece.gaps.append(piece.items.isEmpty() ? 0 : gapInRun.value_or(0));
        piece.items.append(std::move(item));
    };

    auto iconButton = [&](const QString& id, const QString& symbol, bool selected, bool danger, const QString& tooltip,
                          std::function<void()> action) {
        ChromeItem item;
        item.id = id;
        item.rect = QRectF(0, 0, 28, trayChipHeight);
        item.bubbleTooltip = tooltip;
        item.action = std::move(action);
        item.paint = [symbol, selected, danger, chrome](QPainter& painter, const QRectF& rect, bool) {
            paintChip(painter, rect, chrome, selected, danger);
            const QColor color = danger ? QuorlinPalette::hotRed() : selected ? chrome.accent() : chrome.muted();
            CP::symbol(painter, symbol, rect.center(), 13, color);
        };
        return item;
    };

    const bool drawsInColour = tool != DrawingTool::spotlightBox;
    if (drawsInColour) {
        // Colour swatches.
        const QColor current = settings_.drawColor();
        const bool dark = chrome.isDark();
        bool first = true;
        for (const DrawingColorPaletteItem& swatch : QuorlinPalette::drawingColorPalette()) {
            ChromeItem item;
            item.id = QStringLiteral("swatch.") + swatch.key;
            item.rect = QRectF(0, 0, 24, 24);
            item.bubbleTooltip = swatch.key;
            const bool selected = isVisuallyEqual(current, swatch.color, 0.01);
            item.action = [this, color = swatch.color] { settings_.setDrawColor(color); };
            item.paint = [color = swatch.color, key = swatch.key, selected, dark, chrome](
                             QPainter& painter, const QRectF& rect, bool) {
                const QPointF c = rect.center();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(chrome.panel2());
                painter.drawEllipse(c, 11, 11);
                painter.setBrush(color);
                painter.drawEllipse(c, 9, 9);
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(chrome.line(), 0.6));
                painter.drawEllipse(c, 9, 9);
                if (selected) {
                    painter.setPen(QPen(dark ? QColor::fromRgbF(1, 1, 1, 0.92f) : chrome.accent(), 2.1));
                    painter.drawEllipse(c, 11.5, 11.5);
                }
                CP::text(painter, rect, key, CP::systemFont(10.5, QFont::Bold), swatchTextColor(color));
            };
            add(item, first ? newPiece : std::optional<qreal>(2), selected);
            first = false;
        }
        // Divider.
        ChromeItem divider;
        divider.id = QStringLiteral("divider");
        divider.rect = QRectF(0, 0, 1, 20);
        divider.paint
            = [line = chrome.line()](QPainter& painter, const QRectF& rect, bool) { painter.fillRect(rect, line); };
        add(divider, newPiece);
        pieces.last().divider = true;

        if (tool == DrawingTool::text) {
            bool firstSize = true;
            for (const qreal fontSize : DrawingStylePresets::fontSizes) {
                ChromeItem item;
                item.id = QStringLiteral("fontSize.%1").arg(int(fontSize));
                item.rect = QRectF(0, 0, 32, trayChipHeight);
                const bool selected = settings_.drawFontSize() == fontSize;
                item.bubbleTooltip = L::t(QStringLiteral("폰트 ") + trayWholeNumber(fontSize) + QStringLiteral("pt"),
                    QStringLiteral("Font ") + trayWholeNumber(fontSize) + QStringLiteral("pt"));
                item.action = [this, fontSize] { settings_.setDrawFontSize(fontSize); };
                item.paint = [fontSize, selected, chrome](QPainter& painter, const QRectF& rect, bool) {
                    paintChip(painter, rect, chrome, selected, false);
                    CP::text(painter, rect, trayWholeNumber(fontSize), CP::systemFont(10, QFont::Bold),
                        selected ? chrome.accent() : chrome.muted());
                };
                add(item, firstSize ? newPiece : std::optional<qreal>(4), selected);
                firstSize = false;
            }
        } else {
            bool firstWidth = true;
            for (const qreal width : DrawingStylePresets::lineWidths) {
                ChromeItem item;
                item.id = QStringLiteral("width.%1").arg(int(width));
                item.rect = QRectF(0, 0, 30, trayChipHeight);
                const bool selected = settings_.drawLineWidth() == width;
                item.bubbleTooltip = L::t(QStringLiteral("선 두께 ") + trayWholeNumber(width) + QStringLiteral("pt"),
                    QStringLiteral("Line width ") + trayWholeNumber(width) + QStringLiteral("pt"));
                item.action = [this, width] { settings_.setDrawLineWidth(width); };
                item.paint = [width, selected, chrome](QPainter& painter, const QRectF& rect, bool) {
                    paintChip(painter, rect, chrome, selected, false);
                    QPainterPath capsule;
                    const QRectF bar(rect.center().x() - 7.5, rect.center().y() - width / 2, 15, width);
                    capsule.addRoundedRect(bar, width / 2, width / 2);
                    painter.fillPath(capsule, selected ? chrome.accent() : chrome.muted());
                };
                add(item, firstWidth ? newPiece : std::optional<qreal>(4), selected);
                firstWidth = false;
            }
        }
        if (tool == DrawingTool::brush) {
            const bool on = settings_.drawShapeRecognitionEnabled();
            add(iconButton(QStringLiteral("recognition"), QStringLiteral("wand.and.stars"), on, false,
                    on ? L::t(QStringLiteral("도형 보정 ON"), QStringLiteral("Shape recognition ON"))
                       : L::t(QStringLiteral("도형 보정 OFF"), QStringLiteral("Shape recognition OFF")),
                    [this] {
                        toggleSetting(settings_, &AppSettings::drawShapeRecognitionEnabled,
                            &AppSettings::setDrawShapeRecognitionEnabled);
                    }),
                newPiece, on);
        }
        if (supportsFillMenu(tool)) {
            const bool filled = settings_.drawFilled();
            add(iconButton(QStringLiteral("fill"), filled ? QStringLiteral("square.fill") : QStringLiteral("square"),
                    filled, false,
                    filled ? L::t(QStringLiteral("도형 채움 끄기"), QStringLiteral("Turn shape fill off"))
                           : L::t(QStringLiteral("도형 채움 켜기"), QStringLiteral("Turn shape fill on")),
                    [this] { toggleSetting(settings_, &AppSettings::drawFilled, &AppSettings::setDrawFilled); }),
                newPiece, filled);
        }
        if (tool == DrawingTool::numberStamp) {
            const QString next = L::t(QStringLiteral("다음"), QStringLiteral("Next"));
            const QString counter = QString::number(settings_.drawNumberStampCounter());
            const QFont wordFont = CP::systemFont(9, QFont::Medium);
            const QFont valueFont = CP::systemFont(14, QFont::Bold, true);
            const qreal wordWidth = QFontMetricsF(wordFont).horizontalAdvance(next);
            const qreal valueWidth = QFontMetricsF(valueFont).horizontalAdvance(counter);
            ChromeItem chip;
            chip.id = QStringLiteral("stampCounter");
            chip.rect = QRectF(0, 0, std::ceil(7 + wordWidth + 3 + valueWidth + 7), trayChipHeight);
            chip.paint = [=](QPainter& painter, const QRectF& rect, bool) {
                CP::roundedRect(painter, rect, chipRadius, chrome.panel2());
                CP::text(painter, QRectF(rect.left() + 7, rect.top(), wordWidth, rect.height()), next, wordFont,
                    chrome.muted());
                CP::text(painter, QRectF(rect.left() + 7 + wordWidth + 3, rect.top(), valueWidth, rect.height()),
                    counter, valueFont, chrome.ink());
            };
            shownTexts_.insert(chip.id, next + QStringLiteral(" ") + counter);
            add(chip, newPiece);
            const int start = settings_.drawNumberStampStartValue();
            add(iconButton(QStringLiteral("stampReset"), QStringLiteral("arrow.counterclockwise"), false, false,
                    L::t(QStringLiteral("번호 리셋 · %1부터").arg(start),
                        QStringLiteral("Reset counter · from %1").arg(start)),
                    [this] { settings_.setDrawNumberStampCounter(settings_.drawNumberStampStartValue()); }),
                std::optional<qreal>(4));
        }
    } else {
        add(iconButton(QStringLiteral("clear"), QStringLiteral("trash"), false, true,
                L::t(QStringLiteral("전체 지우기"), QStringLiteral("Clear all")),
                [] {
                    PresentationToolCapsuleButtons::postCanvasNotification(
                        &DrawingCanvasNotifications::drawingCanvasClearAll);
                }),
            newPiece);
    }

    // Detail menus.
    const QFont titleFont = CP::systemFont(11, QFont::DemiBold);
    const QFont valueFont = CP::systemFont(10, QFont::Medium);
    for (const PresentationTrayMenu& menu : PresentationTrayMenus::detailMenus(settings_, tool)) {
        const qreal iconWidth = SymbolIcon::sizeForFontSize(12);
        const qreal titleWidth = std::ceil(QFontMetricsF(titleFont).horizontalAdvance(menu.title));
        const qreal valueWidth
            = menu.value.isEmpty() ? 0 : std::ceil(QFontMetricsF(valueFont).horizontalAdvance(menu.value));
        const qreal chevronWidth = SymbolIcon::sizeForFontSize(8);
        const qreal width
            = 9 + iconWidth + 6 + titleWidth + (menu.value.isEmpty() ? 0 : 6 + valueWidth) + 6 + chevronWidth + 9;
        ChromeItem item;
        item.id = menu.id;
        item.rect = QRectF(0, 0, width, trayChipHeight);
        item.bubbleTooltip = PresentationTrayMenus::menuTooltip();
        item.action = [this, id = menu.id] { openMenu(id); };
        shownTexts_.insert(menu.id, menu.value.isEmpty() ? menu.title : menu.title + QStringLiteral(" ") + menu.value);
        item.paint = [=, icon = menu.icon, title = menu.title, value = menu.value](
                         QPainter& painter, const QRectF& rect, bool) {
            CP::roundedRect(painter, rect, chipRadius, chrome.panel2());
            qreal x = rect.left() + 9;
            CP::symbol(painter, icon, QPointF(x + iconWidth / 2, rect.center().y()), 12, chrome.ink());
            x += iconWidth + 6;
            CP::text(painter, QRectF(x, rect.top(), titleWidth, rect.height()), title, titleFont, chrome.ink());
            x += titleWidth + 6;
            if (!value.isEmpty()) {
                CP::text(painter, QRectF(x, rect.top(), valueWidth, rect.height()), value, valueFont, chrome.muted());
                x += valueWidth + 6;
            }
            CP::symbol(painter, QStringLiteral("chevron.down"), QPointF(x + chevronWidth / 2, rect.center().y()), 8,
                chrome.muted());
        };
        add(item, newPiece);
    }

    // One row where the width allows, else as few rows as fit, each centred.
    QList<PresentationTrayFlow::Piece> widths;
    for (const Piece& piece : std::as_const(pieces)) {
        qreal width = 0;
        for (qsizetype i = 0; i < piece.items.size(); ++i)
            width += piece.gaps[i] + piece.items[i].rect.width();
        widths.append({ width, piece.divider });
    }
    const PresentationTrayFlow flow
        = PresentationTrayFlow::layOut(widths, spacing, widthLimit_ - 2 * horizontalPadding);
    for (qsizetype p = 0; p < pieces.size(); ++p) {
        const PresentationTrayFlow::Place place = flow.places[p];
        if (place.row < 0)
            continue;
        const qreal rowTop = place.row * PresentationChromeLayout::toolCapsuleTrayRowPitch;
        qreal x = horizontalPadding + place.x;
        for (qsizetype i = 0; i < pieces[p].items.size(); ++i) {
            ChromeItem item = pieces[p].items[i];
            x += pieces[p].gaps[i];
            item.rect.moveTo(x, rowTop + (rowHeight - item.rect.height()) / 2);
            x += item.rect.width();
            items.append(item);
        }
    }
    rowCount_ = std::max(flow.rowCount, 1);
    size
        = QSizeF(flow.width + 2 * horizontalPadding, PresentationChromeLayout::toolCapsuleTrayHeightForRows(rowCount_));
    outline.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
}

void PresentationPropertyTray::setWidthLimit(qreal width)
{
    if (qFuzzyCompare(width, widthLimit_))
        return;
    widthLimit_ = width;
    rebuild();
}

void PresentationPropertyTray::paintBackground(QPainter& painter)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    CP::roundedRect(
        painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, chrome.panel(), chrome.line());
}

QMenu* PresentationPropertyTray::makeMenu(const PresentationTrayMenu& model)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(model.id);
    // Qt has no per-menu colour scheme: the chrome theme's colours stand in for it.
    QPalette palette = menu->palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Window, chrome.panel());
        palette.setColor(group, QPalette::Base, chrome.panel());
        palette.setColor(group, QPalette::WindowText, chrome.ink());
        palette.setColor(group, QPalette::Text, chrome.ink());
        palette.setColor(group, QPalette::ButtonText, chrome.ink());
        palette.setColor(group, QPalette::Button, chrome.panel2());
        palette.setColor(group, QPalette::Highlight, chrome.accent());
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Mid, chrome.line());
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, chrome.muted());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, chrome.muted());
    menu->setPalette(palette);
    for (const PresentationTrayMenuRow& row : model.rows) {
        if (row.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(row.title);
        if (row.isSelectionRow) {
            action->setCheckable(true);
            action->setChecked(row.selected);
        } else if (!row.icon.isEmpty()) {
            action->setIcon(QIcon(SymbolIcon::pixmap(row.icon, 16, chrome.ink(), devicePixelRatioF())));
        }
        connect(action, &QAction::triggered, this, [run = row.action] {
            if (run)
                run();
        });
    }
    return menu;
}

QMenu* PresentationPropertyTray::currentMenu() const
{
    return menu_;
}

QMenu* PresentationPropertyTray::openMenu(const QString& id)
{
    const auto rect = itemRect(id);
    if (!rect)
        return nullptr;
    for (const PresentationTrayMenu& model : PresentationTrayMenus::detailMenus(settings_, settings_.drawTool())) {
        if (model.id != id)
            continue;
        if (menu_)
            menu_->close();
        menu_ = makeMenu(model);
        menu_->popup(mapToGlobal(QPointF(rect->left(), rect->bottom() + 4).toPoint()));
        return menu_;
    }
    return nullptr;
}
