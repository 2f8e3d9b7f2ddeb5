#include <QuorlinApp/CapturePanel/HoverFade.h>
#include <QuorlinApp/CapturePanel/RecentCapturesContent.h>
#include <QuorlinApp/CapturePanel/RecentDateText.h>
#include <QuorlinApp/CapturePanel/RecentDeleteButton.h>
#include <QuorlinApp/CapturePanel/RecentDesignGridItem.h>
#include <QuorlinApp/CapturePanel/RecentFolderButton.h>
#include <QuorlinApp/CapturePanel/RecentMiniActionButton.h>
#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinCore/Tooltips/CaptureHoverTooltipController.h>
#include <QuorlinPlatform/Desktop/FakeDesktopService.h>
#include <QuorlinPlatform/Desktop/HomeTrash.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

using Kind = RecentCaptureItem::Kind;

// A capture folder of its own and a desktop that records what it was asked to open.
class RecentCardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.path();
        CaptureStorage::setLocationsProvider([path] { return CaptureStorage::Locations { path, path }; });
        auto fake = std::make_unique<FakeDesktopService>();
        desktop = fake.get();
        DesktopService::setShared(std::move(fake));
        store.setCaptureFolder([path] { return path; });
    }
    void TearDown() override
    {
        DesktopService::setShared(nullptr);
        CaptureStorage::setLocationsProvider({});
        setPreferredAppLanguage(AppLanguage::english);
    }

    QString addFile(const QString& name, int minutesAgo = 0)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
        return path;
    }

    QTemporaryDir folder;
    FakeDesktopService* desktop = nullptr;
    RecentCapturesStore store;
};

QStringList menuRows(QMenu& menu)
{
    QStringList rows;
    for (QAction* action : menu.actions())
        rows << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return rows;
}

} // namespace

TEST_F(RecentCardFixture, EmptyCardSaysSoAndFolderOpensTheCaptureFolderElseRevealsTheNewest)
{
    RecentCapturesContent content(store, {});
    RecentFolderButton folderButton(store);
    store.refresh();
    EXPECT_TRUE(content.isShowingEmptyText());
    EXPECT_EQ(content.emptyText(), QStringLiteral("No captures yet"));
    folderButton.click();
    ASSERT_EQ(desktop->openedUrls.size(), 1);
    EXPECT_EQ(desktop->openedUrls.first(), QUrl::fromLocalFile(CaptureStorage::defaultCaptureDirectory()));

    addFile(QStringLiteral("Quorlin Shot old.png"), 10);
    const QString newest = addFile(QStringLiteral("Quorlin Recording new.mp4"), 1);
    store.refresh();
    EXPECT_FALSE(content.isShowingEmptyText());
    ASSERT_EQ(content.cards().size(), 2);
    EXPECT_EQ(content.cards().first()->item().url, QUrl::fromLocalFile(newest));
    EXPECT_EQ(content.cards().first()->width(), RecentDesignGridItem::cardWidth);
    folderButton.click();
    EXPECT_EQ(desktop->revealedPaths, QStringList { newest });

    // A card keeps its identity while its file stays in the list.
    RecentDesignGridItem* kept = content.cards().last();
    addFile(QStringLiteral("Quorlin Voice newest.m4a"));
    store.refresh();
    ASSERT_EQ(content.cards().size(), 3);
    EXPECT_EQ(content.cards().last(), kept);
}

