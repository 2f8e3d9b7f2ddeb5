#pragma once

#include <QuorlinCore/Modal/QuorlinAlert.h>

#include <QObject>
#include <QStringList>

#include <memory>

class QApplication;
class SingleInstanceChannel;
class AppDelegate;
class DrawingDebugSession;
class TerminationSignals;

// The application entry: a QApplication that opens no main window, stays alive without one and
// quits only through an explicit Quit. Only one instance runs per user: a later launch hands its
// files to the running one and exits.
class QuorlinApp : public QObject {
    Q_OBJECT
public:
    QuorlinApp(int& argc, char** argv);
    ~QuorlinApp() override;

    int run();
    QApplication& application();

    // The files named on the command line (what the desktop passes through %F).
    static QStringList filesFromArguments(const QStringList& arguments);
    // Writes the application icon into an icon theme folder (hicolor): scalable/apps/quorlin.svg
    // and NxN/apps/quorlin.png in the usual sizes, each file written whole. False when one
    // could not be written. `quorlin --install-icons FOLDER` runs it and exits.
    static bool installIcons(const QString& themeFolder);
    // The alert for paths a later launch handed over that are not regular files (named, never
    // opened).
    static QuorlinAlert refusedFilesAlert(const QStringList& paths);

private:
    // A second launch that found the running instance unresponsive says so before it ends.
    static void tellRunningInstanceIsBusy();
    // Settings that cannot be saved are told to the user once per run (a toast).
    void watchSettingsWrites();

    std::unique_ptr<QApplication> application_;
    std::unique_ptr<SingleInstanceChannel> instanceChannel_;
    std::unique_ptr<AppDelegate> delegate_;
    // Drawing windows on every display at launch, for trying the canvas (QUORLIN_DEBUG_DRAW=1).
    std::unique_ptr<DrawingDebugSession> debugDrawing_;
    std::unique_ptr<TerminationSignals> terminationSignals_;
    bool settingsFailureShown_ = false;
};
