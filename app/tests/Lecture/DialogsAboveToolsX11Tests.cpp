// What Quorlin asks while the teacher draws or presents, answered as a user does on a real X
// server: the deck questions and alerts come up above the drawing canvas and take the click on
// their button; the bottom bar's Load opens its dialog above the stage on the control display, in
// the current deck's folder, and a path typed into its file name arrives whole while no tool,
// colour or ink changes; Escape there closes the dialog only. Several rounds in one launch, with
// the real global input monitor (the keys are read and grabbed as in the running application).
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Controller/ModeController.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Drawing/DrawingView.h>
#include <QuorlinApp/Drawing/DrawingWindow.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Lecture/SlideDeckOpening.h>
#include <QuorlinApp/Preferences/PreferencesWindowHost.h>
#include <QuorlinApp/Presentation/BottomChrome/BottomBarView.h>
#include <QuorlinApp/Presentation/PresentationChromeWindow.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include "DeckFixtures.h"
#include "Lecture/LiesAbove.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

using namespace X11Test::Keycodes;
constexpr int colourKey2 = 11;
// The X keycode (US layout) and whether Shift is needed for a character of a path.
std::optional<std::pair<int, bool>> keyFor(QChar c)
{
    static const QString row1 = QStringLiteral("qwertyuiop");
    static const QString row2 = QStringLiteral("asdfghjkl");
    static const QString row3 = QStringLiteral("zxcvbnm");
    const QChar lower = c.toLower();
    const bool upper = c != lower;
    if (const qsizetype i = row1.indexOf(lower); i >= 0)
        return std::pair { 24 + int(i), upper };
    if (const qsizetype i = row2.indexOf(lower); i >= 0)
        return std::pair { 38 + int(i), upper };
    if (const qsizetype i = row3.indexOf(lower); i >= 0)
        return std::pair { 52 + int(i), upper };
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
        return std::pair { 10 + (c.unicode() - '1'), false };
    switch (c.unicode()) {
    case '0':
        return std::pair { 19, false };
    case '/':
        return std::pair { 61, false };
    case '.':
        return std::pair { 60, false };
    case '-':
        return std::pair { 20, false };
    case '_':
        return std::pair { 20, true };
    default:
        return std::nullopt;
    }
}

bool typeText(const QString& text)
{
    for (const QChar c : text) {
        const auto key = keyFor(c);
        if (!key
            || !X11Test::typeKeyCombination(
                key->second ? QList<int> { shiftKey } : QList<int> {}, key->first, std::chrono::milliseconds(30)))
            return false;
    }
    return true;
}

bool clickOver(const QPoint& global)
{
    if (!X11Test::movePointerTo(global.x(), global.y()))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    if (!X11Test::pressButton(1))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    return X11Test::releaseButton(1);
}

template <typename Dialog> Dialog* visibleTopLevel(const std::function<bool(Dialog*)>& matches = {})
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<Dialog*>(widget);
        if (dialog && dialog->isVisible() && (!matches || matches(dialog)))
            return dialog;
    }
    return nullptr;
}

int inkItems(AppDelegate& delegate)
{
    int count = 0;
    for (DrawingWindow* window : delegate.windowSet().drawingWindows())
        count += int(window->drawingView()->items().size());
    return count;
}

// Answers our alerts as a user does, from inside whatever event loop runs them (an alert waits in
// a loop of its own): once the alert with the expected message is up, active and above the tool
// surface on the server, it types a colour key at it, then clicks the named button. What it saw
// is kept for the test to check.
class AlertAnswerer : public QObject {
public:
    struct Seen {
        QString message;
        bool above = false;
        bool active = false;
    };

    explicit AlertAnswerer(std::function<QWidget*()> surface)
        : surface_(std::move(surface))
    {
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, &AlertAnswerer::tick);
        timer_.start();
    }

    void expect(const QString& message, const QString& button) { queue_.append({ message, button }); }
    bool done() const { return queue_.isEmpty(); }
    QList<Seen> seen;

private:
    void tick()
    {
        if (queue_.isEmpty() || inTick_)
            return;
        const auto [message, buttonText] = queue_.first();
        QMessageBox* box = visibleTopLevel<QMessageBox>([&](QMessageBox* b) { return b->text() == message; });
        if (!box) {
            waiting_.invalidate();
            return;
        }
        if (!waiting_.isValid())
            waiting_.start();
        QWidget* surface = surface_();
        const bool above = !surface || liesAbove(box, surface);
        const bool active = box->isActiveWindow();
        if ((!above || !active) && waiting_.elapsed() < QuorlinTest::loadedMachineCeilingMs)
            return;
        inTick_ = true;
        seen.append({ message, above, active });
        X11Test::typeKeyCombination({}, colourKey2);
        QAbstractButton* target = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == buttonText)
                target = button;
        }
        if (target)
            clickOver(target->mapToGlobal(target->rect().center()));
        queue_.removeFirst();
        waiting_.invalidate();
        inTick_ = false;
    }

    std::function<QWidget*()> surface_;
    QTimer timer_;
    QList<std::pair<QString, QString>> queue_;
    QElapsedTimer waiting_;
    bool inTick_ = false;
};

