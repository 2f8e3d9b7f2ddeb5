#include "CapturePanelTestSupport.h"

#include <QuorlinApp/CapturePanel/CapturePanelDeck.h>
#include <QuorlinApp/CapturePanel/CardDragHandle.h>
#include <QuorlinCore/CapturePanel/CapturePanelRegistry.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using Card = CapturePanelCardID;

TEST(CapturePanelDeck, EachEditionShowsItsCardsInRegistryOrderWithoutWritingAnything)
{
    const struct {
        const char* edition;
        QStringList cards;
    } cases[] = {
        { "combo", { "lecture", "capture", "record", "recent" } },
        { "capture", { "capture", "recent" } },
        { "recording", { "record", "recent" } },
        { "lecture", { "lecture" } },
    };
    for (const auto& c : cases) {
        PanelEditionScope edition(QString::fromLatin1(c.edition));
        CapturePanelDeck deck;
        deck.syncCardOrderWithCurrentEdition();
        EXPECT_EQ(rawValues(deck.cardOrder()), c.cards) << c.edition;
        EXPECT_TRUE(deck.collapsedCards().isEmpty()) << c.edition;
        EXPECT_FALSE(storedPanelValue(CapturePanelCardLayout::cardOrderKey).isValid()) << c.edition;
        EXPECT_FALSE(storedPanelValue(CapturePanelCardLayout::collapsedCardsKey).isValid()) << c.edition;
    }
}

TEST(CapturePanelDeck, StoredOrderIsUsedOnlyWhenItIsAPermutationOfTheOfferedCards)
{
    const struct {
        const char* edition;
        QVariant stored;
        QStringList shown;
    } cases[] = {
        { "recording", QStringList { "recent", "record" }, { "recent", "record" } },
        // Four cards stored, two offered: the registry order, and the stored value stays.
        { "capture", QStringList { "lecture", "capture", "record", "recent" }, { "capture", "recent" } },
        { "combo", QStringList { "capture", "capture", "record", "recent" },
            { "lecture", "capture", "record", "recent" } },
        // A text that names no card is dropped before the comparison.
        { "combo", QStringList { "recent", "bogus", "record", "capture", "lecture" },
            { "recent", "record", "capture", "lecture" } },
        { "combo", QStringList { "Recent", "record", "capture", "lecture" },
            { "lecture", "capture", "record", "recent" } },
        { "combo", QVariantList { 1, 2, 3, 4 }, { "lecture", "capture", "record", "recent" } },
        { "combo", QStringLiteral("recent,record,capture,lecture"), { "lecture", "capture", "record", "recent" } },
    };
    for (const auto& c : cases) {
        PanelEditionScope edition(QString::fromLatin1(c.edition));
        storePanelValue(CapturePanelCardLayout::cardOrderKey, c.stored);
        CapturePanelDeck deck;
        deck.syncCardOrderWithCurrentEdition();
        EXPECT_EQ(rawValues(deck.cardOrder()), c.shown) << c.edition << qPrintable(c.stored.toStringList().join(','));
        EXPECT_EQ(storedPanelValue(CapturePanelCardLayout::cardOrderKey), c.stored) << "appearing rewrote the order";
    }
}

TEST(CapturePanelDeck, CollapsedCardsArePrunedToTheOfferedOnesWhenThePanelAppears)
{
    PanelEditionScope edition(QStringLiteral("capture"));
    storePanelValue(CapturePanelCardLayout::collapsedCardsKey, QStringList { "lecture", "recent", "nothing" });
    CapturePanelDeck deck;
    EXPECT_EQ(deck.collapsedCards(), (QSet<Card> { Card::lecture, Card::recent }));
    deck.syncCardOrderWithCurrentEdition();
    EXPECT_EQ(deck.collapsedCards(), QSet<Card> { Card::recent });
    EXPECT_EQ(storedPanelValue(CapturePanelCardLayout::collapsedCardsKey).toStringList(), QStringList { "recent" });

    // Nothing left to prune: appearing again writes nothing.
    storePanelValue(CapturePanelCardLayout::collapsedCardsKey, QStringList { "recent", "sentinel" });
    deck.syncCardOrderWithCurrentEdition();
    EXPECT_EQ(storedPanelValue(CapturePanelCardLayout::collapsedCardsKey).toStringList(),
        (QStringList { "recent", "sentinel" }));
}

TEST(CapturePanelDeck, CollapsingIsStoredAtOnceAndSurvivesANewDeck)
{
    PanelEditionScope edition(QStringLiteral("combo"));
    {
        CapturePanelDeck deck;
        deck.toggleCardCollapsed(Card::record);
        deck.toggleCardCollapsed(Card::lecture);
        EXPECT_EQ(storedPanelValue(CapturePanelCardLayout::collapsedCardsKey).toStringList(),
            (QStringList { "lecture", "record" }));
        deck.toggleCardCollapsed(Card::lecture);
        EXPECT_EQ(storedPanelValue(CapturePanelCardLayout::collapsedCardsKey).toStringList(), QStringList { "record" });
    }
    CapturePanelDeck reopened;
    EXPECT_EQ(reopened.collapsedCards(), QSet<Card> { Card::record });
}

