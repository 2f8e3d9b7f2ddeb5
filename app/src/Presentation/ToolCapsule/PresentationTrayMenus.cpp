#include "Presentation/ToolCapsule/PresentationTrayMenus.h"

#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/ColorComparison.h>
#include <QuorlinCore/Drawing/DrawFillStyle.h>
#include <QuorlinCore/Drawing/DrawLineStyle.h>
#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Fonts/DrawFontOption.h>
#include <QuorlinCore/Fonts/DrawFontPanelController.h>
#include <QuorlinCore/Localization/L.h>

#include <cmath>

namespace PresentationTrayMenus {

namespace {

const QString notANumber = QStringLiteral("—");

QString whole(double value)
{
    return QString::number(value, 'f', 0);
}

} // namespace

const QList<BackgroundColorEntry>& backgroundPalette()
{
    static const QList<BackgroundColorEntry> palette {
        { std::nullopt, QStringLiteral("투명"), QStringLiteral("Transparent") },
        { QColor::fromRgbF(0.976f, 0.72f, 0.74f), QStringLiteral("분홍"), QStringLiteral("Pink") },
        { QColor::fromRgbF(0.68f, 0.92f, 0.715f), QStringLiteral("연두"), QStringLiteral("Green") },
        { QColor::fromRgbF(0.62f, 0.82f, 0.95f), QStringLiteral("하늘"), QStringLiteral("Blue") },
        { QColor::fromRgbF(0.976f, 0.875f, 0.56f), QStringLiteral("노랑"), QStringLiteral("Yellow") },
        { QColor::fromRgbF(0.976f, 0.72f, 0.72f), QStringLiteral("빨강"), QStringLiteral("Red") },
    };
    return palette;
}

std::optional<double> roundedWhole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // std::round takes halves away from zero.
    return std::round(value);
}

QString opacityValueText(double opacity)
{
    const auto percent = roundedWhole(opacity * 100);
    return percent ? whole(*percent) + QStringLiteral("%") : notANumber;
}

QString fadeValueText(bool enabled, double duration)
{
    if (!enabled)
        return L::t(QStringLiteral("끔"), QStringLiteral("Off"));
    const auto seconds = roundedWhole(duration);
    return seconds ? whole(*seconds) + QStringLiteral("s") : notANumber;
}

QString menuTooltip()
{
    return L::t(QStringLiteral("세부 옵션"), QStringLiteral("Detailed options"));
}

PresentationTrayMenu fontFamily(AppSettings& settings)
{
    const QString name = settings.drawFontName();
    PresentationTrayMenu menu { QStringLiteral("menu.font"), QStringLiteral("textformat"),
        L::t(QStringLiteral("폰트"), QStringLiteral("Font")),
        DrawFontOption::displayName(name.isEmpty() ? std::nullopt : std::optional<QString>(name)), {} };
    PresentationTrayMenuRow choose;
    choose.title = L::t(QStringLiteral("폰트 선택…"), QStringLiteral("Choose font…"));
    choose.isSelectionRow = false;
    choose.icon = QStringLiteral("textformat");
    choose.action = [&settings] { DrawFontPanelController::shared().show(&settings); };
    menu.rows.append(choose);
    return menu;
}

PresentationTrayMenu lineStyle(AppSettings& settings)
{
    const DrawLineStyle current = settings.presentationLineStyle();
    PresentationTrayMenu menu { QStringLiteral("menu.lineStyle"), QStringLiteral("line.diagonal"),
        L::t(QStringLiteral("선"), QStringLiteral("Line")), displayName(current), {} };
    for (const DrawLineStyle style : allCases<DrawLineStyle>()) {
        menu.rows.append({ displayName(style), style == current, false, true, {},
            [&settings, style] { settings.setPresentationLineStyle(style); } });
    }
    return menu;
}

PresentationTrayMenu fillStyle(AppSettings& settings)
{
    const bool filled = settings.drawFilled();
    const DrawFillStyle current = settings.drawFillStyle();
    PresentationTrayMenu menu { QStringLiteral("menu.fillStyle"), QStringLiteral("square.fill"),
        L::t(QStringLiteral("채움"), QStringLiteral("Fill")),
        filled ? displayName(current) : L::t(QStringLiteral("없음"), QStringLiteral("None")), {} };
    menu.rows.append({ L::t(QStringLiteral("채움 없음"), QStringLiteral("No fill")), !filled, false, true, {},
        [&settings] { settings.setDrawFilled(false); } });
    bool first = true;
    for (const DrawFillStyle style : allCases<DrawFillStyle>()) {
        menu.rows.append({ displayName(style), filled && style == current, first, true, {}, [&settings, style] {
                              settings.setDrawFilled(true);
                              settings.setDrawFillStyle(style);
                          } });
        first = false;
    }
    return menu;
}

