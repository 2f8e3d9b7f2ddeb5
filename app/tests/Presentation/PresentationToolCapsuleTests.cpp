// The presenter's tool capsule and its property tray over a real settings object: what each tool
// shows, what each control writes, and the panel size that follows the tray.
#include "../Settings/SettingsHarness.h"
#include "ChromeSurfaceTestSupport.h"

#include <QuorlinApp/Presentation/PresentationChromeWindow.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationPropertyTray.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationToolCapsule.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationToolCapsuleButtons.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationToolCapsuleView.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationTrayMenus.h>

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeLayout.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The tray's pieces in order, with runs of swatches and of width or size buttons each named once.
QStringList pieces(const PresentationPropertyTray& tray)
{
    QStringList names;
    for (const ChromeItem& item : tray.items()) {
        QString name = item.id;
        if (name.startsWith(QStringLiteral("swatch.")))
            name = QStringLiteral("swatches");
        else if (name.startsWith(QStringLiteral("width.")))
            name = QStringLiteral("widths");
        else if (name.startsWith(QStringLiteral("fontSize.")))
            name = QStringLiteral("fontSizes");
        if (names.isEmpty() || names.last() != name)
            names << name;
    }
    return names;
}

struct ToolFixture {
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    ToolFixture()
    {
        setPreferredAppLanguage(AppLanguage::english);
        settings->setMode(OverlayMode::presentation);
        settings->setMousePassThroughEnabled(false);
    }
};

