#include "Modal/FolderReveal.h"

#include "Feedback/TransientToast.h"
#include "Localization/L.h"
#include "Logging/QuorlinLog.h"
#include "Modal/QuorlinModalRouter.h"

#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace FolderReveal {

namespace {

// The toast of a saved file: green, for as long as a path takes to read.
const QColor savedToastAccent(52, 199, 89);
constexpr double savedToastSeconds = 4.0;

bool tellUnlessOpened(bool opened, const QString& folder, QWidget* parent)
{
    if (opened)
        return true;
    quorlinLog(QStringLiteral("Quorlin: no program opened the folder folder=%1").arg(quorlinQuoted(folder)));
    QuorlinModalRouter::alert(noProgramAlert(folder), parent);
    return false;
}

} // namespace

QuorlinAlert noProgramAlert(const QString& folder)
{
    return QuorlinAlert(L::t(QStringLiteral("폴더를 열 수 없습니다"), QStringLiteral("The folder cannot be opened"),
                            QStringLiteral("មិនអាចបើកថតបានទេ")),
        L::t(QStringLiteral("이 컴퓨터에는 \u201C%1\u201D 폴더를 열 프로그램(파일 관리자)이 없습니다."),
            QStringLiteral("No program on this computer (no file manager) can open the folder \u201C%1\u201D."),
            QStringLiteral("គ្មានកម្មវិធីណាមួយនៅលើកុំព្យូទ័រនេះ (គ្មានកម្មវិធីគ្រប់គ្រងឯកសារ) អាចបើកថត \u201C%1\u201D បានទេ។"))
            .arg(QDir::toNativeSeparators(folder)),
        QuorlinAlert::Style::warning);
}

bool reveal(const QString& filePath, QWidget* parent)
{
    const QFileInfo file(filePath);
    return tellUnlessOpened(DesktopService::shared().revealInFolder(filePath), file.isDir() ? filePath : file.absolutePath(),
        parent);
}

bool openFolder(const QString& folder, QWidget* parent)
{
    return tellUnlessOpened(DesktopService::shared().openUrl(QUrl::fromLocalFile(folder)), folder, parent);
}

QString savedPlaceText(const QString& filePath)
{
    const QFileInfo file(filePath);
    return L::t(QStringLiteral("\u201C%1\u201D 파일을 \u201C%2\u201D 폴더에 저장했습니다."),
        QStringLiteral("\u201C%1\u201D was saved in the folder \u201C%2\u201D."),
        QStringLiteral("\u201C%1\u201D ត្រូវបានរក្សាទុកក្នុងថត \u201C%2\u201D។"))
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

QuorlinAlert savedButNotShownAlert(const QString& filePath)
{
    return QuorlinAlert(L::t(QStringLiteral("저장했습니다"), QStringLiteral("Saved"), QStringLiteral("បានរក្សាទុក")),
        savedPlaceText(filePath) + QLatin1Char(' ')
            + L::t(QStringLiteral("이 컴퓨터에는 폴더를 열어 보여 줄 프로그램(파일 관리자)이 없습니다."),
                QStringLiteral("No program on this computer (no file manager) can open the folder to show it."),
                QStringLiteral("គ្មានកម្មវិធីណាមួយនៅលើកុំព្យូទ័រនេះ (គ្មានកម្មវិធីគ្រប់គ្រងឯកសារ) អាចបើកថតដើម្បីបង្ហាញវាបានទេ។")),
        QuorlinAlert::Style::informational);
}

bool revealSaved(const QString& filePath, QWidget* parent)
{
    if (DesktopService::shared().revealInFolder(filePath)) {
        TransientToast::show(savedPlaceText(filePath), savedToastAccent, savedToastSeconds);
        return true;
    }
    quorlinLog(
        QStringLiteral("Quorlin: no program opened the folder of a saved file path=%1").arg(quorlinQuoted(filePath)));
    QuorlinModalRouter::alert(savedButNotShownAlert(filePath), parent);
    return false;
}

} // namespace FolderReveal