QString writeDeck(const QString& path, const QColor& fill, int pages)
{
    QList<DeckFixtures::Page> list;
    for (int i = 0; i < pages; ++i) {
        DeckFixtures::Page page;
        page.size = QSizeF(960, 540);
        page.fill = fill;
        list << page;
    }
    return DeckFixtures::writeFile(path, DeckFixtures::pdf(list)) ? path : QString();
}

bool deckIs(AppSettings& settings, const QString& path, int pages)
{
    const auto source = settings.slideDeckLoader()->sourceURL();
    return source && QFileInfo(source->toLocalFile()).canonicalFilePath() == QFileInfo(path).canonicalFilePath()
        && settings.slideDeckLoader()->pageCount() == pages;
}

} // namespace

// Drawing on a deck, the teacher hands Quorlin a damaged PDF, then another deck: each question
// and alert comes up above the canvas, owns the keyboard (a colour key typed at it changes no
// colour) and takes the click on its button; the canvas keeps no ink from those clicks.
TEST(DialogsAboveToolsX11, DeckQuestionsWhileDrawingAreAnsweredByAClick)
{
    QUORLIN_REQUIRE_X11();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = writeDeck(dir.filePath(QStringLiteral("first.pdf")), QColor(220, 200, 120), 2);
    const QString second = writeDeck(dir.filePath(QStringLiteral("second.pdf")), QColor(120, 200, 220), 3);
    const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(broken, "%PDF-1.4\nnot a document"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    const QString slides = dir.filePath(QStringLiteral("slides.pptx"));
    ASSERT_TRUE(DeckFixtures::makePptxWithNotes(slides, 2, DeckFixtures::officeProfile()));

    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setLanguage(AppLanguage::english);
    delegate.slideDeckOpening().loadSlideDeck(QUrl::fromLocalFile(first), true, false);
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return deckIs(settings, first, 2) && settings.mode() == OverlayMode::draw; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.modeController().controlDrawingWindow(); }));
    const QColor colour = settings.drawColor();

    AlertAnswerer answerer([&]() -> QWidget* { return delegate.modeController().controlDrawingWindow(); });
    struct Round {
        QString deck;
        QString replaceWith;
        bool fails;
        QString expectedDeck;
        int expectedPages;
    };
    const Round rounds[] = {
        { broken, QStringLiteral("Replace"), true, first, 2 },
        { second, QStringLiteral("Replace"), false, second, 3 },
        { broken, QStringLiteral("Replace"), true, second, 3 },
        { first, QStringLiteral("Cancel"), false, second, 3 },
        // A PowerPoint deck: the question comes before its conversion.
        { slides, QStringLiteral("Replace"), false, slides, 2 },
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(qPrintable(QFileInfo(round.deck).fileName() + QLatin1Char(' ') + round.replaceWith));
        const int inkBefore = inkItems(delegate);
        answerer.expect(QStringLiteral("Replace the current slide deck?"), round.replaceWith);
        if (round.fails)
            answerer.expect(QStringLiteral("Couldn't open slide deck"), QStringLiteral("OK"));
        const qsizetype seenBefore = answerer.seen.size();
        delegate.openFiles({ round.deck });
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return answerer.done() && !delegate.slideDeckOpening().isBusy(); },
            4 * QuorlinTest::loadedMachineCeilingMs))
            << "a question was never answered";
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return deckIs(settings, round.expectedDeck, round.expectedPages); }));
        for (qsizetype i = seenBefore; i < answerer.seen.size(); ++i) {
            EXPECT_TRUE(answerer.seen.at(i).above)
                << qPrintable(answerer.seen.at(i).message) << " lay under the canvas";
            EXPECT_TRUE(answerer.seen.at(i).active) << qPrintable(answerer.seen.at(i).message) << " had no keyboard";
        }
        EXPECT_EQ(settings.drawColor(), colour) << "a colour key typed at the alert changed the colour";
        EXPECT_EQ(settings.mode(), OverlayMode::draw);
        if (!round.fails && round.replaceWith == QLatin1String("Cancel")) {
            EXPECT_EQ(inkItems(delegate), inkBefore) << "the click on the alert drew on the canvas";
        }
    }
    settings.setMode(OverlayMode::none);
    delegate.applicationWillTerminate();
}