QColor pixelAt(QWidget& widget, const QPointF& at)
{
    // The pixel whose square holds the point.
    return widget.grab().toImage().pixelColor(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
}

bool nearColour(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(PresentationPropertyTray, CompositionPerTool)
{
    ToolFixture f;
    PresentationPropertyTray tray(*f.settings);
    const QString swatchesDivider = QStringLiteral("swatches,divider,");
    struct Case {
        DrawingTool tool;
        QString row;
    } cases[] = {
        { DrawingTool::brush, swatchesDivider + QStringLiteral("widths,recognition,menu.opacity,menu.fade") },
        { DrawingTool::highlighter, swatchesDivider + QStringLiteral("widths,menu.opacity,menu.fade") },
        { DrawingTool::line, swatchesDivider + QStringLiteral("widths,menu.lineStyle,menu.opacity,menu.fade") },
        { DrawingTool::arrow, swatchesDivider + QStringLiteral("widths,menu.lineStyle,menu.opacity,menu.fade") },
        { DrawingTool::rect,
            swatchesDivider
                + QStringLiteral(
                    "widths,fill,menu.lineStyle,menu.fillStyle,menu.fillColor,menu.corner,menu.opacity,menu.fade") },
        { DrawingTool::diamond,
            swatchesDivider
                + QStringLiteral(
                    "widths,fill,menu.lineStyle,menu.fillStyle,menu.fillColor,menu.corner,menu.opacity,menu.fade") },
        { DrawingTool::ellipse,
            swatchesDivider
                + QStringLiteral("widths,fill,menu.lineStyle,menu.fillStyle,menu.fillColor,menu.opacity,menu.fade") },
        { DrawingTool::polygon,
            swatchesDivider
                + QStringLiteral("widths,fill,menu.lineStyle,menu.fillStyle,menu.fillColor,menu.opacity,menu.fade") },
        { DrawingTool::numberStamp,
            swatchesDivider + QStringLiteral("widths,stampCounter,stampReset,menu.opacity,menu.fade") },
        { DrawingTool::text, swatchesDivider + QStringLiteral("fontSizes,menu.font,menu.opacity,menu.fade") },
        { DrawingTool::spotlightBox, QStringLiteral("clear,menu.opacity") },
    };
    for (const Case& c : cases) {
        f.settings->setDrawTool(c.tool);
        settle();
        EXPECT_EQ(pieces(tray).join(QLatin1Char(',')), c.row) << rawValue(c.tool).toStdString();
        EXPECT_TRUE(PresentationPropertyTray::showsTray(*f.settings));
    }
    // The six swatches in palette order, with their digits as tooltips.
    f.settings->setDrawTool(DrawingTool::brush);
    settle();
    QStringList digits;
    for (const ChromeItem& item : tray.items()) {
        if (item.id.startsWith(QStringLiteral("swatch.")))
            digits << item.bubbleTooltip;
    }
    EXPECT_EQ(digits, (QStringList { "1", "2", "3", "4", "5", "6" }));
    EXPECT_EQ(tray.height(), 38);

    // No tray for select and the eraser, nor for any tool under screen control.
    for (const DrawingTool tool : { DrawingTool::select, DrawingTool::eraser }) {
        f.settings->setDrawTool(tool);
        EXPECT_FALSE(PresentationPropertyTray::showsTray(*f.settings)) << rawValue(tool).toStdString();
    }
    f.settings->setDrawTool(DrawingTool::brush);
    f.settings->setMousePassThroughEnabled(true);
    EXPECT_FALSE(PresentationPropertyTray::showsTray(*f.settings));
}

TEST(PresentationToolCapsule, ButtonsOrderSelectionAndActions)
{
    ToolFixture f;
    PresentationToolCapsule capsule(*f.settings);
    capsule.show();
    QStringList ids;
    for (const ChromeItem& item : capsule.items()) {
        if (!item.id.startsWith(QStringLiteral("divider")))
            ids << item.id;
    }
    EXPECT_EQ(ids,
        (QStringList { "tool.select", "tool.brush", "tool.highlighter", "tool.line", "tool.arrow", "tool.rect",
            "tool.ellipse", "tool.diamond", "tool.polygon", "tool.numberStamp", "tool.text", "tool.spotlightBox",
            "effect.spotlight", "effect.zoom", "tool.eraser", "clearAll", "undo", "redo" }));
    EXPECT_EQ(capsule.height(), 52);
    EXPECT_EQ(capsule.item(QStringLiteral("tool.brush"))->bubbleTooltip, QStringLiteral("Brush (P · Alt+P)"));
    EXPECT_EQ(capsule.item(QStringLiteral("clearAll"))->bubbleTooltip, QStringLiteral("Clear all (Ctrl+Shift+X)"));
    EXPECT_EQ(capsule.item(QStringLiteral("undo"))->bubbleTooltip, QStringLiteral("Undo (Ctrl+Z)"));
    EXPECT_EQ(capsule.item(QStringLiteral("redo"))->bubbleTooltip, QStringLiteral("Redo (Ctrl+Y)"));
    EXPECT_EQ(PresentationToolCapsuleButtons::toolKeyText(QStringLiteral("P")), QStringLiteral("P · Alt+P"));
    EXPECT_EQ(PresentationToolCapsuleButtons::toolKeyText(QStringLiteral("1")), QStringLiteral("1"));

    // Under screen control the pen shows unselected; its click turns screen control off.
    f.settings->setDrawTool(DrawingTool::brush);
    f.settings->setMousePassThroughEnabled(true);
    f.settings->setPresentationPointerEffect(PresentationPointerEffect::spotlight);
    settle();
    EXPECT_FALSE(capsule.isSelected(QStringLiteral("tool.brush")));
    EXPECT_TRUE(capsule.isSelected(QStringLiteral("effect.spotlight")));
    clickItem(&capsule, QStringLiteral("tool.brush"));
    EXPECT_EQ(f.settings->drawTool(), DrawingTool::brush);
    EXPECT_FALSE(f.settings->mousePassThroughEnabled());
    EXPECT_TRUE(capsule.isSelected(QStringLiteral("tool.brush")));

    // Spotlight again turns the effect off; zoom then turns zoom on, twice turns it off.
    clickItem(&capsule, QStringLiteral("effect.spotlight"));
    EXPECT_EQ(f.settings->presentationPointerEffect(), PresentationPointerEffect::none);
    clickItem(&capsule, QStringLiteral("effect.spotlight"));
    clickItem(&capsule, QStringLiteral("effect.zoom"));
    EXPECT_EQ(f.settings->presentationPointerEffect(), PresentationPointerEffect::zoom);
    EXPECT_TRUE(capsule.isSelected(QStringLiteral("effect.zoom")));
    EXPECT_FALSE(capsule.isSelected(QStringLiteral("effect.spotlight")));
    clickItem(&capsule, QStringLiteral("effect.zoom"));
    EXPECT_EQ(f.settings->presentationPointerEffect(), PresentationPointerEffect::none);

    // The pointer and the eraser turn screen control off too.
    for (const QString& id : { QStringLiteral("tool.select"), QStringLiteral("tool.eraser") }) {
        f.settings->setMousePassThroughEnabled(true);
        settle();
        clickItem(&capsule, id);
        EXPECT_FALSE(f.settings->mousePassThroughEnabled()) << qPrintable(id);
        EXPECT_TRUE(capsule.isSelected(id)) << qPrintable(id);
    }

    // Clear, undo and redo each post their canvas notification once.
    expectEditButtonsPostOncePerClick([&](const QString& id) { clickItem(&capsule, id); });

    // A selected tool sits on the accent; the danger button draws hot red in both themes.
    const QColor accent = PresentationChromePalette { LectureChromeTheme::dark }.accent();
    const QRectF eraser = *capsule.itemRect(QStringLiteral("tool.eraser"));
    EXPECT_TRUE(nearColour(pixelAt(capsule, eraser.topLeft() + QPointF(4, 20)), accent));
}

TEST(PresentationPropertyTray, SwatchesRingAndDigits)
{
    ToolFixture f;
    f.settings->setDrawTool(DrawingTool::brush);
    PresentationPropertyTray tray(*f.settings);
    tray.show();
    const QColor red = QuorlinPalette::drawingColorPalette().at(1).color;
    struct Case {
        const char* name;
        QColor color;
        bool ringed;
    } cases[] = {
        { "exact", red, true },
        { "just within 0.01", QColor::fromRgbF(red.redF() + 0.009f, red.greenF(), red.blueF()), true },
        { "0.011 off", QColor::fromRgbF(red.redF() + 0.011f, red.greenF(), red.blueF()), false },
    };
    for (const Case& c : cases) {
        f.settings->setDrawColor(c.color);
        settle();
        EXPECT_EQ(tray.isSelected(QStringLiteral("swatch.2")), c.ringed) << c.name;
        int ringed = 0;
        for (const ChromeItem& item : tray.items())
            ringed += item.id.startsWith(QStringLiteral("swatch.")) && tray.isSelected(item.id);
        EXPECT_EQ(ringed, c.ringed ? 1 : 0) << c.name;
    }

    // A click on green sets green and nothing else; clicking it again keeps it.
    const double width = f.settings->drawLineWidth();
    clickItem(&tray, QStringLiteral("swatch.5"));
    EXPECT_EQ(f.settings->drawColor(), QuorlinPalette::drawingColorPalette().at(4).color);
    clickItem(&tray, QStringLiteral("swatch.5"));
    EXPECT_TRUE(tray.isSelected(QStringLiteral("swatch.5")));
    EXPECT_EQ(f.settings->drawLineWidth(), width);

    // Digits: black on light swatches (luma above 0.65), white otherwise.
    EXPECT_EQ(PresentationPropertyTray::swatchTextColor(Qt::white), QColor::fromRgbF(0, 0, 0, 0.82f));
    EXPECT_EQ(PresentationPropertyTray::swatchTextColor(QuorlinPalette::drawingColorPalette().at(3).color),
        QColor::fromRgbF(0, 0, 0, 0.82f)); // orange, luma 0.672
    EXPECT_EQ(PresentationPropertyTray::swatchTextColor(QuorlinPalette::drawingColorPalette().at(4).color),
        QColor::fromRgbF(1, 1, 1, 0.96f)); // green, luma 0.643
    EXPECT_EQ(PresentationPropertyTray::swatchTextColor(QColor::fromRgba64(42597, 42597, 42597)),
        QColor::fromRgbF(1, 1, 1, 0.96f)); // just under 0.65
    EXPECT_EQ(PresentationPropertyTray::swatchTextColor(QColor::fromRgba64(42598, 42598, 42598)),
        QColor::fromRgbF(0, 0, 0, 0.82f)); // just above 0.65

    // The ring is white in the dark chrome and the accent in the light one.
    const QRectF green = *tray.itemRect(QStringLiteral("swatch.5"));
    const QPointF onRing = green.center() + QPointF(11.5, 0);
    f.settings->setLectureChromeTheme(LectureChromeTheme::dark);
    settle();
    EXPECT_TRUE(nearColour(pixelAt(tray, onRing), QColor(235, 235, 235), 30))
        << pixelAt(tray, onRing).name().toStdString();
    f.settings->setLectureChromeTheme(LectureChromeTheme::light);
    settle();
    EXPECT_TRUE(nearColour(pixelAt(tray, onRing), PresentationChromePalette { LectureChromeTheme::light }.accent(), 30))
        << pixelAt(tray, onRing).name().toStdString();
}

TEST(PresentationPropertyTray, WidthFontSizeStampAndSwitches)
{
    ToolFixture f;
    f.settings->setDrawTool(DrawingTool::brush);
    PresentationPropertyTray tray(*f.settings);
    tray.show();
    struct WidthCase {
        double width;
        const char* selected;
    } widths[] = { { 4, "width.4" }, { 3, nullptr }, { 7, "width.7" }, { notANumber, nullptr } };
    for (const WidthCase& c : widths) {
        f.settings->setDrawLineWidth(c.width);
        settle();
        for (const char* id : { "width.2", "width.4", "width.7" })
            EXPECT_EQ(tray.isSelected(QString::fromLatin1(id)), c.selected && qstrcmp(id, c.selected) == 0) << id;
    }
    EXPECT_EQ(tray.item(QStringLiteral("width.4"))->bubbleTooltip, QStringLiteral("Line width 4pt"));
    clickItem(&tray, QStringLiteral("width.2"));
    EXPECT_EQ(f.settings->drawLineWidth(), 2);
    // The 7-point sample is 7 thick in the accent once selected.
    clickItem(&tray, QStringLiteral("width.7"));
    const QRectF seven = *tray.itemRect(QStringLiteral("width.7"));
    const QColor accent = PresentationChromePalette { f.settings->lectureChromeTheme() }.accent();
    EXPECT_TRUE(nearColour(pixelAt(tray, seven.center() + QPointF(0, 2)), accent, 20));
    EXPECT_FALSE(nearColour(pixelAt(tray, seven.center() + QPointF(0, 5)), accent, 20));

    f.settings->setDrawTool(DrawingTool::text);
    for (const auto& [size, selected] : { std::pair { 24.0, "fontSize.24" }, std::pair { 18.0, "" } }) {
        f.settings->setDrawFontSize(size);
        settle();
        for (const char* id : { "fontSize.14", "fontSize.24", "fontSize.40" })
            EXPECT_EQ(tray.isSelected(QString::fromLatin1(id)), qstrcmp(id, selected) == 0) << id;
    }
    EXPECT_EQ(tray.item(QStringLiteral("fontSize.40"))->bubbleTooltip, QStringLiteral("Font 40pt"));
    clickItem(&tray, QStringLiteral("fontSize.40"));
    EXPECT_EQ(f.settings->drawFontSize(), 40);

    f.settings->setDrawTool(DrawingTool::numberStamp);
    f.settings->setDrawNumberStampStartValue(5);
    f.settings->setDrawNumberStampCounter(12);
    settle();
    EXPECT_EQ(tray.shownText(QStringLiteral("stampCounter")), QStringLiteral("Next 12"));
    EXPECT_EQ(tray.item(QStringLiteral("stampReset"))->bubbleTooltip, QStringLiteral("Reset counter · from 5"));
    clickItem(&tray, QStringLiteral("stampReset"));
    EXPECT_EQ(f.settings->drawNumberStampCounter(), 5);
    EXPECT_EQ(tray.shownText(QStringLiteral("stampCounter")), QStringLiteral("Next 5"));

    // Recognition: names its state; fill: names what a click does; neither touches anything else.
    f.settings->setDrawTool(DrawingTool::brush);
    f.settings->setDrawShapeRecognitionEnabled(false);
    settle();
    EXPECT_FALSE(tray.isSelected(QStringLiteral("recognition")));
    EXPECT_EQ(tray.item(QStringLiteral("recognition"))->bubbleTooltip, QStringLiteral("Shape recognition OFF"));
    clickItem(&tray, QStringLiteral("recognition"));
    EXPECT_TRUE(f.settings->drawShapeRecognitionEnabled());
    EXPECT_TRUE(tray.isSelected(QStringLiteral("recognition")));
    EXPECT_EQ(tray.item(QStringLiteral("recognition"))->bubbleTooltip, QStringLiteral("Shape recognition ON"));

    f.settings->setDrawTool(DrawingTool::rect);
    f.settings->setDrawFilled(false);
    f.settings->setDrawFillStyle(DrawFillStyle::crossHatch);
    settle();
    EXPECT_EQ(tray.item(QStringLiteral("fill"))->bubbleTooltip, QStringLiteral("Turn shape fill on"));
    clickItem(&tray, QStringLiteral("fill"));
    EXPECT_TRUE(f.settings->drawFilled());
    EXPECT_EQ(f.settings->drawFillStyle(), DrawFillStyle::crossHatch);
    EXPECT_EQ(f.settings->drawTool(), DrawingTool::rect);
    EXPECT_TRUE(tray.isSelected(QStringLiteral("fill")));
    EXPECT_EQ(tray.item(QStringLiteral("fill"))->bubbleTooltip, QStringLiteral("Turn shape fill off"));

    // The spotlight box's clear posts exactly one clear and changes no setting.
    f.settings->setDrawTool(DrawingTool::spotlightBox);
    settle();
    QSignalSpy clears(&DrawingCanvasNotifications::shared(), &DrawingCanvasNotifications::drawingCanvasClearAll);
    QSignalSpy changes(f.settings.get(), &AppSettings::objectWillChange);
    clickItem(&tray, QStringLiteral("clear"));
    EXPECT_EQ(clears.count(), 1);
    EXPECT_EQ(changes.count(), 0);

    // Danger draws its symbol in the hot red, in both chrome themes; other switches never do.
    auto showsHotRed = [&](const QString& id) {
        const QImage image = tray.grab().toImage();
        const QRect rect = tray.itemRect(id)->toRect();
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (nearColour(image.pixelColor(x, y), QuorlinPalette::hotRed(), 16))
                    return true;
            }
        }
        return false;
    };
    for (const LectureChromeTheme theme : { LectureChromeTheme::dark, LectureChromeTheme::light }) {
        f.settings->setLectureChromeTheme(theme);
        f.settings->setDrawTool(DrawingTool::spotlightBox);
        settle();
        EXPECT_TRUE(showsHotRed(QStringLiteral("clear")));
        f.settings->setDrawTool(DrawingTool::brush);
        settle();
        EXPECT_FALSE(showsHotRed(QStringLiteral("recognition")));
    }
}

