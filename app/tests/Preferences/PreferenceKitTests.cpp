// The preferences' control kit: the value texts, the stepper's bounds, the dropdown's title and
// list, colour matching, the checkerboard, key rows and the corner picker.
#include <QuorlinApp/Preferences/Kit/AnyShape.h>
#include <QuorlinApp/Preferences/Kit/PBgPicker.h>
#include <QuorlinApp/Preferences/Kit/PCard.h>
#include <QuorlinApp/Preferences/Kit/PColorDots.h>
#include <QuorlinApp/Preferences/Kit/PCornerPicker.h>
#include <QuorlinApp/Preferences/Kit/PDropdown.h>
#include <QuorlinApp/Preferences/Kit/PFont.h>
#include <QuorlinApp/Preferences/Kit/PKeyCap.h>
#include <QuorlinApp/Preferences/Kit/PKeyRow.h>
#include <QuorlinApp/Preferences/Kit/PRow.h>
#include <QuorlinApp/Preferences/Kit/PSegmented.h>
#include <QuorlinApp/Preferences/Kit/PSlider.h>
#include <QuorlinApp/Preferences/Kit/PStepper.h>
#include <QuorlinApp/Preferences/Kit/PreferenceValueText.h>

#include <QuorlinCore/Localization/AppLanguage.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTest>

namespace {

template <typename T> PBinding<T> bindTo(T& stored, int* writes = nullptr)
{
    return PBinding<T> { [&stored] { return stored; },
        [&stored, writes](const T& value) {
            stored = value;
            if (writes)
                ++*writes;
        } };
}

} // namespace

