#include "Modal/FolderReveal.h"

#include "Localization/L.h"
#include "Logging/QuorlinLog.h"
#include "Modal/QuorlinModalRouter.h"

#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace FolderReveal {

namespace {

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

} // namespace FolderReveal