TEST(PresentationTrayMenus, ValuesMarksAndWrites)
{
    ToolFixture f;
    AppSettings& s = *f.settings;
    namespace M = PresentationTrayMenus;
    auto marked = [](const PresentationTrayMenu& menu) {
        QStringList titles;
        for (const PresentationTrayMenuRow& row : menu.rows) {
            if (row.selected)
                titles << row.title;
        }
        return titles.join(QLatin1Char(','));
    };
    auto choose = [](const PresentationTrayMenu& menu, const QString& title) {
        for (const PresentationTrayMenuRow& row : menu.rows) {
            if (row.title == title)
                return row.action();
        }
        FAIL() << qPrintable(title);
    };

    // Fill style: no fill shows None; choosing cross-hatch turns fill on.
    s.setDrawFilled(false);
    s.setDrawFillStyle(DrawFillStyle::crossHatch);
    EXPECT_EQ(M::fillStyle(s).value, QStringLiteral("None"));
    EXPECT_EQ(marked(M::fillStyle(s)), QStringLiteral("No fill"));
    choose(M::fillStyle(s), QStringLiteral("Cross-hatch"));
    EXPECT_TRUE(s.drawFilled());
    EXPECT_EQ(marked(M::fillStyle(s)), QStringLiteral("Cross-hatch"));
    EXPECT_EQ(M::fillStyle(s).value, QStringLiteral("Cross-hatch"));

    // Fill colour: Transparent keeps the colour; Pink turns fill on; Pink and Red differ.
    choose(M::fillColor(s), QStringLiteral("Red"));
    const QColor red = s.drawBackgroundColor();
    choose(M::fillColor(s), QStringLiteral("Transparent"));
    EXPECT_FALSE(s.drawFilled());
    EXPECT_EQ(s.drawBackgroundColor(), red);
    EXPECT_EQ(marked(M::fillColor(s)), QStringLiteral("Transparent"));
    choose(M::fillColor(s), QStringLiteral("Pink"));
    EXPECT_TRUE(s.drawFilled());
    EXPECT_EQ(marked(M::fillColor(s)), QStringLiteral("Pink"));
    choose(M::fillColor(s), QStringLiteral("Red"));
    EXPECT_EQ(marked(M::fillColor(s)), QStringLiteral("Red"));
    EXPECT_EQ(s.drawFillStyle(), DrawFillStyle::crossHatch);
    s.setDrawBackgroundColor(QColor::fromRgbF(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(marked(M::fillColor(s)), QString());
    EXPECT_TRUE(M::fillColor(s).value.isEmpty());

    // Opacity: value rounded half away from zero, mark only within 0.001; no number shows a dash.
    struct OpacityCase {
        double opacity;
        const char* value;
        const char* mark;
    } opacities[] = {
        { 0.6, "60%", "" },
        { 0.7504, "75%", "75%" },
        { 0.752, "75%", "" },
        { 0.005, "1%", "" },
        { 1.0, "100%", "100%" },
        { notANumber, "—", "" },
        { std::numeric_limits<double>::infinity(), "—", "" },
    };
    for (const OpacityCase& c : opacities) {
        s.setDrawOpacity(c.opacity);
        EXPECT_EQ(M::opacity(s).value, QString::fromUtf8(c.value)) << c.opacity;
        EXPECT_EQ(marked(M::opacity(s)), QString::fromLatin1(c.mark)) << c.opacity;
    }
    choose(M::opacity(s), QStringLiteral("50%"));
    EXPECT_EQ(s.drawOpacity(), 0.5);

    // Fade: rounded seconds, Off while off, a dash for no number.
    struct FadeCase {
        bool enabled;
        double seconds;
        const char* value;
        const char* mark;
    } fades[] = {
        { true, 7.5, "8s", "" },
        { true, 10.4, "10s", "10s" },
        { true, 2.5, "3s", "3s" },
        { false, 10, "Off", "Off" },
        { true, notANumber, "—", "" },
    };
    for (const FadeCase& c : fades) {
        s.setDrawAutoFadeEnabled(c.enabled);
        s.setDrawAutoFadeDuration(c.seconds);
        EXPECT_EQ(M::fadeDuration(s).value, QString::fromUtf8(c.value)) << c.seconds;
        EXPECT_EQ(marked(M::fadeDuration(s)), QString::fromLatin1(c.mark)) << c.seconds;
    }
    choose(M::fadeDuration(s), QStringLiteral("15s"));
    EXPECT_TRUE(s.drawAutoFadeEnabled());
    EXPECT_EQ(s.drawAutoFadeDuration(), 15);
    choose(M::fadeDuration(s), QStringLiteral("Off"));
    EXPECT_FALSE(s.drawAutoFadeEnabled());
    EXPECT_EQ(s.drawAutoFadeDuration(), 15);

    // Font: the empty name is the system font; the one item opens the font panel.
    s.setDrawFontName(QString());
    EXPECT_EQ(M::fontFamily(s).value, QStringLiteral("System"));
    ASSERT_EQ(M::fontFamily(s).rows.size(), 1);
    EXPECT_EQ(M::fontFamily(s).rows.first().title, QStringLiteral("Choose font…"));
    EXPECT_FALSE(M::fontFamily(s).rows.first().isSelectionRow);

    // Line style writes the presentation's own style only.
    s.setPresentationLineStyle(DrawLineStyle::solid);
    s.setDrawLineStyle(DrawLineStyle::dotted);
    EXPECT_EQ(M::lineStyle(s).value, QStringLiteral("Solid"));
    choose(M::lineStyle(s), QStringLiteral("Dashed"));
    EXPECT_EQ(s.presentationLineStyle(), DrawLineStyle::dashed);
    EXPECT_EQ(s.drawLineStyle(), DrawLineStyle::dotted);

    // Corner.
    choose(M::corner(s), QStringLiteral("Rounded"));
    EXPECT_TRUE(s.drawCornerRound());
    EXPECT_EQ(M::corner(s).value, QStringLiteral("Round"));
    EXPECT_EQ(marked(M::corner(s)), QStringLiteral("Rounded"));

    // Korean texts.
    setPreferredAppLanguage(AppLanguage::korean);
    s.setDrawAutoFadeEnabled(false);
    EXPECT_EQ(M::fadeDuration(s).value, QStringLiteral("끔"));
    EXPECT_EQ(M::fadeDuration(s).rows.first().title, QStringLiteral("끄기"));
    EXPECT_EQ(M::fontFamily(s).value, QStringLiteral("시스템"));
    EXPECT_EQ(M::menuTooltip(), QStringLiteral("세부 옵션"));
}

TEST(PresentationPropertyTray, MenusOpenAsChromeColouredQMenus)
{
    ToolFixture f;
    f.settings->setDrawTool(DrawingTool::rect);
    f.settings->setDrawFilled(false);
    f.settings->setDrawFillStyle(DrawFillStyle::crossHatch);
    PresentationPropertyTray tray(*f.settings);
    tray.show();
    settle();
    EXPECT_EQ(tray.shownText(QStringLiteral("menu.fillStyle")), QStringLiteral("Fill None"));
    EXPECT_EQ(tray.item(QStringLiteral("menu.fillStyle"))->bubbleTooltip, QStringLiteral("Detailed options"));

    for (const LectureChromeTheme theme : { LectureChromeTheme::dark, LectureChromeTheme::light }) {
        f.settings->setLectureChromeTheme(theme);
        settle();
        clickItem(&tray, QStringLiteral("menu.fillStyle"));
        QMenu* menu = tray.currentMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->palette().color(QPalette::Window), PresentationChromePalette { theme }.panel());
        EXPECT_EQ(menu->palette().color(QPalette::Text), PresentationChromePalette { theme }.ink());
        QStringList rows;
        for (QAction* action : menu->actions())
            rows << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isChecked() ? "*" : ""));
        EXPECT_EQ(rows, (QStringList { "No fill*", "-", "Hachure", "Cross-hatch", "Solid" }));
        menu->close();
        settle();
    }
    QMenu* menu = tray.openMenu(QStringLiteral("menu.fillStyle"));
    ASSERT_TRUE(menu);
    menu->actions().at(3)->trigger();
    menu->close();
    settle();
    EXPECT_TRUE(f.settings->drawFilled());
    EXPECT_EQ(tray.shownText(QStringLiteral("menu.fillStyle")), QStringLiteral("Fill Cross-hatch"));

    // A stored opacity that is no number: a dash, no mark; a choice sets a proper value.
    f.settings->setDrawOpacity(notANumber);
    settle();
    EXPECT_EQ(tray.shownText(QStringLiteral("menu.opacity")), QStringLiteral("Opacity —"));
    menu = tray.openMenu(QStringLiteral("menu.opacity"));
    ASSERT_TRUE(menu);
    for (QAction* action : menu->actions())
        EXPECT_FALSE(action->isChecked()) << qPrintable(action->text());
    menu->actions().at(1)->trigger();
    menu->close();
    settle();
    EXPECT_EQ(f.settings->drawOpacity(), 0.75);
    EXPECT_EQ(tray.shownText(QStringLiteral("menu.opacity")), QStringLiteral("Opacity 75%"));
    EXPECT_EQ(tray.openMenu(QStringLiteral("menu.font")), nullptr);
    delete tray.currentMenu();
}

