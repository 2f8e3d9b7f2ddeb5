#pragma once

#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinCaptureKit/Selector/RegionSingleClickBehavior.h>
#include <QuorlinCaptureKit/Selector/SelectionResult.h>

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class PendingCaptureTracker;
class QScreen;
class RegionSelectorWindow;
class SelectorBackgroundCapture;

// Opens the area selector on the displays and delivers the first result. One selector window per
// display (in Qt's screen order) is shown, then each gets the frozen picture of its display. The
// first result of any of them closes them all and goes to the caller, with the display of the
// window that produced it (none for a cancel) and the pointer-overlay lease the caller handed in.
//
// An open selection is a pending capture preparation: presenting another one, or Escape through
// the pending-capture tracker, closes it without running its completion and gives its lease back.
// GUI thread only.
class RegionSelectorPresenter : public QObject {
    Q_OBJECT
public:
    using Completion
        = std::function<void(QScreen* screen, const SelectionResult& result, PointerOverlaySuppression::Lease lease)>;

    RegionSelectorPresenter(
        PendingCaptureTracker& pending, SelectorBackgroundCapture& backgrounds, QObject* parent = nullptr);
    ~RegionSelectorPresenter() override;

    // The screens Qt shows, in order (tests replace it).
    std::function<QList<QScreen*>()> screens;

    // `picturesShowOwnWindows`: the frozen pictures show the displays exactly as shown, our own
    // windows included (a recording's selection: the recording shows them too).
    // `screens` limits the selection to those displays (matched by display identifier; the order
    // stays Qt's); none means every display. Without any display the completion runs at once
    // with a cancel.
    void presentRegionSelector(const std::optional<QList<QScreen*>>& screens,
        RegionSingleClickBehavior singleClickBehavior, const QColor& accentColor, bool showsHandles,
        PointerOverlaySuppression::Lease lease, Completion completion, bool picturesShowOwnWindows = false);

    // The selector windows open now (empty when no selection runs).
    QList<RegionSelectorWindow*> regionSelectorWindows() const;

private:
    struct Presentation;
    static void close(Presentation& presentation);

    PendingCaptureTracker& pending_;
    SelectorBackgroundCapture& backgrounds_;
    std::shared_ptr<Presentation> current_;
};
