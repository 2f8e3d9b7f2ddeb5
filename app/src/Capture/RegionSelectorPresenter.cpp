#include "Capture/RegionSelectorPresenter.h"

#include "Capture/SelectorBackgroundCapture.h"
#include "Controller/PendingCaptureTracker.h"

#include <QuorlinCaptureKit/Selector/RegionSelectorHintText.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSet>

struct RegionSelectorPresenter::Presentation {
    // Set by the first result, or when the selection is closed from outside: later results of
    // its windows count for nothing.
    bool finished = false;
    QList<QPointer<RegionSelectorWindow>> windows;
};

RegionSelectorPresenter::RegionSelectorPresenter(
    PendingCaptureTracker& pending, SelectorBackgroundCapture& backgrounds, QObject* parent)
    : QObject(parent)
    , pending_(pending)
    , backgrounds_(backgrounds)
{
    screens = &QGuiApplication::screens;
}

RegionSelectorPresenter::~RegionSelectorPresenter()
{
    if (current_)
        close(*current_);
}

void RegionSelectorPresenter::close(Presentation& presentation)
{
    presentation.finished = true;
    // A window may be reporting right now: it goes at the next turn of the event loop.
    for (const QPointer<RegionSelectorWindow>& window : std::as_const(presentation.windows)) {
        if (window) {
            window->hide();
            window->deleteLater();
        }
    }
    presentation.windows.clear();
}

QList<RegionSelectorWindow*> RegionSelectorPresenter::regionSelectorWindows() const
{
    QList<RegionSelectorWindow*> open;
    if (!current_ || current_->finished)
        return open;
    for (const QPointer<RegionSelectorWindow>& window : std::as_const(current_->windows)) {
        if (window)
            open.append(window);
    }
    return open;
}

void RegionSelectorPresenter::presentRegionSelector(const std::optional<QList<QScreen*>>& wanted,
    RegionSingleClickBehavior singleClickBehavior, const QColor& accentColor, bool showsHandles,
    PointerOverlaySuppression::Lease lease, Completion completion, bool picturesShowOwnWindows)
{
    QList<QScreen*> displays = screens ? screens() : QList<QScreen*>();
    if (wanted) {
        QSet<quint32> ids;
        for (const QScreen* screen : *wanted)
            ids.insert(DisplayIdentity::displayID(screen));
        displays.removeIf([&ids](const QScreen* screen) { return !ids.contains(DisplayIdentity::displayID(screen)); });
    }

    if (displays.isEmpty()) {
        // The selection open before goes all the same, and its lease comes back.
        pending_.selectorPresented({}, {});
        pending_.selectorFinished();
        current_.reset();
        if (completion)
            completion(nullptr, SelectionResult::cancelled(), std::move(lease));
        return;
    }

    auto presentation = std::make_shared<Presentation>();
    const RegionSelectorHintText hintText = RegionSelectorHintText::localized();
    QPointer<RegionSelectorPresenter> self(this);
    for (QScreen* screen : std::as_const(displays)) {
        auto* window = new RegionSelectorWindow(screen, singleClickBehavior, accentColor, showsHandles, hintText);
        const QPointer<QScreen> display(screen);
        const std::weak_ptr<Presentation> weak = presentation;
        window->onComplete = [self, weak, display, completion](const SelectionResult& result) {
            const std::shared_ptr<Presentation> shown = weak.lock();
            if (!self || !shown || shown->finished)
                return;
            PointerOverlaySuppression::Lease held = self->pending_.selectorFinished();
            close(*shown);
            if (completion)
                completion(result.isCancelled() ? nullptr : display.data(), result, std::move(held));
        };
        presentation->windows.append(window);
    }

    // Closes the selection open before (its completion never runs, its lease comes back).
    pending_.selectorPresented(
        [weak = std::weak_ptr<Presentation>(presentation)] {
            if (const auto shown = weak.lock())
                close(*shown);
        },
        std::move(lease));
    current_ = presentation;

    // The displays are taken before the selectors map over them.
    const QList<QPointer<RegionSelectorWindow>> windows = presentation->windows;
    const QList<QPointer<RegionSelectorWindow>> withoutPicture = backgrounds_.captureBeforeShowing(windows, picturesShowOwnWindows);
    for (const QPointer<RegionSelectorWindow>& window : windows) {
        if (window)
            window->present();
    }
    if (!withoutPicture.isEmpty())
        backgrounds_.captureSelectorBackgrounds(withoutPicture);
}