TEST(PresentationToolCapsuleView, PanelSizeFollowsTheTray)
{
    ToolFixture f;
    f.settings->setDrawTool(DrawingTool::brush);
    PresentationToolCapsuleView view(*f.settings);
    EXPECT_EQ(view.preferredSize(), QSize(1200, 122));
    EXPECT_EQ(view.size(), QSize(1200, 122));
    EXPECT_TRUE(view.isTrayShown());
    QSignalSpy sizes(&view, &PresentationToolCapsuleView::preferredSizeChanged);

    struct Step {
        const char* name;
        std::function<void()> change;
        QSize expected;
    } steps[] = {
        { "eraser", [&] { f.settings->setDrawTool(DrawingTool::eraser); }, QSize(1200, 64) },
        { "pen", [&] { f.settings->setDrawTool(DrawingTool::brush); }, QSize(1200, 122) },
        { "screen control", [&] { f.settings->setMousePassThroughEnabled(true); }, QSize(1200, 64) },
        { "pen again",
            [&] {
                f.settings->setDrawTool(DrawingTool::brush);
                f.settings->setMousePassThroughEnabled(false);
            },
            QSize(1200, 122) },
        { "select", [&] { f.settings->setDrawTool(DrawingTool::select); }, QSize(1200, 64) },
    };
    for (const Step& step : steps) {
        const qsizetype before = sizes.count();
        step.change();
        settle();
        ASSERT_EQ(sizes.count(), before + 1) << step.name;
        EXPECT_EQ(sizes.last().first().toSize(), step.expected) << step.name;
        EXPECT_EQ(view.preferredSize(), step.expected) << step.name;
        EXPECT_EQ(view.tray()->isVisibleTo(&view), step.expected.height() == 122) << step.name;
    }
    // A change that keeps the tray as it is says nothing; the column stays centred.
    f.settings->setDrawTool(DrawingTool::eraser);
    settle();
    EXPECT_EQ(sizes.count(), 5);
    EXPECT_EQ(view.capsule()->y(), (64 - 52) / 2);
    EXPECT_EQ(view.capsule()->x(), (1200 - view.capsule()->width()) / 2);
    f.settings->setDrawTool(DrawingTool::text);
    settle();
    EXPECT_EQ(view.capsule()->y(), (122 - 98) / 2);
    EXPECT_EQ(view.tray()->y(), view.capsule()->y() + 52 + 8);
    EXPECT_TRUE(view.contentOutline().contains(QPointF(600, view.tray()->y() + 19)));
}

