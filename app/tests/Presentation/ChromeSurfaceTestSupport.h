#pragma once

#include <QuorlinApp/Drawing/Toolbar/ChromeItemSurface.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>

#include <QColor>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// Runs the work that showing, clicking or changing a chrome surface queued.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Clicks the middle of a surface's item and lets the click's work run.
inline void clickItem(ChromeItemSurface* surface, const QString& id)
{
    ASSERT_TRUE(surface);
    const auto rect = surface->itemRect(id);
    ASSERT_TRUE(rect) << qPrintable(id);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, rect->center().toPoint());
    settle();
}

// Clear once, undo twice and redo once, each clicked with `click`: each posts its canvas
// notification once per click.
inline void expectEditButtonsPostOncePerClick(const std::function<void(const QString&)>& click)
{
    DrawingCanvasNotifications& hub = DrawingCanvasNotifications::shared();
    QSignalSpy clears(&hub, &DrawingCanvasNotifications::drawingCanvasClearAll);
    QSignalSpy undos(&hub, &DrawingCanvasNotifications::drawingCanvasUndo);
    QSignalSpy redos(&hub, &DrawingCanvasNotifications::drawingCanvasRedo);
    click(QStringLiteral("clearAll"));
    click(QStringLiteral("undo"));
    click(QStringLiteral("undo"));
    click(QStringLiteral("redo"));
    EXPECT_EQ(clears.count(), 1);
    EXPECT_EQ(undos.count(), 2);
    EXPECT_EQ(redos.count(), 1);
}

// The surface's item ids in order, without its dividers.
inline QStringList ids(const ChromeItemSurface& surface)
{
    QStringList list;
    for (const ChromeItem& item : surface.items()) {
        if (!item.id.startsWith(QStringLiteral("divider")))
            list << item.id;
    }
    return list;
}

// `over` laid with opacity `alpha` on `under`.
inline QColor blend(const QColor& over, qreal alpha, const QColor& under)
{
    return QColor::fromRgbF(float(over.redF() * alpha + under.redF() * (1 - alpha)),
        float(over.greenF() * alpha + under.greenF() * (1 - alpha)),
        float(over.blueF() * alpha + under.blueF() * (1 - alpha)));
}

// Whether two colours differ by at most `tolerance` in each channel.
inline bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
