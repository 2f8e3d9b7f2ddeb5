#pragma once

#include <QObject>

#include <memory>

class QApplication;
class QSystemTrayIcon;
class QMenu;

// The application entry: a QApplication that opens no main window, stays alive without one and
// quits only through an explicit Quit.
class QuorlinApp : public QObject {
    Q_OBJECT
public:
    QuorlinApp(int& argc, char** argv);
    ~QuorlinApp() override;

    int run();
    QApplication& application();

private:
    void installStatusItem();

    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QMenu> statusMenu_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
};
