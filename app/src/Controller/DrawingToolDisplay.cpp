#include "Controller/DrawingToolDisplay.h"

#include "Controller/ModeController.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>

#include <QGuiApplication>
#include <QScreen>

DrawingToolDisplay::DrawingToolDisplay(AppSettings& settings, ModeController& modes, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , modes_(modes)
{
}

QScreen* DrawingToolDisplay::screenForDisplay(quint32 displayID) const
{
    if (displayID == 0)
        return nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (DisplayIdentity::displayID(screen) == displayID)
            return screen;
    }
    return nullptr;
}

QScreen* DrawingToolDisplay::preferredScreen() const
{
    if (pointerLocation) {
        const QPointF qtPoint = ScreenCoordinates::toQt(pointerLocation());
        for (QScreen* screen : QGuiApplication::screens()) {
            if (QRectF(screen->geometry()).contains(qtPoint))
                return screen;
        }
    }
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

QScreen* DrawingToolDisplay::selectedDrawingToolScreen() const
{
    if (QScreen* stored = screenForDisplay(settings_.drawingToolDisplayID()))
        return stored;
    if (QScreen* preferred = preferredScreen())
        return preferred;
    return controlScreen ? controlScreen() : nullptr;
}

void DrawingToolDisplay::moveDrawingToolsToMouseScreen()
{
    QScreen* screen = preferredScreen();
    if (!screen)
        return;
    const quint32 display = DisplayIdentity::displayID(screen);
    if (display != settings_.drawingToolDisplayID())
        settings_.setDrawingToolDisplayID(display);
}

void DrawingToolDisplay::moveDrawingTools(quint32 displayID)
{
    if (!screenForDisplay(displayID))
        return;
    settings_.setDrawingToolDisplayID(displayID);
    modes_.applyMode(settings_.mode());
    if (QScreen* screen = screenForDisplay(displayID); screen && showToast)
        showToast(L::t(QStringLiteral("강의제작 도구: "), QStringLiteral("Lesson tools: ")) + screen->name());
}

void DrawingToolDisplay::toggleDrawFromShortcut()
{
    if (settings_.mode() != OverlayMode::draw) {
        moveDrawingToolsToMouseScreen();
        modes_.toggleMode(OverlayMode::draw);
        return;
    }
    if (toggleCompactDrawingToolbar && toggleCompactDrawingToolbar())
        return;
    QScreen* pointerScreen = preferredScreen();
    if (!pointerScreen) {
        modes_.toggleMode(OverlayMode::draw);
        return;
    }
    QScreen* toolScreen = selectedDrawingToolScreen();
    const quint32 toolDisplay = toolScreen ? DisplayIdentity::displayID(toolScreen) : settings_.drawingToolDisplayID();
    const quint32 pointerDisplay = DisplayIdentity::displayID(pointerScreen);
    if (toolDisplay == pointerDisplay)
        modes_.toggleMode(OverlayMode::draw);
    else
        moveDrawingTools(pointerDisplay);
}
