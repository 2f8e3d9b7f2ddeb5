#include "Drawing/DrawingDebugSession.h"

#include "Drawing/DrawingView.h"
#include "Drawing/DrawingWindow.h"
#include "Drawing/StandaloneDrawingCanvasSettings.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

bool DrawingDebugSession::isRequested()
{
    return qEnvironmentVariable("QUORLIN_DEBUG_DRAW") == QLatin1String("1");
}

DrawingDebugSession::DrawingDebugSession(QObject* parent)
    : QObject(parent)
    , settings_(new StandaloneDrawingCanvasSettings(this))
{
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* window = new DrawingWindow(screen, settings_);
        window->drawingView()->installEventFilter(this);
        windows_.append(window);
    }
    for (DrawingWindow* window : windows_)
        window->setActive(true, true, false);
    connect(settings_, &StandaloneDrawingCanvasSettings::drawModeChanged, this, [this](bool on) {
        for (DrawingWindow* window : windows_)
            window->setActive(on, on, false);
    });
    quorlinLog(QStringLiteral("Quorlin: debug drawing session displays=%1").arg(windows_.size()));
}

DrawingDebugSession::~DrawingDebugSession()
{
    qDeleteAll(windows_);
}

bool DrawingDebugSession::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (modifiers == Qt::ControlModifier) {
        switch (key->key()) {
        case Qt::Key_Z:
            DrawingCanvasNotifications::shared().postUndo();
            return true;
        case Qt::Key_Y:
            DrawingCanvasNotifications::shared().postRedo();
            return true;
        case Qt::Key_R:
            settings_->setDrawShapeRecognitionEnabled(!settings_->drawShapeRecognitionEnabled());
            return true;
        case Qt::Key_F:
            settings_->setDrawAutoFadeEnabled(!settings_->drawAutoFadeEnabled());
            return true;
        default:
            return false;
        }
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_X) {
        DrawingCanvasNotifications::shared().postClearAll();
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    const QString text = key->text().toUpper();
    if (text == QLatin1String("F")) {
        settings_->setDrawFilled(!settings_->drawFilled());
        return true;
    }
    for (const auto& item : QuorlinPalette::drawingColorPalette()) {
        if (item.key == text) {
            settings_->setDrawColor(item.color);
            return true;
        }
    }
    for (DrawingTool tool : allCases<DrawingTool>()) {
        if (primaryShortcutKeyLabel(tool) == text && !text.isEmpty()) {
            settings_->setDrawTool(tool);
            return true;
        }
    }
    return false;
}
