#include <QuorlinCore/Modal/FolderReveal.h>
#include <QuorlinRecordingKit/Trim/TrimExportAlert.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <QMessageBox>
#include <QPushButton>

void showTrimExportAlert(QWidget* parent, const TrimExportAlert& alert)
{
    QMessageBox box(parent);
    box.setWindowTitle(alert.title);
    box.setText(alert.title);
    box.setInformativeText(alert.message);
    box.setTextFormat(Qt::PlainText);
    QPushButton* reveal = nullptr;
    if (alert.path) {
        reveal = box.addButton(
            L::t(QStringLiteral("폴더에서 보기"), QStringLiteral("Show in Folder")), QMessageBox::AcceptRole);
        auto* ok = box.addButton(L::t(QStringLiteral("확인"), QStringLiteral("OK")), QMessageBox::RejectRole);
        box.setDefaultButton(reveal);
        box.setEscapeButton(ok);
    } else {
        auto* ok = box.addButton(L::t(QStringLiteral("확인"), QStringLiteral("OK")), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
    }
    QuorlinModalRouter::exec(box);
    if (reveal && box.clickedButton() == reveal)
        FolderReveal::reveal(*alert.path, parent);
}