TEST(PresentationToolCapsuleView, ColumnStaysWithinTheWidthTheLayoutKeepsClear)
{
    // The panel's default place keeps this width clear of the right capsule: the capsule bar of
    // every tool, in both languages, stays within it.
    ToolFixture f;
    qreal widest = 0;
    for (const AppLanguage language : { AppLanguage::english, AppLanguage::korean }) {
        setPreferredAppLanguage(language);
        for (const DrawingTool tool : allCases<DrawingTool>()) {
            f.settings->setDrawTool(tool);
            PresentationToolCapsuleView view(*f.settings);
            settle();
            widest = std::max(widest, qreal(view.capsule()->width()));
            EXPECT_LE(view.capsule()->width(), PresentationChromeLayout::toolCapsuleContentWidthLimit)
                << rawValue(tool).toStdString();
            if (view.isTrayShown()) {
                // The tray, which can be wider, lies below the right capsule's panel.
                EXPECT_GE(PresentationChromeLayout::topInset + view.tray()->y(),
                    PresentationChromeLayout::topInset + PresentationChromeLayout::rightCapsulePanelHeight)
                    << rawValue(tool).toStdString();
            }
        }
    }
    setPreferredAppLanguage(AppLanguage::english);
    std::cout << "widest tool capsule bar: " << widest << std::endl;
}

