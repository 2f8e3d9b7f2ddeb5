#include "Presentation/PresentationPageModel.h"

#include "Settings/AppSettings.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <algorithm>

namespace PresentationPageModel {

int pageCount(const AppSettings& settings)
{
    if (settings.lectureTheme() == LectureTheme::slideDeck)
        return settings.slideDeckLoader() ? settings.slideDeckLoader()->pageCount() : 0;
    return std::max(1, settings.blackboardPageCount());
}

int currentPage(const AppSettings& settings)
{
    const int count = pageCount(settings);
    if (count == 0)
        return 0;
    return std::min(settings.blackboardPageIndex(), count - 1) + 1;
}

int shownIndex(const AppSettings& settings)
{
    return std::max(0, std::min(settings.blackboardPageIndex(), std::max(pageCount(settings) - 1, 0)));
}

void goToPage(AppSettings& settings, int index)
{
    const int target = std::max(index, 0);
    if (settings.lectureTheme() == LectureTheme::slideDeck) {
        const int count = pageCount(settings);
        if (count < 1)
            return;
        settings.setBlackboardPageIndex(std::min(target, count - 1));
        return;
    }
    if (target >= settings.blackboardPageCount()) {
        settings.setBlackboardPageCount(target + 1);
        if (BlackboardPagesStore* store = settings.blackboardPagesStore())
            store->ensurePageExists(target);
    }
    settings.setBlackboardPageIndex(target);
}

} // namespace PresentationPageModel