// Presenting on two displays, the bottom bar's Load: the dialog lies above the stage on the
// control display and starts in the current deck's folder; a path typed into its file name
// arrives whole and changes no tool, colour or page; Escape closes it and leaves presenting on;
// the chosen deck replaces the old one after the question, answered by a click.
TEST(DialogsAboveToolsX11, LoadWhilePresentingTakesATypedPathAndDrawsNothing)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("week1")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("week2")));
    const QString first = writeDeck(dir.filePath(QStringLiteral("week1/deck1.pdf")), QColor(220, 30, 30), 2);
    const QString second = writeDeck(dir.filePath(QStringLiteral("week2/deck2.pdf")), QColor(30, 60, 220), 3);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    for (const QString& path : { first, second }) {
        for (const QChar c : path)
            ASSERT_TRUE(keyFor(c).has_value()) << "cannot type " << qPrintable(path);
    }

    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setLanguage(AppLanguage::english);
    SlideDeckLoader* loader = settings.slideDeckLoader();
    QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
    loader->load(QUrl::fromLocalFile(first));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(deckIs(settings, first, 2));

    X11Test::SplitMonitors split(QStringLiteral("LOADDLG"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().lectureBackdrops().size() == 2; }));
    PresentationController& presentation = delegate.presentation();
    settings.setLectureTheme(LectureTheme::slideDeck);
    settings.setBlackboardPageIndex(0);
    presentation.toggleLecturePresentationFromPanel();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.chromeWindows().size() == 4; }));
    PresentationModeWindow* stage = presentation.presentationModeWindow();
    ASSERT_NE(stage, nullptr);
    QScreen* control = delegate.lectureDisplays().controlScreen();
    ASSERT_NE(control, nullptr);
    PresentationChromeWindow* barPanel = presentation.chromeWindow(PresentationChromeSlot::bottomBar);
    auto* bar = qobject_cast<BottomBarView*>(barPanel->view()->slotContent());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(barPanel, QuorlinTest::loadedMachineCeilingMs));

    AlertAnswerer answerer([&]() -> QWidget* { return presentation.presentationModeWindow(); });
    // Where Load is on the screen once the bar has settled: after a deck loads, the bar lays out its
    // page buttons again and is centred anew.
    const auto settledLoadPoint = [&]() -> std::optional<QPoint> {
        std::optional<QPoint> last;
        int same = 0;
        QuorlinTest::waitUntil([&] {
            QTest::qWait(100);
            const auto rect = bar->itemRect(QStringLiteral("load"));
            const std::optional<QPoint> now
                = rect ? std::optional<QPoint>(bar->mapToGlobal(rect->center().toPoint())) : std::nullopt;
            same = (now && now == last) ? same + 1 : 0;
            last = now;
            return same >= 3;
        });
        return same >= 3 ? last : std::nullopt;
    };
    const auto openLoad = [&]() -> QFileDialog* {
        const std::optional<QPoint> load = settledLoadPoint();
        if (!load || !clickOver(*load))
            return nullptr;
        QFileDialog* dialog = nullptr;
        QuorlinTest::waitUntil([&] { return (dialog = visibleTopLevel<QFileDialog>()) && dialog->isActiveWindow(); });
        // Qt counts the dialog active before the server moves the keyboard to it: on a busy machine
        // a key typed in between goes to the window that had it.
        if (dialog && !QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(dialog->windowTitle()); }))
            return nullptr;
        return dialog;
    };

    const QString decks[] = { second, first, second };
    QString current = first;
    for (const QString& next : decks) {
        SCOPED_TRACE(qPrintable(QFileInfo(next).fileName()));
        const DrawingTool tool = settings.drawTool();
        const QColor colour = settings.drawColor();
        const int page = settings.blackboardPageIndex();

        // Escape in the dialog closes it, and the presentation goes on.
        QFileDialog* dialog = openLoad();
        ASSERT_NE(dialog, nullptr) << "Load opened no dialog that has the keyboard";
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([] { return visibleTopLevel<QFileDialog>() == nullptr; }));
        EXPECT_EQ(settings.mode(), OverlayMode::presentation) << "Escape in the dialog ended presenting";
        ASSERT_NE(presentation.presentationModeWindow(), nullptr);

        dialog = openLoad();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QFileInfo(current).canonicalPath());
        EXPECT_TRUE(control->geometry().contains(dialog->frameGeometry().center()))
            << "the dialog is not on the control display";
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return liesAbove(dialog, presentation.presentationModeWindow()); }))
            << "the dialog lies under the stage";
        const int inkBefore = inkItems(delegate);

        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(clickOver(name->mapToGlobal(name->rect().center())));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return name->hasFocus(); }));
        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, aKey));
        ASSERT_TRUE(typeText(next));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return name->text() == next; }))
            << "typed " << qPrintable(next) << ", the file name holds " << qPrintable(name->text());
        EXPECT_EQ(settings.drawTool(), tool) << "letters typed into the file name changed the tool";
        EXPECT_EQ(settings.drawColor(), colour) << "digits typed into the file name changed the colour";
        EXPECT_EQ(settings.blackboardPageIndex(), page);
        EXPECT_EQ(inkItems(delegate), inkBefore) << "clicks on the dialog drew on the slide";

        answerer.expect(QStringLiteral("Replace the current slide deck?"), QStringLiteral("Replace"));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return answerer.done() && deckIs(settings, next, next == first ? 2 : 3); },
                4 * QuorlinTest::loadedMachineCeilingMs))
            << "the chosen deck was not loaded";
        for (const AlertAnswerer::Seen& seen : answerer.seen)
            EXPECT_TRUE(seen.above && seen.active) << qPrintable(seen.message) << " lay under the stage";
        EXPECT_EQ(settings.mode(), OverlayMode::presentation);
        current = next;
    }

    // The tray menu's Preferences, twice: above the stage, with the keyboard its own (a colour key
    // typed at it changes no colour), presenting goes on once it is closed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QColor colour = settings.drawColor();
        delegate.openPreferences();
        QWidget* preferences = delegate.preferences() ? delegate.preferences()->window() : nullptr;
        ASSERT_NE(preferences, nullptr);
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return preferences->isVisible() && preferences->isActiveWindow()
                && liesAbove(preferences, presentation.presentationModeWindow());
        })) << "the preferences lie under the stage or have no keyboard";
        ASSERT_TRUE(X11Test::typeKeyCombination({}, colourKey2));
        QTest::qWait(300);
        EXPECT_EQ(settings.drawColor(), colour) << "a colour key typed at the preferences changed the colour";
        preferences->close();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !preferences->isVisible(); }));
        EXPECT_EQ(settings.mode(), OverlayMode::presentation);
    }

    // Another deck handed to the running instance while presenting, twice, and the question
    // answered Cancel by a click: above the stage, and nothing changes (still presenting the same
    // deck at the same page, no ink from the clicks).
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "handed over and cancelled, round " << round);
        presentation.gotoNextPage();
        const int page = settings.blackboardPageIndex();
        const int inkBefore = inkItems(delegate);
        const QString other = current == first ? second : first;
        answerer.expect(QStringLiteral("Replace the current slide deck?"), QStringLiteral("Cancel"));
        const qsizetype seenBefore = answerer.seen.size();
        delegate.openFiles({ other });
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return answerer.done() && !delegate.slideDeckOpening().isBusy(); }))
            << "no question came";
        for (qsizetype i = seenBefore; i < answerer.seen.size(); ++i)
            EXPECT_TRUE(answerer.seen.at(i).above && answerer.seen.at(i).active)
                << qPrintable(answerer.seen.at(i).message) << " lay under the stage";
        EXPECT_EQ(settings.mode(), OverlayMode::presentation) << "a cancelled hand-over ended presenting";
        EXPECT_NE(presentation.presentationModeWindow(), nullptr);
        EXPECT_TRUE(deckIs(settings, current, current == first ? 2 : 3)) << "a cancelled hand-over changed the deck";
        EXPECT_EQ(settings.blackboardPageIndex(), page);
        EXPECT_EQ(inkItems(delegate), inkBefore) << "the click on Cancel drew on the slide";
    }

    // A PowerPoint deck handed to the running instance while presenting: the question shows above
    // the stage, is answered by a click, and the converted deck replaces the old one (a deck handed
    // over opens in drawing mode, so this comes last).
    {
        const QString slides = dir.filePath(QStringLiteral("slides.pptx"));
        ASSERT_TRUE(DeckFixtures::makePptxWithNotes(slides, 2, DeckFixtures::officeProfile()));
        answerer.expect(QStringLiteral("Replace the current slide deck?"), QStringLiteral("Replace"));
        const qsizetype seenBefore = answerer.seen.size();
        delegate.openFiles({ slides });
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return answerer.done() && !delegate.slideDeckOpening().isBusy() && deckIs(settings, slides, 2); },
            4 * QuorlinTest::loadedMachineCeilingMs))
            << "the PowerPoint deck was not loaded";
        EXPECT_GT(answerer.seen.size(), seenBefore) << "no question came";
        for (qsizetype i = seenBefore; i < answerer.seen.size(); ++i)
            EXPECT_TRUE(answerer.seen.at(i).above && answerer.seen.at(i).active)
                << qPrintable(answerer.seen.at(i).message) << " lay under the stage";
    }

    settings.setMode(OverlayMode::none);
    QCoreApplication::processEvents();
    split.join();
    delegate.applicationWillTerminate();
}
