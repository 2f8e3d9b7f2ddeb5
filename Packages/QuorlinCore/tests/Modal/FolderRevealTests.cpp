#include <QuorlinCore/Modal/FolderReveal.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinPlatform/Desktop/FakeDesktopService.h>

#include <gtest/gtest.h>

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
