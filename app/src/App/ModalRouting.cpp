#include "App/ModalRouting.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Tooltips/CapturePanelTooltipBridge.h>
#include <QuorlinCore/Windows/TeacherDisplay.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

void raiseToDialogLevel(QWidget* window)
{
    if (!window)
        return;
    WindowStacker::shared().setLevel(window, WindowLevel::quorlinDialogWindow);
    WindowStacker::shared().setOnAllWorkspaces(window, true);
}

// Runs a dialog to its end in the frontmost modal state (or, with the routing gone, just above).
int runInFrontmostModalState(const QPointer<ModalRouting>& routing, QDialog& dialog)
{
    WindowRoles::letToolsWorkBeside(dialog);
    raiseToDialogLevel(&dialog);
    if (!routing)
        return dialog.exec();
    const ModalRouting::RestoreClosure restore = routing->beginFrontmostModalState(&dialog);
    const int response = dialog.exec();
    restore();
    return response;
}

// Opens a dialog without blocking; when it finishes, the levels come back first, then the caller
// hears the response (exactly once).
void openWithRestore(QFileDialog& panel, ModalRouting::RestoreClosure restore, QuorlinModalRouter::Completion completion)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(&panel, &QDialog::finished, &panel, [restore, completion, done](int response) {
        if (std::exchange(*done, true))
            return;
        if (restore)
            restore();
        if (completion)
            completion(response);
    });
    panel.open();
}

}  // namespace

ModalRouting::ModalRouting(Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , callbacks_(std::move(callbacks))
{
}

ModalRouting::~ModalRouting() = default;

ModalRouting::RestoreClosure ModalRouting::beginFrontmostModalState(
    QWidget* presentedWindow, const QList<QWidget*>& additionalExclusions)
{
    CapturePanelTooltipBridge::hide();
    auto levels = std::make_shared<WindowStacker::LevelRestore>(
        WindowStacker::shared().beginModalState(presentedWindow, additionalExclusions));
    if (callbacks_.modalStateBegan)
        callbacks_.modalStateBegan();
    QPointer<ModalRouting> self(this);
    return [self, levels] {
        if (!self)
            return;
        levels->restore();
        if (self->callbacks_.modalStateEnded)
            self->callbacks_.modalStateEnded();
    };
}

void ModalRouting::configureQuorlinModalRouting()
{
    QPointer<ModalRouting> self(this);
    // Whatever opens a window of ours that asks or edits (an alert, a file dialog, the replay, an
    // editor), it comes up above the stage, the canvases and the chrome, with the keyboard, on the
    // display the teacher works on.
    WindowRoles::watchUserWindows();
    TeacherDisplay::watch(this);

    QuorlinModalRouter::setRunAlert([self](QMessageBox& alert) { return runInFrontmostModalState(self, alert); });
    QuorlinModalRouter::setRunPanel([self](QFileDialog& panel) { return runInFrontmostModalState(self, panel); });

    QuorlinModalRouter::setBeginPanel([self](QFileDialog& panel, QuorlinModalRouter::Completion completion) {
        raiseToDialogLevel(&panel);
        openWithRestore(panel, self ? self->beginFrontmostModalState(&panel) : RestoreClosure(), std::move(completion));
    });

    QuorlinModalRouter::setBeginSheetPanel(
        [self](QFileDialog& panel, QWidget* parent, QuorlinModalRouter::Completion completion) {
            raiseToDialogLevel(&panel);
            // The sheet belongs to its parent from the start: it stays over it, and the keyboard goes
            // back to it as the sheet closes.
            if (parent && panel.parentWidget() != parent)
                panel.setParent(parent, panel.windowFlags());
            RestoreClosure restore;
            if (self) {
                // The parent comes to the front as it is (an editor keeps its own rank, so that it
                // neither holds the keyboard as a dialog would nor floats over other programs after
                // the sheet); it is not among the lowered.
                if (parent) {
                    WindowStacker::shared().orderFront(parent);
                    WindowStacker::shared().activate(parent);
                }
                restore = self->beginFrontmostModalState(&panel, parent ? QList<QWidget*>{parent} : QList<QWidget*>{});
            }
            panel.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
            openWithRestore(panel, std::move(restore), std::move(completion));
        });
}

void ModalRouting::runFrontmostAlert(QMessageBox* alert, std::function<void(int response)> completion)
{
    QPointer<ModalRouting> self(this);
    QPointer<QMessageBox> target(alert);
    QTimer::singleShot(0, this, [self, target, completion] {
        if (!self || !target)
            return;
        quorlinLog(QStringLiteral("Quorlin: runFrontmostAlert presenting modal message=%1").arg(target->text()));
        WindowRoles::letToolsWorkBeside(*target);
        raiseToDialogLevel(target);
        const RestoreClosure restore = self->beginFrontmostModalState(target);
        const int response = target->exec();
        restore();
        quorlinLog(QStringLiteral("Quorlin: runFrontmostAlert completed response=%1 message=%2")
                       .arg(response)
                       .arg(target ? target->text() : QString()));
        if (completion)
            completion(response);
    });
}

ModalRouting::RestoreClosure ModalRouting::beginExternalSlideConverterDialogPassthrough(const QString& deckPath)
{
    const QString extension = QFileInfo(deckPath).suffix().toLower();
    if (extension != QLatin1String("ppt") && extension != QLatin1String("pptx") && extension != QLatin1String("key"))
        return [] {};
    WindowStacker& stacker = WindowStacker::shared();
    const QList<QWidget*> blockers = stacker.collectModalBlockingWindows(nullptr, {});
    auto saved = std::make_shared<std::vector<std::pair<QPointer<QWidget>, int>>>();
    for (QWidget* window : blockers) {
        saved->emplace_back(window, stacker.level(window));
        stacker.setLevel(window, WindowLevel::normal);
        window->lower();
    }
    if (callbacks_.modalStateBegan)
        callbacks_.modalStateBegan();
    QPointer<ModalRouting> self(this);
    return [self, saved] {
        if (!self)
            return;
        QWidget* front = nullptr;
        for (const auto& [window, level] : *saved) {
            if (window) {
                WindowStacker::shared().setLevel(window, level);
                front = window;
            }
        }
        if (front)
            WindowStacker::shared().activate(front);
        if (self->callbacks_.modalStateEnded)
            self->callbacks_.modalStateEnded();
    };
}
