#include "Lecture/WindowCommands.h"

#include "Controller/ShellControls.h"

#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/AlertAccessory.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/TeacherDisplay.h>
#include <QuorlinLectureKit/LiveShare/LiveShareWindow.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

void bringToFront(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

WindowCommands::WindowCommands(LiveShareSettingsProviding& liveShare, SessionReplayStorageProviding& replayStorage,
    ShellControls& shell, QObject* parent)
    : QObject(parent)
    , liveShare_(liveShare)
    , replayStorage_(replayStorage)
    , shell_(shell)
{
}

WindowCommands::~WindowCommands() = default;

void WindowCommands::toggleLiveShareWindow()
{
    if (liveShareWindow_ && liveShareWindow_->isVisible()) {
        liveShareWindow_->hide();
        return;
    }
    if (!liveShareWindow_) {
        liveShareWindow_ = std::make_unique<LiveShareWindow>(liveShare_);
        TeacherDisplay::centre(liveShareWindow_.get());
    }
    bringToFront(*liveShareWindow_);
}

void WindowCommands::openSessionReplay()
{
    if (!sessionReplayWindow_) {
        sessionReplayWindow_ = std::make_unique<SessionReplayWindow>(replayStorage_, std::nullopt);
        TeacherDisplay::centre(sessionReplayWindow_.get());
    }
    bringToFront(*sessionReplayWindow_);
}

bool WindowCommands::isSessionFile(const QString& path)
{
    static const QStringList extensions { QStringLiteral("json"), QStringLiteral("quorlinsession"),
        QStringLiteral("vostiksession"), QStringLiteral("quorlinbook"), QStringLiteral("vostikbook") };
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

void WindowCommands::openSessionFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    openSessionReplay();
    for (const QString& path : paths)
        sessionReplayWindow_->view().openExternalURL(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

std::optional<QUrl> WindowCommands::normalizedWebPresentationURL(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!trimmed.contains(QStringLiteral("://")))
        trimmed.prepend(QStringLiteral("https://"));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

QuorlinAlert WindowCommands::noBrowserAlert(const QUrl& url)
{
    return QuorlinAlert(
        L::t(QStringLiteral("웹 발표를 열 수 없습니다"), QStringLiteral("The web presentation cannot be opened"),
            QStringLiteral("មិនអាចបើកបទបង្ហាញលើបណ្ដាញបានទេ")),
        L::t(QStringLiteral("이 컴퓨터에는 \u201C%1\u201D 주소를 열 프로그램(웹 브라우저)이 없습니다."),
            QStringLiteral("No program on this computer (no web browser) can open \u201C%1\u201D."),
            QStringLiteral("គ្មានកម្មវិធីណាមួយនៅលើកុំព្យូទ័រនេះ (គ្មានកម្មវិធីរុករកបណ្ដាញ) អាចបើក \u201C%1\u201D បានទេ។"))
            .arg(url.toDisplayString()),
        QuorlinAlert::Style::warning);
}

void WindowCommands::openWebPresentationFromPanel()
{
    shell_.hideCapturePanel();

    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(L::t(QStringLiteral("웹 발표 URL 열기"), QStringLiteral("Open Web Presentation URL")));
    box.setInformativeText(L::t(QStringLiteral("브라우저에서 발표할 링크를 입력하세요. https://를 생략해도 됩니다."),
        QStringLiteral("Enter the link you want to present in a browser. You can omit https://.")));
    QPushButton* open = box.addButton(L::t(QStringLiteral("열기"), QStringLiteral("Open")), QMessageBox::AcceptRole);
    QPushButton* cancel
        = box.addButton(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(open);
    box.setEscapeButton(cancel);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("webPresentationAddress"));
    field->setFixedSize(340, 24);
    field->setPlaceholderText(QStringLiteral("https://example.com/slides"));
    AlertAccessory::attach(box, field);
    field->setFocus();

    const int response = QuorlinModalRouter::exec(box);
    const bool opened
        = box.clickedButton() == open || (!box.clickedButton() && response == QuorlinAlert::firstButtonReturn);
    if (!opened)
        return;
    if (const std::optional<QUrl> url = normalizedWebPresentationURL(field->text())) {
        // The openers answer later (one may fail after a moment): the teacher hears then.
        QPointer<WindowCommands> self(this);
        const QUrl address = *url;
        auto told = [self, address](bool opened) {
            if (opened || !self)
                return;
            quorlinLog(QStringLiteral("Quorlin: web presentation not opened, no program took the address url=%1")
                           .arg(quorlinQuoted(address.toString())));
            QuorlinModalRouter::alert(noBrowserAlert(address));
        };
        if (hooks.openWebAddress)
            hooks.openWebAddress(address, std::move(told));
        else
            DesktopService::shared().openWebAddress(address, std::move(told));
        return;
    }
    const QString message
        = L::t(QStringLiteral("올바른 웹 주소를 입력해 주세요."), QStringLiteral("Enter a valid web address."));
    if (hooks.showInvalidAddressToast)
        hooks.showInvalidAddressToast(message);
    else
        TransientToast::show(message, QColor(255, 149, 0), 2.0);
}