TEST(CapturePanelDeck, DragMovesOnePlacePerChangeAndStoresEachStepAtOnce)
{
    PanelEditionScope edition(QStringLiteral("combo"));
    CapturePanelDeck deck;
    CardDragHandle handle(Card::lecture, deck);
    QSignalSpy moves(&deck, &CapturePanelDeck::cardOrderChanged);
    const auto stored = [] { return storedPanelValue(CapturePanelCardLayout::cardOrderKey).toStringList(); };

    // 30 points down: one place down, written at once.
    handle.dragChanged(30);
    EXPECT_EQ(deck.draggingCard(), Card::lecture);
    EXPECT_EQ(stored(), (QStringList { "capture", "lecture", "record", "recent" }));
    // Back to less than 24 points below the start: up again.
    handle.dragChanged(23.9);
    EXPECT_EQ(stored(), (QStringList { "lecture", "capture", "record", "recent" }));
    // A jump from step 0 to step 3 moves one place only, and records step 3.
    handle.dragChanged(72);
    EXPECT_EQ(handle.lastStep(), 3);
    EXPECT_EQ(stored(), (QStringList { "capture", "lecture", "record", "recent" }));
    // Step 2 after step 3: one place up.
    handle.dragChanged(48);
    EXPECT_EQ(stored(), (QStringList { "lecture", "capture", "record", "recent" }));
    // Same step: nothing.
    handle.dragChanged(50);
    EXPECT_EQ(moves.count(), 4);
    // Past the top: the card stays first, nothing animates or is written.
    storePanelValue(CapturePanelCardLayout::cardOrderKey, QStringList { "sentinel" });
    handle.dragChanged(-30);
    EXPECT_EQ(moves.count(), 4);
    EXPECT_EQ(stored(), QStringList { "sentinel" });

    // The end of the drag writes the order once more and forgets the drag.
    handle.dragEnded();
    EXPECT_EQ(stored(), (QStringList { "lecture", "capture", "record", "recent" }));
    EXPECT_EQ(deck.draggingCard(), std::nullopt);
    EXPECT_EQ(handle.lastStep(), 0);

    CapturePanelDeck reopened;
    EXPECT_EQ(rawValues(reopened.cardOrder()), (QStringList { "lecture", "capture", "record", "recent" }));
}

TEST(CapturePanelDeck, APointerDragOnTheHandleReordersAndATinyOneIsNoDrag)
{
    PanelEditionScope edition(QStringLiteral("combo"));
    CapturePanelDeck deck;
    CardDragHandle handle(Card::capture, deck);
    handle.show();
    const QPoint start = handle.rect().center();

    // Under 3 points of travel: no drag, nothing written.
    QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent nudge(QEvent::MouseMove, QPointF(start + QPoint(0, 2)),
        handle.mapToGlobal(QPointF(start + QPoint(0, 2))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&handle, &nudge);
    EXPECT_EQ(deck.draggingCard(), std::nullopt);
    QTest::mouseRelease(&handle, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 2));
    EXPECT_FALSE(storedPanelValue(CapturePanelCardLayout::cardOrderKey).isValid());

    // 26 points down: the capture card goes below the record card.
    QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent drag(QEvent::MouseMove, QPointF(start + QPoint(0, 26)),
        handle.mapToGlobal(QPointF(start + QPoint(0, 26))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&handle, &drag);
    EXPECT_EQ(deck.draggingCard(), Card::capture);
    QTest::mouseRelease(&handle, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 26));
    EXPECT_EQ(deck.draggingCard(), std::nullopt);
    EXPECT_EQ(storedPanelValue(CapturePanelCardLayout::cardOrderKey).toStringList(),
        (QStringList { "lecture", "record", "capture", "recent" }));
}

TEST(CapturePanelDeck, TitlesComeFromTheRegistryAndFallBackToTheRawValue)
{
    PanelEditionScope edition(QStringLiteral("combo"));
    EXPECT_EQ(CapturePanelCardLayout::title(Card::recent), QStringLiteral("Recent Captures & Recordings"));
    EXPECT_EQ(CapturePanelCardLayout::title(Card::record), QStringLiteral("Recording"));
    const auto registered = CapturePanelRegistry::shared().descriptor(Card::record);
    ASSERT_TRUE(registered.has_value());
    CapturePanelRegistry::shared().unregister(Card::record);
    EXPECT_EQ(CapturePanelCardLayout::title(Card::record), QStringLiteral("record"));
    CapturePanelRegistry::shared().registerCard(*registered);
}
