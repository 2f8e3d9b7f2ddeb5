#include "Recording/RecordingQuitWait.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

QString RecordingQuitWait::title()
{
    return L::t(QStringLiteral("녹화를 마무리하는 중입니다"), QStringLiteral("Finishing the Recording"),
        QStringLiteral("កំពុងបញ្ចប់ការថត"));
}

QString RecordingQuitWait::text(std::optional<double> progress, const std::optional<QString>& file)
{
    const QString name = file ? QFileInfo(*file).fileName() : QString();
    if (!progress || name.isEmpty())
        return L::t(QStringLiteral("Quorlin이 종료하기 전에 녹화를 마무리하고 있습니다."),
            QStringLiteral("Quorlin is finishing the recording before it quits."),
            QStringLiteral("Quorlin កំពុងបញ្ចប់ការថត មុនពេលបិទ។"));
    const int percent = int(std::floor(std::clamp(*progress, 0.0, 1.0) * 100.0));
    return L::t(QStringLiteral("Quorlin이 종료하기 전에 “%1”에 음성을 합치고 있습니다 (%2%)."),
        QStringLiteral("Quorlin is mixing the voice into “%1” before it quits (%2%)."),
        QStringLiteral("Quorlin កំពុងបញ្ចូលសំឡេងទៅក្នុង “%1” មុនពេលបិទ (%2%)។"))
        .arg(name)
        .arg(percent);
}

QString RecordingQuitWait::leaveButtonTitle()
{
    return L::t(QStringLiteral("지금 종료하고 다음 시작 때 마무리"), QStringLiteral("Quit Now, Finish at Next Start"),
        QStringLiteral("បិទឥឡូវ ហើយបញ្ចប់នៅពេលបើកលើកក្រោយ"));
}

QString RecordingQuitWait::stayButtonTitle()
{
    return L::t(QStringLiteral("종료하지 않음"), QStringLiteral("Don’t Quit"), QStringLiteral("កុំបិទ"));
}

QuitWaitChoice RecordingQuitWait::run(const QuitWaitSource& source)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setIcon(QMessageBox::Information);
    box.setTextFormat(Qt::PlainText);
    box.setText(title());
    box.setInformativeText(text(source.progress(), source.file()));
    QPushButton* leave = box.addButton(leaveButtonTitle(), QMessageBox::DestructiveRole);
    QPushButton* stay = box.addButton(stayButtonTitle(), QMessageBox::RejectRole);
    // Escape keeps things as they are: the finishing goes on and nothing quits.
    box.setEscapeButton(stay);
    box.setDefaultButton(stay);
    bool finished = false;
    QTimer refresh;
    refresh.setInterval(refreshMilliseconds);
    QObject::connect(&refresh, &QTimer::timeout, &box, [&] {
        if (!source.finishing()) {
            finished = true;
            box.done(QDialog::Accepted);
            return;
        }
        box.setInformativeText(text(source.progress(), source.file()));
    });
    refresh.start();
    quorlinLog(QStringLiteral("Quorlin Recording: the quit waits for the finishing"));
    QuorlinModalRouter::exec(box);
    refresh.stop();
    if (!finished && box.clickedButton() == stay)
        return QuitWaitChoice::stay;
    if (finished || !source.finishing())
        return QuitWaitChoice::finished;
    if (box.clickedButton() == leave) {
        quorlinLog(QStringLiteral("Quorlin Recording: the teacher leaves the finishing for the next start"));
        return QuitWaitChoice::leaveForNextStart;
    }
    // Closed another way (the window manager's close): nothing quits.
    return QuitWaitChoice::stay;
}
