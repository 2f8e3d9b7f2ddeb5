#include <QuorlinCore/Feedback/ToastView.h>
#include <QuorlinCore/Feedback/ToastWindow.h>
#include <QuorlinCore/Modal/FolderReveal.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinPlatform/Desktop/FakeDesktopService.h>

#include <InterfaceLanguageScope.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <QMessageBox>

namespace {

TEST(FolderReveal, AFolderNoProgramOpensIsToldOnceAndOneThatOpensIsNot)
{
    auto fake = std::make_unique<FakeDesktopService>();
    FakeDesktopService* desktop = fake.get();
    DesktopService::setShared(std::move(fake));
    QStringList alerts;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        alerts.append(box.text() + QLatin1Char('|') + box.informativeText());
        return 0;
    });

    EXPECT_TRUE(FolderReveal::reveal(QStringLiteral("/home/teacher/Downloads/shot.png")));
    EXPECT_TRUE(FolderReveal::openFolder(QStringLiteral("/home/teacher/Downloads")));
    EXPECT_TRUE(alerts.isEmpty());

    // No file manager and nothing to open a folder with.
    desktop->succeeds = false;
    EXPECT_FALSE(FolderReveal::reveal(QStringLiteral("/home/teacher/Downloads/shot.png")));
    EXPECT_FALSE(FolderReveal::openFolder(QStringLiteral("/home/teacher/Sessions")));
    QuorlinModalRouter::setRunAlert({});
    DesktopService::setShared(nullptr);
    EXPECT_EQ(alerts,
        QStringList({ QString::fromUtf8("The folder cannot be opened|No program on this computer (no file manager) can "
                                        "open the folder \u201C/home/teacher/Downloads\u201D."),
            QString::fromUtf8("The folder cannot be opened|No program on this computer (no file manager) can open the "
                              "folder \u201C/home/teacher/Sessions\u201D.") }));
}

} // namespace

namespace {

QList<ToastWindow*> toastWindows()
{
    QList<ToastWindow*> toasts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<ToastWindow*>(window))
            toasts.append(toast);
    }
    return toasts;
}

// The messages of the toasts shown since `before`.
QStringList toastsShownSince(const QList<ToastWindow*>& before)
{
    QStringList messages;
    for (ToastWindow* toast : toastWindows()) {
        if (!before.contains(toast) && toast->isVisible())
            messages.append(toast->view()->message());
    }
    return messages;
}

} // namespace

// A saved file is told with its name and folder whether or not a file manager can show it: a
// toast beside the file manager's window, or, on a machine without one, one alert that says the
// file was saved and where, never only that the folder cannot be opened.
TEST(FolderReveal, ASavedFileIsToldWithItsPlaceWhetherOrNotAFolderOpens)
{
    auto fake = std::make_unique<FakeDesktopService>();
    FakeDesktopService* desktop = fake.get();
    DesktopService::setShared(std::move(fake));
    QStringList alerts;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        alerts.append(box.text() + QLatin1Char('|') + box.informativeText());
        return 0;
    });
    const QString film = QStringLiteral("/home/teacher/Videos/Algebra.mp4");
    const struct {
        bool fileManager;
        AppLanguage language;
        const char* toast;
        const char* alert;
    } cases[] = {
        { true, AppLanguage::english, "“Algebra.mp4” was saved in the folder “/home/teacher/Videos”.", nullptr },
        { false, AppLanguage::english, nullptr,
            "Saved|“Algebra.mp4” was saved in the folder “/home/teacher/Videos”. No program on this computer (no file "
            "manager) can open the folder to show it." },
        { true, AppLanguage::korean, "“Algebra.mp4” 파일을 “/home/teacher/Videos” 폴더에 저장했습니다.", nullptr },
        { false, AppLanguage::korean, nullptr,
            "저장했습니다|“Algebra.mp4” 파일을 “/home/teacher/Videos” 폴더에 저장했습니다. "
            "이 컴퓨터에는 폴더를 열어 보여 줄 프로그램(파일 관리자)이 없습니다." },
        { false, AppLanguage::khmer, nullptr,
            "បានរក្សាទុក|“Algebra.mp4” ត្រូវបានរក្សាទុកក្នុងថត “/home/teacher/Videos”។ គ្មានកម្មវិធីណាមួយនៅលើកុំព្យូទ័រនេះ "
            "(គ្មានកម្មវិធីគ្រប់គ្រងឯកសារ) អាចបើកថតដើម្បីបង្ហាញវាបានទេ។" },
    };
    for (const auto& c : cases) {
        const InterfaceLanguageScope language(c.language);
        desktop->succeeds = c.fileManager;
        alerts.clear();
        const QList<ToastWindow*> before = toastWindows();
        EXPECT_EQ(FolderReveal::revealSaved(film), c.fileManager);
        EXPECT_EQ(toastsShownSince(before), c.toast ? QStringList { QString::fromUtf8(c.toast) } : QStringList());
        EXPECT_EQ(alerts, c.alert ? QStringList { QString::fromUtf8(c.alert) } : QStringList());
        // The toasts go with the case, so the next one finds none of them on screen.
        for (ToastWindow* toast : toastWindows()) {
            if (!before.contains(toast))
                delete toast;
        }
    }
    QuorlinModalRouter::setRunAlert({});
    DesktopService::setShared(nullptr);
}
