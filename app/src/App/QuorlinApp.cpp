#include "App/QuorlinApp.h"

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

QIcon statusIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2f, 0x6f, 0xeb));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 4, 56, 56));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(36);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Q"));
    return QIcon(pixmap);
}

}  // namespace

QuorlinApp::QuorlinApp(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv))
{
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setOrganizationName(QStringLiteral("tarnel"));
    QApplication::setApplicationVersion(BuildInformation::version());
    QApplication::setQuitOnLastWindowClosed(false);
}

QuorlinApp::~QuorlinApp() = default;

QApplication& QuorlinApp::application()
{
    return *application_;
}

void QuorlinApp::installStatusItem()
{
    statusMenu_ = std::make_unique<QMenu>();
    QAction* quit = statusMenu_->addAction(QStringLiteral("Quit Quorlin"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    QObject::connect(quit, &QAction::triggered, application_.get(), [] {
        quorlinLog(QStringLiteral("Quorlin: quit requested"));
        QApplication::quit();
    });

    trayIcon_ = std::make_unique<QSystemTrayIcon>(statusIcon());
    trayIcon_->setToolTip(QStringLiteral("Quorlin"));
    trayIcon_->setContextMenu(statusMenu_.get());
    trayIcon_->show();
    quorlinLog(QStringLiteral("Quorlin: status item installed tray=%1")
                   .arg(QSystemTrayIcon::isSystemTrayAvailable() ? QStringLiteral("yes") : QStringLiteral("no")));
}

int QuorlinApp::run()
{
    quorlinLog(QStringLiteral("Quorlin: launch version=%1 build=%2 edition=%3")
                   .arg(BuildInformation::version(), BuildInformation::buildNumber(),
                        BuildInformation::string(QString::fromLatin1(BuildInformation::editionKey))));
    installStatusItem();
    const int code = application_->exec();
    trayIcon_.reset();
    quorlinLog(QStringLiteral("Quorlin: terminated"));
    return code;
}