TEST(PreferenceKit, ValueTextsTruncateAndKeepTheirUnits)
{
    const struct {
        QString shown;
        QString expected;
    } cases[] = {
        { PreferenceValueText::percent(0.1), "10%" },
        { PreferenceValueText::percent(0.25), "25%" },
        { PreferenceValueText::percent(0.249999), "24%" },
        { PreferenceValueText::percent(0.29), "29%" },
        { PreferenceValueText::percent(0.58), "58%" },
        { PreferenceValueText::percent(0.4), "40%" },
        { PreferenceValueText::seconds(0.4), "0.4s" },
        { PreferenceValueText::seconds(2.0), "2.0s" },
        { PreferenceValueText::seconds(0.3), "0.3s" },
        { PreferenceValueText::factor(2.0), "2.0×" },
        { PreferenceValueText::whole(130.9, "pt"), "130pt" },
        { PreferenceValueText::whole(-2.7), "-2" },
        { PreferenceValueText::whole(1e308, "pt"), "1000000000000000pt" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

TEST(PreferenceKit, StepperStaysInItsRangeAndPullsStrayValuesIn)
{
    const struct {
        qint64 stored;
        bool plus;
        qint64 expected;
    } cases[] = {
        { 5, true, 6 },
        { 5, false, 4 },
        { 10, true, 10 },
        { 1, false, 1 },
        { 0, false, 1 },
        { 0, true, 1 },
        { 12, true, 10 },
        { 12, false, 11 },
    };
    for (const auto& c : cases) {
        qint64 stored = c.stored;
        int writes = 0;
        PStepper stepper(bindTo(stored, &writes), 1, 10);
        EXPECT_EQ(stepper.shownValue(), QString::number(c.stored));
        (c.plus ? stepper.plusButton() : stepper.minusButton())->click();
        EXPECT_EQ(stored, c.expected) << c.stored << (c.plus ? " plus" : " minus");
        EXPECT_EQ(writes, 1) << "a click at a bound writes the same value again";
        EXPECT_EQ(stepper.shownValue(), QString::number(c.expected));
    }
    EXPECT_EQ(PStepper::decremented(std::numeric_limits<qint64>::min(), 1), 1);
    EXPECT_EQ(PStepper::incremented(std::numeric_limits<qint64>::max(), 10), 10);
}

TEST(PreferenceKit, DropdownWithoutAMatchHasAnEmptyTitleAndAChoiceRepairsIt)
{
    QString stored = QStringLiteral("gone");
    const QList<QPair<QString, QString>> options { { "a", "Alpha" }, { "b", "Beta" }, { "c", "Gamma" } };
    PDropdown dropdown(POptionList::of(bindTo(stored), options));
    dropdown.show();
    EXPECT_EQ(dropdown.currentLabel(), QString());

    dropdown.setExpanded(true);
    ASSERT_TRUE(dropdown.isExpanded());
    ASSERT_EQ(dropdown.rows().size(), 3);
    EXPECT_EQ(dropdown.checkedRow(), -1);
    for (QAbstractButton* row : dropdown.rows())
        EXPECT_GE(row->sizeHint().width(), 180);
    // The list opens below the control.
    EXPECT_GE(dropdown.rows().first()->mapToGlobal(QPoint(0, 0)).y(), dropdown.mapToGlobal(QPoint(0, 0)).y());

    dropdown.rows().at(1)->click();
    EXPECT_EQ(stored, QStringLiteral("b"));
    EXPECT_FALSE(dropdown.isExpanded());
    EXPECT_EQ(dropdown.currentLabel(), QStringLiteral("Beta"));

    dropdown.setExpanded(true);
    EXPECT_EQ(dropdown.checkedRow(), 1);
    dropdown.setExpanded(false);
    EXPECT_FALSE(dropdown.isExpanded());
}

TEST(PreferenceKit, SegmentedHighlightsTheMatchingSegmentOnly)
{
    int stored = 7;
    PSegmented segmented(POptionList::of(bindTo(stored), QList<QPair<int, QString>> { { 1, "One" }, { 2, "Two" } }));
    EXPECT_EQ(segmented.selectedIndex(), -1);
    segmented.segment(1)->click();
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(segmented.selectedIndex(), 1);
}

TEST(PreferenceKit, SliderMovesInStepsWithinItsRangeAndShowsTheCallersReading)
{
    double stored = 0.25;
    PSlider slider(bindTo(stored), 0.1, 0.4, 0.01, &PreferenceValueText::percent, 180);
    EXPECT_EQ(slider.reading(), QStringLiteral("25%"));
    EXPECT_EQ(slider.slider()->width(), 180);
    QTest::keyClick(slider.slider(), Qt::Key_End);
    EXPECT_DOUBLE_EQ(stored, 0.4);
    QTest::keyClick(slider.slider(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(stored, 0.39);
    EXPECT_EQ(slider.reading(), QStringLiteral("39%"));
    QTest::keyClick(slider.slider(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(stored, 0.1);

    // A stored value outside the range shows at the nearest end without being written.
    stored = 9.0;
    slider.refresh();
    EXPECT_EQ(slider.slider()->value(), slider.slider()->maximum());
    EXPECT_DOUBLE_EQ(stored, 9.0);
}

TEST(PreferenceKit, ColorDotsMatchBySRGBDistanceIgnoringAlpha)
{
    const QColor red = QColor::fromRgbF(0.8f, 0.2f, 0.2f);
    const struct {
        QColor bound;
        bool selected;
    } cases[] = {
        { QColor::fromRgbF(0.81f, 0.21f, 0.2f), true }, // 0.02
        { QColor::fromRgbF(0.82f, 0.22f, 0.2f), false }, // 0.04
        { QColor::fromRgbF(0.8f, 0.2f, 0.2f, 0.3f), true },
        { QColor::fromHsvF(0.0f, 0.75f, 0.8f), true }, // the same red, given in HSV
        { QColor(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PColorDots::isSelected(red, c.bound), c.selected) << c.bound.name().toStdString();

    QColor stored = QColor::fromRgbF(0.81f, 0.21f, 0.2f);
    PColorDots dots(bindTo(stored), { red, QColor(Qt::white) });
    ASSERT_EQ(dots.dots().size(), 2);
    EXPECT_TRUE(dots.dots().at(0)->isChecked());
    EXPECT_FALSE(dots.dots().at(1)->isChecked());
    dots.dots().at(1)->click();
    EXPECT_EQ(stored, QColor(Qt::white));
    EXPECT_FALSE(dots.dots().at(0)->isChecked());
    EXPECT_TRUE(dots.dots().at(1)->isChecked());

    PColorDots empty(bindTo(stored), {});
    EXPECT_TRUE(empty.dots().isEmpty());
}

TEST(PreferenceKit, CheckerboardIsFourByThreeWithALightTopLeftCell)
{
    const QColor light(200, 200, 200);
    const QColor dark(100, 100, 100);
    for (const QSize size : { QSize(42, 28), QSize(400, 90) }) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        PBgPicker::checkerboard(painter, QRectF(QPointF(0, 0), size), light, dark);
        painter.end();
        const qreal cellWidth = size.width() / 4.0;
        const qreal cellHeight = size.height() / 3.0;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                const QPoint centre(int(cellWidth * (column + 0.5)), int(cellHeight * (row + 0.5)));
                EXPECT_EQ(image.pixelColor(centre), (row + column) % 2 == 0 ? light : dark)
                    << size.width() << " " << row << "," << column;
            }
        }
    }
}

TEST(PreferenceKit, KeyRowShowsCapsAndASlashAsText)
{
    PKeyRow row(QStringLiteral("Undo / Redo"), { "A", "/", "B" });
    const QList<QWidget*> items = row.keyItems();
    ASSERT_EQ(items.size(), 3);
    ASSERT_NE(qobject_cast<PKeyCap*>(items.at(0)), nullptr);
    EXPECT_EQ(qobject_cast<PKeyCap*>(items.at(0))->label(), QStringLiteral("A"));
    ASSERT_NE(qobject_cast<QLabel*>(items.at(1)), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(items.at(1))->text(), QStringLiteral("/"));
    EXPECT_EQ(qobject_cast<PKeyCap*>(items.at(2))->label(), QStringLiteral("B"));
    // At least 22 wide; a long caption grows the cap.
    EXPECT_EQ(PKeyCap(QString()).sizeHint().width(), 22);
    EXPECT_GT(PKeyCap(QStringLiteral("Space")).sizeHint().width(), 22);
    EXPECT_TRUE(PKeyRow(QStringLiteral("Nothing"), {}).keyItems().isEmpty());
}

TEST(PreferenceKit, PickersShowExactlyOneSelectedChoice)
{
    WebcamPIPWindow::Corner corner = WebcamPIPWindow::Corner::bottomRight;
    PCornerPicker picker(bindTo(corner));
    const auto selectedTiles = [&] {
        int count = 0;
        for (QAbstractButton* tile : picker.tiles())
            count += tile->isChecked() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(selectedTiles(), 1);
    EXPECT_TRUE(picker.corner(WebcamPIPWindow::Corner::bottomRight)->isChecked());
    picker.corner(WebcamPIPWindow::Corner::topLeft)->click();
    EXPECT_EQ(corner, WebcamPIPWindow::Corner::topLeft);
    EXPECT_EQ(selectedTiles(), 1);
    EXPECT_TRUE(picker.corner(WebcamPIPWindow::Corner::topLeft)->isChecked());
    // The top-left tile sits in the miniature's top-left quarter.
    EXPECT_LT(picker.corner(WebcamPIPWindow::Corner::topLeft)->geometry().center().x(), 31);
    EXPECT_LT(picker.corner(WebcamPIPWindow::Corner::topLeft)->geometry().center().y(), 22);

    LectureTheme theme = LectureTheme::whiteboard;
    PBgPicker themes(bindTo(theme));
    EXPECT_EQ(themes.options().size(), 4);
    EXPECT_EQ(themes.selectedTheme(), LectureTheme::whiteboard);
    themes.options().at(3)->click();
    EXPECT_EQ(theme, LectureTheme::slideDeck);
    EXPECT_EQ(themes.selectedTheme(), LectureTheme::slideDeck);
}

TEST(PreferenceKit, ThemeNamesFitTheirOptionsInEveryLanguage)
{
    const struct {
        AppLanguage language;
        QStringList names;
    } languages[] = {
        { AppLanguage::english, { "Transparent", "Blackboard", "Whiteboard", "Slide Deck" } },
        { AppLanguage::korean, { "투명", "칠판", "화이트", "슬라이드" } },
        // The Khmer interface shows the English names, each whole.
        { AppLanguage::khmer, { "Transparent", "Blackboard", "Whiteboard", "Slide Deck" } },
    };
    for (const auto& c : languages) {
        SCOPED_TRACE(rawValue(c.language).toStdString());
        setPreferredAppLanguage(c.language);
        LectureTheme theme = LectureTheme::blackboard;
        PBgPicker themes(bindTo(theme));
        QStringList names;
        for (QAbstractButton* option : themes.options()) {
            names.append(option->text());
            // Whole in the bolder face a chosen option takes: nothing to cut.
            const qreal text = QFontMetricsF(PFont::system(10.5, QFont::DemiBold)).horizontalAdvance(option->text());
            EXPECT_LE(text, option->width()) << option->text().toStdString();
        }
        EXPECT_EQ(names, c.names);
    }
    setPreferredAppLanguage(AppLanguage::english);
}

TEST(PreferenceKit, CardsAndRowsShowTheirTextsAsGiven)
{
    PCard card(QStringLiteral("Scroll capture"), QStringLiteral("sub"));
    EXPECT_EQ(card.labelWidget()->text(), QStringLiteral("SCROLL CAPTURE"));
    PCard korean(QStringLiteral("스크롤 캡쳐"));
    EXPECT_EQ(korean.labelWidget()->text(), QStringLiteral("스크롤 캡쳐"));
    PCard bare;
    EXPECT_EQ(bare.labelWidget(), nullptr);

    // A path from outside is never read as markup.
    PRow row(QStringLiteral("<b>x</b>"), QString(), true, nullptr);
    EXPECT_EQ(row.labelWidget()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.hintWidget(), nullptr);
}

TEST(PreferenceKit, ChalkTitleUsesAnInstalledHandwritingFaceOrTheHeavySans)
{
    const QFont font = PFont::chalkTitle(28);
    if (QFontDatabase::hasFamily(QStringLiteral("Gaegu")))
        EXPECT_EQ(font.family(), QStringLiteral("Gaegu"));
    else if (QFontDatabase::hasFamily(QStringLiteral("Nanum Pen Script")))
        EXPECT_EQ(font.family(), QStringLiteral("Nanum Pen Script"));
    else
        EXPECT_EQ(font.weight(), QFont::Black);
    EXPECT_EQ(font.pixelSize(), 28);
}

TEST(PreferenceKit, AnyShapeGivesTheWrappedShapesPath)
{
    const QRectF rect(0, 0, 40, 20);
    const QPainterPath circle = AnyShape::circle().path(rect);
    EXPECT_EQ(circle.boundingRect(), QRectF(10, 0, 20, 20));
    const QPainterPath rounded = AnyShape::roundedRectangle(4).path(rect);
    EXPECT_EQ(rounded.boundingRect(), rect);
    EXPECT_FALSE(rounded.contains(QPointF(0.2, 0.2)));
    EXPECT_TRUE(rounded.contains(QPointF(20, 10)));
}