TEST_F(RecentCardFixture, TapsRouteByKindAndQuickRowsOfferTheKindsActions)
{
    const struct {
        const char* name;
        const char* tapped;
        QStringList row;
    } cases[] = {
        { "Quorlin Shot 1.png", "openImageEditor", { "View", "Pin" } },
        { "Quorlin Recording 1.mov", "openTrim", { "Trim" } },
        { "Quorlin Voice 1.m4a", "openTrim", { "Trim" } },
    };
    for (const auto& c : cases) {
        const QString path = QDir(folder.path()).filePath(QString::fromUtf8(c.name));
        QStringList calls;
        RecentDesignGridItem::Actions actions;
        actions.openImageEditor = [&](const QString& p) { calls << QStringLiteral("openImageEditor:") + p; };
        actions.openTrim = [&](const QString& p) { calls << QStringLiteral("openTrim:") + p; };
        actions.pinImage = [&](const QString& p) { calls << QStringLiteral("pinImage:") + p; };
        RecentDesignGridItem card(RecentCaptureItem(QUrl::fromLocalFile(path), QDateTime::currentDateTime()), actions);
        card.show();
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(56, 30));
        EXPECT_EQ(calls, QStringList { QString::fromUtf8(c.tapped) + QLatin1Char(':') + path }) << c.name;

        QStringList labels;
        for (RecentMiniActionButton* button : card.actionButtons())
            labels << button->label();
        EXPECT_EQ(labels, c.row) << c.name;
        calls.clear();
        // The last quick button: Pin for an image, Trim otherwise; clicking it is no tap.
        QTest::mouseClick(card.actionButtons().last(), Qt::LeftButton);
        EXPECT_EQ(calls.size(), 1) << c.name;
        EXPECT_FALSE(calls.value(0).startsWith(QStringLiteral("openImageEditor"))) << c.name;
    }
}

TEST_F(RecentCardFixture, ContextMenusListTheKindsRowsAndOpenRevealThroughTheDesktop)
{
    const struct {
        const char* name;
        QStringList rows;
    } cases[] = {
        { "Quorlin Shot 1.png",
            { "Open", "Show in Folder", "-", "Extract Text (OCR)", "Pin to Screen", "-", "Move to Trash" } },
        { "Quorlin Recording 1.mp4", { "Trim", "Show in Folder", "-", "Trim / Export GIF...", "-", "Move to Trash" } },
        { "Quorlin Voice 1.m4a",
            { "Trim", "Show in Folder", "-", "Trim Voice Recording...", "Play", "-", "Move to Trash" } },
    };
    for (const auto& c : cases) {
        const QString path = addFile(QString::fromUtf8(c.name));
        QStringList calls;
        RecentDesignGridItem::Actions actions;
        actions.runOCR = [&](const QString& p) { calls << QStringLiteral("runOCR:") + p; };
        RecentDesignGridItem card(RecentCaptureItem(QUrl::fromLocalFile(path), QDateTime::currentDateTime()), actions);
        std::unique_ptr<QMenu> menu = card.makeContextMenu();
        EXPECT_EQ(menuRows(*menu), c.rows) << c.name;
        for (QAction* action : menu->actions())
            EXPECT_TRUE(action->isEnabled());
        menu->actions().at(1)->trigger();
        EXPECT_EQ(desktop->revealedPaths.last(), path);
    }

    const QString image = QDir(folder.path()).filePath(QStringLiteral("Quorlin Shot 1.png"));
    QStringList ocr;
    RecentDesignGridItem::Actions actions;
    actions.runOCR = [&](const QString& p) { ocr << p; };
    RecentDesignGridItem card(RecentCaptureItem(QUrl::fromLocalFile(image), QDateTime::currentDateTime()), actions);
    card.show();
    std::unique_ptr<QMenu> menu = card.makeContextMenu();
    menu->actions().at(0)->trigger();
    menu->actions().at(3)->trigger();
    EXPECT_EQ(desktop->openedUrls, QList<QUrl> { QUrl::fromLocalFile(image) });
    EXPECT_EQ(ocr, QStringList { image });
    // The View button opens with the default application too.
    QTest::mouseClick(card.actionButtons().first(), Qt::LeftButton);
    EXPECT_EQ(desktop->openedUrls.size(), 2);

    setPreferredAppLanguage(AppLanguage::korean);
    EXPECT_EQ(card.makeContextMenu()->actions().at(1)->text(), QStringLiteral("폴더에서 보기"));
}

