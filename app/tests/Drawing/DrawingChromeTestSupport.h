#pragma once

// What the tests of the drawing palette and the control bar share: clicks on a chrome surface and
// a palette view over fresh settings.
#include "../Presentation/ChromeSurfaceTestSupport.h"
#include "../Settings/SettingsHarness.h"

#include <QuorlinApp/Drawing/Toolbar/DrawingToolbarContentView.h>

#include <QuorlinCore/DrawingChrome/DrawingToolbarChromeState.h>
#include <QuorlinCore/Localization/AppLanguage.h>

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace DrawingChromeTest {

inline void clickAt(QWidget* widget, const QPointF& point)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point.toPoint());
}

// Clicks the middle of a surface's item and leaves the work the click queued to the caller.
inline void clickItemOnly(ChromeItemSurface* surface, const QString& id)
{
    const auto rect = surface->itemRect(id);
    ASSERT_TRUE(rect) << qPrintable(id);
    clickAt(surface, rect->center());
}

// The expanded palette's view over settings of its own, in draw mode, in English.
struct Palette {
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    DrawingToolbarChromeState chrome { DrawingToolbarChromePresentation::expanded };
    DrawingToolbarContentView view { *settings, chrome };
    Palette()
    {
        setPreferredAppLanguage(AppLanguage::english);
        settings->setMode(OverlayMode::draw);
    }
    bool selected(const QString& id)
    {
        // A selected dock button draws its violet fill.
        const auto rect = view.itemRect(id);
        if (!rect)
            return false;
        const QImage image = view.grab().toImage();
        const QColor seen = image.pixelColor(rect->topLeft().toPoint() + QPoint(4, 20));
        return near(seen, QColor::fromRgbF(0.416f, 0.333f, 0.878f), 3);
    }
};

} // namespace DrawingChromeTest