PresentationTrayMenu fillColor(AppSettings& settings)
{
    const bool filled = settings.drawFilled();
    const QColor current = settings.drawBackgroundColor();
    PresentationTrayMenu menu { QStringLiteral("menu.fillColor"), QStringLiteral("paintpalette"),
        L::t(QStringLiteral("색"), QStringLiteral("Color")), QString(), {} };
    for (const BackgroundColorEntry& entry : backgroundPalette()) {
        PresentationTrayMenuRow row;
        row.title = L::t(entry.koLabel, entry.enLabel);
        if (entry.color) {
            row.selected = filled && isVisuallyEqual(*entry.color, current, 0.01);
            row.action = [&settings, color = *entry.color] {
                settings.setDrawBackgroundColor(color);
                settings.setDrawFilled(true);
            };
        } else {
            row.selected = !filled;
            row.action = [&settings] { settings.setDrawFilled(false); };
        }
        menu.rows.append(row);
    }
    return menu;
}

PresentationTrayMenu corner(AppSettings& settings)
{
    const bool round = settings.drawCornerRound();
    PresentationTrayMenu menu { QStringLiteral("menu.corner"), QStringLiteral("rectangle"),
        L::t(QStringLiteral("모서리"), QStringLiteral("Corner")),
        round ? L::t(QStringLiteral("둥근"), QStringLiteral("Round"))
              : L::t(QStringLiteral("직각"), QStringLiteral("Square")),
        {} };
    menu.rows.append({ L::t(QStringLiteral("직각"), QStringLiteral("Square")), !round, false, true, {},
        [&settings] { settings.setDrawCornerRound(false); } });
    menu.rows.append({ L::t(QStringLiteral("둥근 모서리"), QStringLiteral("Rounded")), round, false, true, {},
        [&settings] { settings.setDrawCornerRound(true); } });
    return menu;
}

PresentationTrayMenu opacity(AppSettings& settings)
{
    const double current = settings.drawOpacity();
    PresentationTrayMenu menu { QStringLiteral("menu.opacity"), QStringLiteral("circle.lefthalf.filled"),
        L::t(QStringLiteral("불투명"), QStringLiteral("Opacity")), opacityValueText(current), {} };
    for (const double value : opacities) {
        // A stored value that is not a number marks no row (every comparison with it is false).
        menu.rows.append({ QString::number(int(value * 100)) + QStringLiteral("%"), std::abs(current - value) < 0.001,
            false, true, {}, [&settings, value] { settings.setDrawOpacity(value); } });
    }
    return menu;
}

PresentationTrayMenu fadeDuration(AppSettings& settings)
{
    const bool enabled = settings.drawAutoFadeEnabled();
    const auto seconds = roundedWhole(settings.drawAutoFadeDuration());
    PresentationTrayMenu menu { QStringLiteral("menu.fade"), QStringLiteral("clock.arrow.circlepath"),
        L::t(QStringLiteral("페이드"), QStringLiteral("Fade")), fadeValueText(enabled, settings.drawAutoFadeDuration()),
        {} };
    menu.rows.append({ L::t(QStringLiteral("끄기"), QStringLiteral("Off")), !enabled, false, true, {},
        [&settings] { settings.setDrawAutoFadeEnabled(false); } });
    bool first = true;
    for (const int duration : fadeDurations) {
        menu.rows.append({ QString::number(duration) + QStringLiteral("s"), enabled && seconds && *seconds == duration,
            first, true, {}, [&settings, duration] {
                settings.setDrawAutoFadeEnabled(true);
                settings.setDrawAutoFadeDuration(duration);
            } });
        first = false;
    }
    return menu;
}

QList<PresentationTrayMenu> detailMenus(AppSettings& settings, DrawingTool tool)
{
    QList<PresentationTrayMenu> menus;
    if (tool == DrawingTool::text)
        menus.append(fontFamily(settings));
    if (supportsLineStyleMenu(tool))
        menus.append(lineStyle(settings));
    if (supportsFillMenu(tool)) {
        menus.append(fillStyle(settings));
        menus.append(fillColor(settings));
    }
    if (supportsCornerMenu(tool))
        menus.append(corner(settings));
    if (supportsOpacityMenu(tool))
        menus.append(opacity(settings));
    if (supportsFadeMenu(tool))
        menus.append(fadeDuration(settings));
    return menus;
}

} // namespace PresentationTrayMenus
