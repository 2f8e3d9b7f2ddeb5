#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Puts every alert and file dialog of the application in front of its floating windows: while a
// dialog is up, the raised windows go down to the normal level, the dialog takes the dialog level
// on every workspace, and afterwards each lowered window gets its own level back. A display change
// that arrives meanwhile is held back and replayed once the dialog is gone (through the callbacks).
class ModalRouting : public QObject {
    Q_OBJECT
public:
    using RestoreClosure = std::function<void()>;

    struct Callbacks {
        // The modal state began / ended (the delegate's isPresentingModalFileDialog and replay).
        std::function<void()> modalStateBegan;
        std::function<void()> modalStateEnded;
    };

    explicit ModalRouting(Callbacks callbacks, QObject* parent = nullptr);
    ~ModalRouting() override;

    // Installs the four hooks of the core modal router; they hold this object weakly.
    void configureQuorlinModalRouting();

    // Lowers the blockers (visible windows above the normal level, except the presented window and
    // the exclusions), raises the presented window to the dialog level and activates it. The
    // returned closure gives the levels back; run it once, when the dialog has ended.
    RestoreClosure beginFrontmostModalState(QWidget* presentedWindow, const QList<QWidget*>& additionalExclusions = {});

    // Runs an alert one event-loop turn later in the frontmost modal state and hands its response
    // to the completion (for asynchronous callers).
    void runFrontmostAlert(QMessageBox* alert, std::function<void(int response)> completion);

    // While an external converter works on a PowerPoint or Keynote deck, our windows step aside so
    // its own dialogs can come to the front; other files change nothing.
    RestoreClosure beginExternalSlideConverterDialogPassthrough(const QString& deckPath);

private:
    Callbacks callbacks_;
};