TEST(PresentationToolCapsuleView, TraysWrapToFitEveryDisplayWidth)
{
    // Every tool's tray in both languages, on displays from a small projector to a wide one, with
    // and without a panel at the top, as the first or the second of two displays: the panel stays
    // 8 points inside the display's visible frame, the tray inside the panel, and each control
    // inside the tray without covering another. A tray wraps only where its one row does not fit.
    namespace Layout = PresentationChromeLayout;
    ToolFixture f;
    const struct {
        qreal width;
        qreal top;
        bool someTrayWraps;
    } cases[] = {
        { 800, 0, true },
        { 960, 0, true },
        { 960, 24, true },
        { 1024, 0, true },
        { 1280, 0, false },
        { 1440, 24, false },
        { 1920, 0, false },
    };
    // Each tool's tray laid out in one row, the reference for what a wrapped tray holds.
    qreal widestRow = 0;
    std::map<std::pair<AppLanguage, DrawingTool>, std::pair<int, QStringList>> oneRows;
    for (const AppLanguage language : { AppLanguage::english, AppLanguage::korean }) {
        setPreferredAppLanguage(language);
        for (const DrawingTool tool : allCases<DrawingTool>()) {
            f.settings->setDrawTool(tool);
            PresentationPropertyTray oneRow(*f.settings);
            QStringList ids;
            for (const ChromeItem& item : oneRow.items()) {
                if (item.id != QStringLiteral("divider"))
                    ids << item.id;
            }
            oneRows[{ language, tool }] = { oneRow.width(), ids };
            widestRow = std::max(widestRow, qreal(oneRow.width()));
        }
    }
    for (const auto& c : cases) {
        const QRectF firstVisible(0, c.top, c.width, 1080 - c.top);
        const qreal panelWidth = Layout::fitToolCapsuleSize(QSizeF(1200, 122), firstVisible).width();
        bool wrapped = false;
        for (const AppLanguage language : { AppLanguage::english, AppLanguage::korean }) {
            setPreferredAppLanguage(language);
            f.settings->setDrawTool(DrawingTool::brush);
            PresentationToolCapsuleView view(*f.settings);
            view.setAttribute(Qt::WA_DontShowOnScreen);
            view.show();
            view.resize(int(panelWidth), view.height());
            for (const DrawingTool tool : allCases<DrawingTool>()) {
                f.settings->setDrawTool(tool);
                settle();
                if (!PresentationPropertyTray::showsTray(*f.settings))
                    continue;
                const std::string name = std::to_string(int(c.width)) + " " + rawValue(tool).toStdString()
                    + (language == AppLanguage::korean ? " ko" : " en");
                const auto& [oneRowWidth, oneRowIds] = oneRows[{ language, tool }];
                const PresentationPropertyTray& tray = *view.tray();
                EXPECT_EQ(tray.rowCount() > 1, oneRowWidth > panelWidth) << name;
                wrapped = wrapped || tray.rowCount() > 1;
                EXPECT_EQ(view.preferredSize().height(), 122 + 33 * (tray.rowCount() - 1)) << name;

                // Nothing is lost but a divider at a row's edge, and nothing overlaps.
                QStringList ids;
                for (const ChromeItem& item : tray.items()) {
                    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(tray.size())).contains(item.rect))
                        << name << " " << item.id.toStdString();
                    for (const ChromeItem& other : tray.items()) {
                        if (&other != &item) {
                            EXPECT_FALSE(item.rect.intersects(other.rect))
                                << name << " " << item.id.toStdString() << " " << other.id.toStdString();
                        }
                    }
                    if (item.id != QStringLiteral("divider"))
                        ids << item.id;
                }
                EXPECT_EQ(ids, oneRowIds) << name;

                // The panel where it first opens, then resized to the view's report, on either
                // of two displays.
                for (const qreal left : { 0.0, 1920.0 }) {
                    const QRectF visible = firstVisible.translated(left, 0);
                    const auto placement = PresentationChromeWindow::initialPlacement(
                        PresentationChromeSlot::toolCapsule, visible, 1080, true, std::nullopt, std::nullopt);
                    const QSizeF size = Layout::fitToolCapsuleSize(QSizeF(view.preferredSize()), visible);
                    const QRectF panel = PresentationChromeWindow::toolCapsuleFrame(
                        placement.frame, size, *placement.toolCapsuleAnchor, visible)
                                             .value_or(placement.frame);
                    EXPECT_TRUE(visible.adjusted(8, 8, -8, -8).contains(panel)) << name;
                    EXPECT_EQ(panel.width(), view.width()) << name;
                    const QRectF trayFrame(panel.topLeft() + QPointF(tray.pos()), QSizeF(tray.size()));
                    const QRectF capsuleFrame(
                        panel.topLeft() + QPointF(view.capsule()->pos()), QSizeF(view.capsule()->size()));
                    EXPECT_TRUE(panel.contains(trayFrame))
                        << name << ": tray " << trayFrame.left() << ".." << trayFrame.right() << " in " << panel.left()
                        << ".." << panel.right();
                    EXPECT_TRUE(panel.contains(capsuleFrame)) << name;
                    EXPECT_GE(trayFrame.top(), capsuleFrame.bottom() + 8) << name;
                }
            }
        }
        EXPECT_EQ(wrapped, c.someTrayWraps) << c.width;
    }
    setPreferredAppLanguage(AppLanguage::english);
    std::cout << "widest one-row tray: " << widestRow << std::endl;
}

