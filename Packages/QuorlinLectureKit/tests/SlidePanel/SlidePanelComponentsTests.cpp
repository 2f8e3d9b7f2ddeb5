// The slide panel's resize handle, thumbnail card and tooltip as widgets on the offscreen
// platform.
#include <QuorlinLectureKit/SlidePanel/SlidePanelResizeHandle.h>
#include <QuorlinLectureKit/SlidePanel/SlidePanelThumbnailCard.h>
#include <QuorlinLectureKit/SlidePanel/SlidePanelTooltip.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinLectureKit/Thumbnails/SlideThumbnailRenderSettingsProviding.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Drawing/DrawnItem.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipWindow.h>

#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

class CardSettings : public SlideThumbnailRenderSettingsProviding {
public:
    LectureTheme lectureTheme() const override { return theme; }
    SlideDeckLoader* slideDeckLoader() const override { return &deck; }
    BlackboardPagesStore* blackboardPagesStore() const override { return &store; }

    LectureTheme theme = LectureTheme::blackboard;
    mutable SlideDeckLoader deck;
    mutable BlackboardPagesStore store;
};

DrawnItem stroke()
{
    return DrawnItem(QUuid::createUuid(), DrawShape::line({ 0, 0.5 }, { 1, 0.5 }), Qt::red, std::nullopt, 0.05, false,
        DrawFillStyle::solid, DrawLineStyle::solid, false, 1.0, 0.0, std::nullopt);
}

} // namespace

TEST(SlidePanelResizeHandle, PressWithoutMoveIsADragAndMovesReportTranslations)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    QStringList calls;
    SlidePanelResizeHandle handle(
        SlidePanelResizeEdges { SlidePanelResizeEdges::top | SlidePanelResizeEdges::left }, true,
        [&] { calls << QStringLiteral("begin"); },
        [&](QSizeF t) { calls << QStringLiteral("update %1,%2").arg(t.width()).arg(t.height()); },
        [&] { calls << QStringLiteral("end"); }, defaults);
    handle.resize(20, 20);
    handle.show();

    QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(handle.isDragging());
    QTest::mouseRelease(&handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(handle.isDragging());
    EXPECT_EQ(calls, (QStringList { QStringLiteral("begin"), QStringLiteral("update 0,0"), QStringLiteral("end") }));

    // A second drag begins once more and reports its movement since its own press.
    calls.clear();
    QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 2), handle.mapToGlobal(QPointF(12, 2)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&handle, &move);
    QTest::mouseRelease(&handle, Qt::LeftButton, Qt::NoModifier, QPoint(12, 2));
    EXPECT_EQ(calls,
        (QStringList { QStringLiteral("begin"), QStringLiteral("update 0,0"), QStringLiteral("update 7,-3"),
            QStringLiteral("end") }));
    EXPECT_EQ(handle.edges(), SlidePanelResizeEdges { 5 });

    // The grip's theme comes from the stored text: only "light" is light.
    EXPECT_FALSE(handle.usesLightTheme());
    defaults.setValue(QStringLiteral("lectureChromeTheme"), QStringLiteral("sepia"));
    EXPECT_FALSE(handle.usesLightTheme());
    defaults.setValue(QStringLiteral("lectureChromeTheme"), QStringLiteral("light"));
    EXPECT_TRUE(handle.usesLightTheme());
}

TEST(SlidePanelThumbnailCard, LabelsHuesAndBackgrounds)
{
    struct LabelCase {
        int index;
        const char* label;
    } labels[] = { { 0, "01" }, { 9, "10" }, { 99, "100" } };
    for (const LabelCase& c : labels)
        EXPECT_EQ(SlidePanelThumbnailCard::pageLabel(c.index), QString::fromLatin1(c.label));

    EXPECT_NEAR(SlidePanelThumbnailCard::baseColor(2, 0.35, 0.28).hsvHueF(), 60.0 / 360, 0.002);
    EXPECT_EQ(SlidePanelThumbnailCard::baseColor(12, 0.35, 0.28), SlidePanelThumbnailCard::baseColor(0, 0.35, 0.28));
    EXPECT_TRUE(SlidePanelThumbnailCard::baseColor(std::numeric_limits<int>::max(), 0.4, 0.18).isValid());

    CardSettings settings;
    settings.store.ensurePageExists(3);
    BlackboardPageState inked;
    inked.items.append(stroke());
    settings.store.replacePage(3, inked);
    SlidePanelThumbnailCard empty(settings, LectureChromeTheme::dark, 2, false, {}, false, {});
    SlidePanelThumbnailCard drawn(settings, LectureChromeTheme::dark, 3, false, {}, false, {});
    EXPECT_TRUE(empty.usesFallbackGradient());
    EXPECT_FALSE(drawn.usesFallbackGradient());
    EXPECT_EQ(empty.deckSignature(), QStringLiteral("_#0@2"));

    // The empty board page is drawn on its hue's gradient, not black.
    empty.resize(220, 124);
    const QImage picture = empty.grab().toImage();
    const QColor corner = picture.pixelColor(picture.width() - 10, picture.height() / 2);
    EXPECT_NE(corner, QColor(Qt::black));
}