TEST_F(RecentCardFixture, TrashMovesTheFileIntoTheDesktopTrashAndTheCardLeaves)
{
    double now = 500;
    MediaClock::setSource([&] { return now; });
    // A browser's download may carry any name: nothing of it reaches a shell.
    const QString path = addFile(QStringLiteral("Quorlin Shot $(touch pwned); rm x `id`.png"));
    QString trashed;
    RecentDesignGridItem::Actions actions;
    // The desktop's trash as the application keeps it, in a data folder of this test's own.
    QTemporaryDir dataHome;
    HomeTrash trash(dataHome.path());
    actions.deleteItem = [&](const QString& p) {
        if (const std::optional<QString> name = trash.moveToTrash(p))
            trashed = trash.folder() + QStringLiteral("/files/") + *name;
    };
    RecentCapturesContent content(store, actions);
    content.show();
    store.refresh();
    ASSERT_EQ(content.cards().size(), 1);
    QPointer<RecentDesignGridItem> card = content.cards().first();

    card->deleteHoverButton()->click();

    EXPECT_DOUBLE_EQ(CaptureHoverTooltipController::suppressedUntil(), 501);
    MediaClock::setSource({});
    EXPECT_FALSE(QFile::exists(path));
    // files/ with the file, info/ with its .trashinfo.
    const QFileInfo inTrash(trashed);
    EXPECT_TRUE(inTrash.fileName().startsWith(QStringLiteral("Quorlin Shot $(touch pwned); rm x `id`")));
    EXPECT_TRUE(inTrash.exists());
    EXPECT_EQ(inTrash.dir().dirName(), QStringLiteral("files"));
    EXPECT_TRUE(QFile::exists(
        inTrash.dir().filePath(QStringLiteral("../info/") + inTrash.fileName() + QStringLiteral(".trashinfo"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("pwned"))));
    EXPECT_TRUE(content.cards().isEmpty());
    EXPECT_TRUE(content.isShowingEmptyText());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return card.isNull();
    }));
}

// The pointer's arrival and departure ease in over 0.12 s: the card's border, the trash button's
// fade and red look, and the quick buttons' plates pass through the colours between, and the trash
// button goes only once it has faded out. Time is moved by hand.
TEST_F(RecentCardFixture, HoverChangesEaseInAndOutInsteadOfJumping)
{
    const QString path = addFile(QStringLiteral("Quorlin Shot 2025-01-01 10.00.00.000.png"));
    RecentDesignGridItem card(RecentCaptureItem(QUrl::fromLocalFile(path), QDateTime::currentDateTime()), {});
    card.show();
    const auto enter = [](QWidget* widget) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(widget, &event);
    };
    const auto leave = [](QWidget* widget) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    };
    const auto between = [](const QColor& c, const QColor& a, const QColor& b) {
        const auto inside
            = [](float v, float x, float y) { return v > std::min(x, y) + 0.002f && v < std::max(x, y) - 0.002f; };
        return (a.redF() == b.redF() || inside(c.redF(), a.redF(), b.redF()))
            && (a.greenF() == b.greenF() || inside(c.greenF(), a.greenF(), b.greenF()))
            && (a.blueF() == b.blueF() || inside(c.blueF(), a.blueF(), b.blueF()))
            && (a.alphaF() == b.alphaF() || inside(c.alphaF(), a.alphaF(), b.alphaF()));
    };

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QColor rest = card.borderColour();
        enter(&card);
        EXPECT_TRUE(card.isHovering());
        EXPECT_TRUE(card.deleteHoverButton()->isVisible());
        card.hoverFade()->jumpTo(60);
        const QColor halfway = card.borderColour();
        const qreal halfFade = card.deleteHoverButton()->fadeOpacity();
        EXPECT_GT(halfFade, 0.5) << "ease-out: more than half the way at half the time";
        EXPECT_LT(halfFade, 1.0);
        card.hoverFade()->jumpTo(120);
        const QColor hovered = card.borderColour();
        EXPECT_EQ(hovered, QColor::fromRgbF(0.227f, 0.271f, 0.329f));
        EXPECT_TRUE(between(halfway, rest, hovered));
        EXPECT_DOUBLE_EQ(card.deleteHoverButton()->fadeOpacity(), 1.0);

        // On the trash button: black turns red gradually.
        RecentDeleteButton* trash = card.deleteHoverButton();
        const QColor black = trash->fillColour();
        enter(trash);
        trash->deleteHoverFade()->jumpTo(40);
        const QColor reddening = trash->fillColour();
        trash->deleteHoverFade()->jumpTo(120);
        EXPECT_EQ(trash->fillColour(), QColor::fromRgbF(0.86f, 0.2f, 0.22f));
        EXPECT_TRUE(between(reddening, black, trash->fillColour()));
        leave(trash);
        trash->deleteHoverFade()->jumpTo(120);
        EXPECT_EQ(trash->fillColour(), black);

        // A quick button brightens the same way.
        RecentMiniActionButton* quick = card.actionButtons().first();
        const QColor plate = quick->plateColour();
        enter(quick);
        quick->hoverFade()->jumpTo(60);
        const QColor brightening = quick->plateColour();
        quick->hoverFade()->jumpTo(120);
        EXPECT_TRUE(between(brightening, plate, quick->plateColour()));
        leave(quick);
        quick->hoverFade()->jumpTo(120);
        EXPECT_EQ(quick->plateColour(), plate);

        // Off the card: the trash button fades and then goes.
        leave(&card);
        card.hoverFade()->jumpTo(60);
        EXPECT_TRUE(card.deleteHoverButton()->isVisible());
        EXPECT_TRUE(between(card.borderColour(), hovered, rest));
        card.hoverFade()->jumpTo(120);
        EXPECT_FALSE(card.deleteHoverButton()->isVisible());
        EXPECT_EQ(card.borderColour(), rest);
    }
}