TEST(PresentationToolCapsuleView, NarrowPanelReportsTheWrappedTraysHeight)
{
    // On a 960-wide display a presenter switches between a tool whose tray wraps and one whose
    // tray fits: the view reports each new height once, and the rows read in the tray's order.
    ToolFixture f;
    setPreferredAppLanguage(AppLanguage::korean);
    f.settings->setDrawTool(DrawingTool::brush);
    PresentationToolCapsuleView view(*f.settings);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QSignalSpy sizes(&view, &PresentationToolCapsuleView::preferredSizeChanged);
    view.resize(944, view.height());
    settle();
    EXPECT_EQ(sizes.count(), 0) << "the pen's tray fits in one row";
    EXPECT_EQ(view.tray()->rowCount(), 1);

    for (int round = 0; round < 2; ++round) {
        f.settings->setDrawTool(DrawingTool::rect);
        settle();
        ASSERT_EQ(view.tray()->rowCount(), 2) << round;
        EXPECT_EQ(sizes.count(), 2 * round + 1);
        EXPECT_EQ(sizes.last().first().toSize(), QSize(1200, 155));
        const PresentationPropertyTray& tray = *view.tray();
        // Swatches first and the fade menu last, each row centred.
        const QRectF first = *tray.itemRect(QStringLiteral("swatch.1"));
        const QRectF last = *tray.itemRect(QStringLiteral("menu.fade"));
        EXPECT_LT(first.center().y(), 38) << round;
        EXPECT_GT(last.center().y(), 38) << round;
        EXPECT_LE(tray.width(), 944);
        EXPECT_NEAR(view.tray()->x() + tray.width() / 2.0, 944 / 2.0, 1);
        f.settings->setDrawTool(DrawingTool::brush);
        settle();
        EXPECT_EQ(view.tray()->rowCount(), 1) << round;
        EXPECT_EQ(sizes.count(), 2 * round + 2);
        EXPECT_EQ(sizes.last().first().toSize(), QSize(1200, 122));
    }
    // Screen control hides the tray whatever its rows; it comes back wrapped.
    f.settings->setDrawTool(DrawingTool::rect);
    f.settings->setMousePassThroughEnabled(true);
    settle();
    EXPECT_EQ(sizes.last().first().toSize(), QSize(1200, 64));
    f.settings->setMousePassThroughEnabled(false);
    settle();
    EXPECT_EQ(sizes.last().first().toSize(), QSize(1200, 155));
    setPreferredAppLanguage(AppLanguage::english);
}
