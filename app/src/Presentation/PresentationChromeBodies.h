#pragma once

#include <QuorlinLectureKit/Chrome/PresentationChromeModels.h>

class AppSettings;
class PresentationModeView;
class QWidget;

// The body of each chrome panel: the tool capsule with its tray, the right capsule, the thumbnail
// strip and the bottom bar. Each acts through the panel's view (its page model and the
// controller's callbacks it was given).
namespace PresentationChromeBodies {

QWidget* make(PresentationChromeSlot slot, AppSettings& settings, PresentationModeView& view);

} // namespace PresentationChromeBodies