TEST(SlidePanelThumbnailCard, DeleteOnlyWhenAllowedAndTapCalls)
{
    setPreferredAppLanguage(AppLanguage::english);
    CardSettings settings;
    int taps = 0;
    int deletes = 0;
    for (const bool canDelete : { false, true }) {
        SlidePanelThumbnailCard card(
            settings, LectureChromeTheme::light, 0, true, [&] { ++taps; }, canDelete, [&] { ++deletes; });
        card.resize(220, 124);
        card.show();
        QEnterEvent enter(QPointF(100, 60), QPointF(100, 60), card.mapToGlobal(QPointF(100, 60)));
        QApplication::sendEvent(&card, &enter);
        EXPECT_TRUE(card.hovering());
        EXPECT_EQ(card.deleteButton()->isVisible(), canDelete);

        std::unique_ptr<QMenu> menu(card.makeContextMenu(nullptr));
        if (canDelete) {
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Delete Page"));
            menu->actions().first()->trigger();
            EXPECT_EQ(deletes, 1);
            QTest::mouseClick(card.deleteButton(), Qt::LeftButton);
            EXPECT_EQ(deletes, 2);
        } else {
            EXPECT_TRUE(menu->actions().isEmpty());
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);
        EXPECT_FALSE(card.deleteButton()->isVisible());
        QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    }
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(deletes, 2);
}

TEST(SlidePanelTooltip, BubbleGeometry)
{
    const QRectF visible(0, 0, 1920, 1050); // y-up
    using C = SlidePanelTooltipController;
    // A one-word text: at least 72 × 22.
    const auto small
        = C::bubbleFrame(QStringLiteral("Hi"), QRectF(500, 500, 0, 0), visible, SlidePanelTooltipPlacement::above);
    ASSERT_TRUE(small);
    EXPECT_GE(small->width(), 72);
    EXPECT_GE(small->height(), 22);
    // Above: bottom 8 over the anchor, centred on it.
    EXPECT_EQ(small->bottom() - small->height(), 508);
    EXPECT_NEAR(small->center().x(), 500, 0.5);
    // Near the top, above flips below, 8 under the anchor.
    const auto flipped
        = C::bubbleFrame(QStringLiteral("Hi"), QRectF(500, 1040, 0, 0), visible, SlidePanelTooltipPlacement::above);
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->y() + flipped->height(), 1040 - 8);
    // Near the bottom, below flips above.
    const auto up
        = C::bubbleFrame(QStringLiteral("Hi"), QRectF(500, 10, 0, 0), visible, SlidePanelTooltipPlacement::below);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->y(), 18);
    // At the left edge the bubble starts 8 inside.
    const auto left = C::bubbleFrame(
        QStringLiteral("Delete Page"), QRectF(0, 500, 0, 0), visible, SlidePanelTooltipPlacement::above);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->x(), 8);
    // A visible frame 150 wide allows at most 140.
    const auto narrow = C::bubbleFrame(QStringLiteral("a rather long tooltip text that has to wrap"),
        QRectF(75, 500, 0, 0), QRectF(0, 0, 150, 1000), SlidePanelTooltipPlacement::above);
    ASSERT_TRUE(narrow);
    EXPECT_LE(narrow->width(), 140);
    // Geometry that is not finite shows nothing.
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    EXPECT_FALSE(
        C::bubbleFrame(QStringLiteral("Hi"), QRectF(nan, 0, 0, 0), visible, SlidePanelTooltipPlacement::above));
    EXPECT_FALSE(C::bubbleFrame(
        QStringLiteral("Hi"), QRectF(0, 0, 0, 0), QRectF(0, 0, nan, 10), SlidePanelTooltipPlacement::above));
}

TEST(SlidePanelTooltip, OneClickThroughBubbleFollowsHover)
{
    // Dismissing before anything showed makes the window and leaves it hidden.
    SlidePanelTooltip::dismiss();
    QuorlinTooltipWindow* window = SlidePanelTooltipController::shared().window();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->testAttribute(Qt::WA_TransparentForMouseEvents));

    QWidget host;
    host.resize(400, 200);
    auto* first = new QWidget(&host);
    first->setGeometry(20, 100, 60, 30);
    auto* second = new QWidget(&host);
    second->setGeometry(300, 100, 60, 30);
    slidePanelTooltip(first, QStringLiteral("First"));
    SlidePanelTooltipModifier* disabled = slidePanelTooltip(second, QStringLiteral("Second"));
    host.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(first, &enter);
    EXPECT_TRUE(window->isVisible());
    const QRect firstPlace = window->geometry();
    QApplication::sendEvent(second, &enter);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->geometry().x(), firstPlace.x());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(second, &leave);
    EXPECT_FALSE(window->isVisible());

    // Disabled: hovering never shows it.
    disabled->setEnabled(false);
    QApplication::sendEvent(second, &enter);
    EXPECT_FALSE(window->isVisible());
    // The view going away takes the bubble with it.
    QApplication::sendEvent(first, &enter);
    EXPECT_TRUE(window->isVisible());
    first->hide();
    EXPECT_FALSE(window->isVisible());
}
