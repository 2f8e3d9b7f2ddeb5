#include "Presentation/PresentationChromeBodies.h"

#include "Presentation/BottomChrome/BottomBarView.h"
#include "Presentation/BottomChrome/ThumbnailStripView.h"
#include "Presentation/PresentationChromeWindow.h"
#include "Presentation/PresentationModeView.h"
#include "Presentation/RightCapsule/PresentationRightCapsule.h"
#include "Presentation/ToolCapsule/PresentationToolCapsuleView.h"

#include <QuorlinLectureKit/Chrome/PresentationChromeLayout.h>

#include <QPointer>
#include <QScreen>

namespace PresentationChromeBodies {

QWidget* make(PresentationChromeSlot slot, AppSettings& settings, PresentationModeView& view)
{
    QPointer<PresentationModeView> owner(&view);
    auto goToPage = [owner](int index) {
        if (owner)
            owner->goToPage(index);
    };
    const PresentationModeView::Callbacks& callbacks = view.callbacks();
    switch (slot) {
    case PresentationChromeSlot::toolCapsule:
        return new PresentationToolCapsuleView(settings);
    case PresentationChromeSlot::rightCapsule:
        return new PresentationRightCapsule(settings,
            { callbacks.onToggleRecording, callbacks.onTogglePauseRecording, callbacks.onToggleToolMinimized,
                callbacks.onOpenMainUI });
    case PresentationChromeSlot::thumbnailStrip:
        return new ThumbnailStripView(settings, goToPage);
    case PresentationChromeSlot::bottomBar: {
        const QRectF visible
            = view.targetScreen() ? QRectF(view.targetScreen()->availableGeometry()) : QRectF(0, 0, 1920, 1080);
        BottomBarView::Actions actions;
        actions.goToPage = goToPage;
        actions.onToggleOutput = callbacks.onToggleOutput;
        actions.onOpenDeck = callbacks.onOpenDeck;
        actions.onClose = callbacks.onClose;
        actions.scheduleBottomChromeResize = [] { PresentationChromeWindow::scheduleVisibleBottomChromeResize(); };
        return new BottomBarView(settings, PresentationChromeLayout::bottomToolWidth(visible), std::move(actions));
    }
    }
    return nullptr;
}

} // namespace PresentationChromeBodies
