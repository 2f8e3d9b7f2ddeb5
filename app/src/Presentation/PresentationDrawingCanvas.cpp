#include "Presentation/PresentationDrawingCanvas.h"

#include "Drawing/AppSettingsDrawingCanvasSettings.h"
#include "Drawing/DrawingView.h"
#include "Settings/AppSettings.h"

#include <QVBoxLayout>

PresentationDrawingCanvas::PresentationDrawingCanvas(QScreen* screen, AppSettings* settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    auto* adapter = new AppSettingsDrawingCanvasSettings(settings);
    view_ = new DrawingView(screen, adapter, this);
    // The adapter is a later child, so it outlives the canvas view.
    adapter->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(settings, &AppSettings::modeChanged, this, [this] { applyMode(); });
    applyMode();
}

PresentationDrawingCanvas::~PresentationDrawingCanvas()
{
    if (view_)
        view_->setActive(false, false);
}

void PresentationDrawingCanvas::setTakesPointerEvents(bool takes)
{
    // The pointer leaves the canvas (screen control came on) while a stroke is being drawn: the
    // stroke is kept as drawn so far, on the page, where every canvas shows it; its button
    // release goes elsewhere now and would never end it.
    if (takesPointer_ && !takes)
        view_->commitTransientStateForPageSwitch();
    takesPointer_ = takes;
    setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
    view_->setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
}

void PresentationDrawingCanvas::applyMode()
{
    const bool active = settings_ && settings_->mode() == OverlayMode::presentation;
    if (view_->isDrawingActive() != active || view_->acceptsEditingInput() != active)
        view_->setActive(active, active);
}