TEST(RecentDateText, AgesReadInTheLargestWholeUnitInEachLanguage)
{
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc());
    const struct {
        qint64 secondsAgo;
        const char* english;
        const char* korean;
    } cases[] = {
        { 30, "30 sec. ago", "30초 전" },
        { 5 * 60 + 20, "5 min. ago", "5분 전" },
        { 3 * 3600 + 59 * 60, "3 hr. ago", "3시간 전" },
        { 2 * 86400 + 100, "2 days ago", "2일 전" },
        { 15 * 86400, "2 wk. ago", "2주 전" },
        { 400 * 86400, "1 yr. ago", "1년 전" },
    };
    for (const auto& c : cases) {
        const QDateTime date = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(RecentDateText::relative(date, now, QStringLiteral("en")), QString::fromUtf8(c.english));
        EXPECT_EQ(RecentDateText::relative(date, now, QStringLiteral("ko")), QString::fromUtf8(c.korean));
    }
}

TEST(RecentDateText, SingularFutureAndLongCountsReadAsEachLanguageWordsThem)
{
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc());
    const struct {
        const char* language;
        qint64 secondsAgo; // negative: still to come
        const char* expected;
    } cases[] = {
        { "en", 86400 + 5, "1 day ago" },
        { "en", -86400 - 5, "in 1 day" },
        { "en", -3 * 86400, "in 3 days" },
        { "en", 0, "0 sec. ago" },
        { "en", 1500LL * 365 * 86400, "1,500 yr. ago" },
        { "ko", -2 * 3600, "2시간 후" },
        { "ko", 1500LL * 365 * 86400, "1,500년 전" },
        { "km", 3 * 86400, "3 ថ្ងៃ\u200b\u200bមុន" },
        { "km", -40 * 86400, "1 ខែទៀត" },
        { "km", 1500LL * 365 * 86400, "1.500 ឆ្នាំ\u200bមុន" },
        { "ja", 5 * 60, "5 分前" },
        { "ja", -2 * 7 * 86400, "2 週間後" },
        { "zh", 45, "45秒前" },
        { "zh", -1 * 3600 - 9, "1小时后" },
        { "zh", 61 * 86400, "2个月前" },
        // An unknown code reads as English.
        { "xx", 7 * 60, "7 min. ago" },
    };
    for (const auto& c : cases) {
        const QDateTime date = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(RecentDateText::relative(date, now, QString::fromLatin1(c.language)), QString::fromUtf8(c.expected))
            << c.language << " " << c.secondsAgo;
    }
}
