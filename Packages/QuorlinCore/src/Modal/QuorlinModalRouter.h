#pragma once

#include <QuorlinCore/Modal/QuorlinAlert.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;

// Every alert and file dialog of the application is run through here, so that it opens above our
// floating windows instead of under them. Each operation hands its dialog to a hook when one is
// installed (the application controller installs all four at launch) and otherwise takes the
// default path: the floating windows go down to the normal level for the dialog's life, the
// dialog goes to the dialog level on every workspace, in front and active; afterwards every
// lowered window gets its own level back. A file dialog is first made Qt's own and sized for its
// texts (`FileDialogSizing`), whichever path then runs it. Main thread only.
class QuorlinModalRouter {
public:
    QuorlinModalRouter() = delete;

    using Completion = std::function<void(int response)>;
    // Runs the alert to its end and returns its response.
    using RunAlertHook = std::function<int(QMessageBox&)>;
    // Runs the file dialog to its end and returns its result (QDialog::Accepted or Rejected).
    using RunPanelHook = std::function<int(QFileDialog&)>;
    // Starts the file dialog without blocking; calls the completion exactly once.
    using BeginPanelHook = std::function<void(QFileDialog&, Completion)>;
    // Starts the file dialog as a sheet (window-modal) on the parent; calls the completion once.
    using BeginSheetPanelHook = std::function<void(QFileDialog&, QWidget* parent, Completion)>;

    static RunAlertHook runAlert();
    static void setRunAlert(RunAlertHook hook);
    static RunPanelHook runPanel();
    static void setRunPanel(RunPanelHook hook);
    static BeginPanelHook beginPanel();
    static void setBeginPanel(BeginPanelHook hook);
    static BeginSheetPanelHook beginSheetPanel();
    static void setBeginSheetPanel(BeginSheetPanelHook hook);

    // Runs a message box modally; returns what the hook returns or what QMessageBox::exec returns.
    static int exec(QMessageBox& alert);
    // Runs a file dialog modally; returns QDialog::Accepted or QDialog::Rejected (or the hook's).
    static int exec(QFileDialog& panel);
    // Starts a file dialog and returns at once; the completion later gets its result.
    static void open(QFileDialog& panel, Completion completion);
    // Starts a file dialog as a sheet of `parent` and returns at once.
    static void openSheet(QFileDialog& panel, QWidget* parent, Completion completion);

    // Builds a message box from the description and runs it through exec; returns
    // QuorlinAlert::firstButtonReturn + the index of the button pressed (the hook's answer when
    // the hook pressed none).
    static int alert(const QuorlinAlert& description, QWidget* parent = nullptr);

    // Open and save dialogs run through exec. Empty / nullopt when cancelled.
    static QStringList runOpenPanel(const QString& caption, const QString& directory, const QStringList& nameFilters,
        bool allowsMultipleSelection = false);
    static std::optional<QString> runOpenDirectoryPanel(const QString& caption, const QString& directory);
    static std::optional<QString> runSavePanel(
        const QString& caption, const QString& directory, const QString& suggestedName, const QStringList& nameFilters);
};
