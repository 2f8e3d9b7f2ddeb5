// The preferences window's shell: the sidebar each edition gets, the page shown for a selection
// the edition lacks, the version label, the chalk dust, the reset and the in-place refresh.
#include "PreferencesTestSupport.h"

#include <QuorlinApp/Preferences/ChalkDustOverlay.h>
#include <QuorlinApp/Preferences/Kit/PButtons.h>
#include <QuorlinApp/Preferences/Kit/PDropdown.h>
#include <QuorlinApp/Preferences/Kit/PToggle.h>
#include <QuorlinApp/Preferences/Pages/GeneralTab.h>
#include <QuorlinApp/Preferences/PreferencesHeader.h>
#include <QuorlinApp/Preferences/PreferencesSidebar.h>
#include <QuorlinApp/Preferences/PreferencesView.h>

#include <QuorlinCaptureKit/Selector/RegionSelectorHintText.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSlider>

namespace {

PreferencesView::Options optionsFor(QuorlinEdition edition, int* relaunches = nullptr)
{
    return { edition, [relaunches] {
                if (relaunches)
                    ++*relaunches;
                return true;
            } };
}

template <typename T> T* onlyChild(QWidget* root)
{
    const QList<T*> found = root->findChildren<T*>();
    return found.size() == 1 ? found.first() : nullptr;
}

} // namespace

TEST(PreferencesView, SidebarListsTheEditionsPagesNumberedWithRules)
{
    const QString rule = QStringLiteral("—");
    const struct {
        QuorlinEdition edition;
        QStringList entries;
    } cases[] = {
        { QuorlinEdition::capture, { "01 General", rule, "02 Shortcuts" } },
        { QuorlinEdition::recording,
            { "01 General", rule, "02 Cursor / Click", "03 Spotlight", "04 Zoom", "05 Key Display", "06 Recording",
                rule, "07 Webcam", "08 Shortcuts" } },
        { QuorlinEdition::combo,
            { "01 General", rule, "02 Lecture", "03 Cursor / Click", "04 Spotlight", "05 Zoom", "06 Lesson",
                "07 Key Display", "08 Recording", rule, "09 Webcam", "10 Shortcuts" } },
        { QuorlinEdition::lecture,
            { "01 General", rule, "02 Lecture", "03 Cursor / Click", "04 Spotlight", "05 Zoom", "06 Lesson",
                "07 Key Display", "08 Recording", rule, "09 Webcam", "10 Shortcuts" } },
    };
    StandardSettings settings;
    for (const auto& c : cases) {
        PreferencesView view(settings.get(), PreferencesTab::general, optionsFor(c.edition));
        EXPECT_EQ(view.sidebar()->entries(), c.entries) << rawValue(c.edition).toStdString();
    }
}

TEST(PreferencesView, ASelectionTheEditionLacksShowsGeneralAndBecomesGeneralOnShow)
{
    StandardSettings settings;
    PreferencesView view(settings.get(), PreferencesTab::recording, optionsFor(QuorlinEdition::capture));
    EXPECT_EQ(view.shownTab(), PreferencesTab::general);
    EXPECT_NE(qobject_cast<GeneralTab*>(view.currentPage()), nullptr);
    EXPECT_TRUE(view.sidebar()->row(PreferencesTab::general)->isEnabled());
    EXPECT_EQ(view.selection(), PreferencesTab::recording);

    view.show();
    EXPECT_EQ(view.selection(), PreferencesTab::general);

    // An offered page is shown, and clicking its row selects it.
    view.sidebar()->row(PreferencesTab::shortcuts)->click();
    EXPECT_EQ(view.selection(), PreferencesTab::shortcuts);
    EXPECT_EQ(view.shownTab(), PreferencesTab::shortcuts);
    EXPECT_EQ(qobject_cast<GeneralTab*>(view.currentPage()), nullptr);
}

TEST(PreferencesView, VersionLabelShowsTheBuildsVersionOrDev)
{
    StandardSettings settings;
    const struct {
        QVariant version;
        QString label;
    } cases[] = {
        { QStringLiteral("2.4.1"), QStringLiteral("QUORLIN · v2.4.1") },
        { QVariant(), QStringLiteral("QUORLIN · vdev") },
        { QVariant(7), QStringLiteral("QUORLIN · vdev") },
    };
    for (const auto& c : cases) {
        BuildInformation::setOverride(QString::fromLatin1(BuildInformation::versionKey), c.version);
        PreferencesView view(settings.get(), PreferencesTab::general, optionsFor(QuorlinEdition::combo));
        EXPECT_EQ(view.sidebar()->versionText(), c.label);
    }
}

TEST(PreferencesView, ChalkDustIsFixedPerSize)
{
    const QVector<ChalkDustOverlay::Speck> specks = ChalkDustOverlay::specks(QSizeF(900, 680));
    ASSERT_EQ(specks.size(), 420);
    EXPECT_EQ(specks.first().origin, QPointF(0, 0));
    // Speck 1: x = 900 × 37/997, y = 680 × 83/991.
    EXPECT_DOUBLE_EQ(specks.at(1).origin.x(), 900.0 * 37 / 997);
    EXPECT_DOUBLE_EQ(specks.at(1).origin.y(), 680.0 * 83 / 991);
    for (const auto& speck : specks) {
        EXPECT_GE(speck.opacity, 0.012 - 1e-12);
        EXPECT_LE(speck.opacity, 0.020 + 1e-12);
    }
    const QVector<ChalkDustOverlay::Speck> again = ChalkDustOverlay::specks(QSizeF(900, 680));
    for (int i = 0; i < specks.size(); ++i)
        EXPECT_EQ(specks.at(i).origin, again.at(i).origin);
    EXPECT_TRUE(ChalkDustOverlay::specks(QSizeF(0, 680)).isEmpty());
    EXPECT_TRUE(ChalkDustOverlay::specks(QSizeF(900, 0)).isEmpty());
}

TEST(PreferencesView, ResetKeepsTheSessionFolderAndLayoutKeysAndRelaunches)
{
    StandardSettings settings;
    UserDefaults& store = settings.store();
    const QString folder = settings.folder();
    settings->setSessionStorageURL(QUrl::fromLocalFile(folder));
    store.setValue(QStringLiteral("sessionStorageBookmark"), QByteArray("bookmark"));
    store.setValue(QStringLiteral("capturePanel.cardOrder.v1"), QStringList { QStringLiteral("recent") });
    store.setValue(QStringLiteral("drawingToolbar.savedOrigin"), QVariantMap { { QStringLiteral("x"), 4 } });
    store.setValue(QStringLiteral("screenRecordingPermissionRequested"), true);
    store.setValue(QStringLiteral("langOverride.en.설정 초기화"), QStringLiteral("Start over"));
    settings->setSpotlightRadius(222);
    settings->setCursorHaloEnabled(!settings->cursorHaloEnabled());
    const bool haloDefault = !settings->cursorHaloEnabled();

    int relaunches = 0;
    PreferencesView view(settings.get(), PreferencesTab::general, optionsFor(QuorlinEdition::combo, &relaunches));
    SeenAlert seen;

    // "Cancel" changes nothing.
    answerAlerts(seen, 1);
    view.header()->resetButton()->click();
    EXPECT_EQ(seen.shown, 1);
    EXPECT_DOUBLE_EQ(settings->spotlightRadius(), 222);
    EXPECT_EQ(relaunches, 0);

    answerAlerts(seen, 0);
    view.header()->resetButton()->click();
    EXPECT_EQ(relaunches, 1);
    EXPECT_DOUBLE_EQ(settings->spotlightRadius(), 130);
    EXPECT_EQ(settings->cursorHaloEnabled(), haloDefault);
    EXPECT_DOUBLE_EQ(store.value(QStringLiteral("spotlightRadius")).toDouble(), 130);
    EXPECT_EQ(settings->sessionStoragePath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(store.value(QStringLiteral("sessionStoragePath")).toString(), QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(store.value(QStringLiteral("sessionStorageBookmark")).toByteArray(), QByteArray("bookmark"));
    EXPECT_TRUE(store.contains(QStringLiteral("capturePanel.cardOrder.v1")));
    EXPECT_TRUE(store.contains(QStringLiteral("drawingToolbar.savedOrigin")));
    EXPECT_TRUE(store.contains(QStringLiteral("screenRecordingPermissionRequested")));
    EXPECT_TRUE(store.contains(QStringLiteral("langOverride.en.설정 초기화")));
    // The page shows the defaults in place.
    auto* general = qobject_cast<GeneralTab*>(view.currentPage());
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->findChildren<PToggle*>().first()->isOn(), haloDefault);
}

TEST(PreferencesView, ResetAlertIsKoreanOnlyInKoreanAndItsFirstButtonIsTheDefault)
{
    const struct {
        AppLanguage language;
        QString title;
        QStringList buttons;
    } cases[] = {
        { AppLanguage::korean, QStringLiteral("설정을 초기화할까요?"),
            { QStringLiteral("초기화 후 재시작"), QStringLiteral("취소") } },
        { AppLanguage::english, QStringLiteral("Reset preferences?"),
            { QStringLiteral("Reset and Restart"), QStringLiteral("Cancel") } },
        { AppLanguage::khmer, QStringLiteral("Reset preferences?"),
            { QStringLiteral("Reset and Restart"), QStringLiteral("Cancel") } },
    };
    for (const auto& c : cases) {
        StandardSettings settings(c.language);
        PreferencesView view(settings.get(), PreferencesTab::general, optionsFor(QuorlinEdition::combo));
        SeenAlert seen;
        answerAlerts(seen, 1);
        view.header()->resetButton()->click();
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.buttons.first());
    }
    StandardSettings english;
    EXPECT_EQ(PreferencesHeader::resetAlert().text,
        QStringLiteral("All preferences return to their defaults. Session, recording and slide state are kept.\n\n"
                       "The app restarts to apply this."));
}

// The sidebar's title and the area selector's hints ("Hold Alt", "Hold Ctrl") are in Korean only in
// Korean.
TEST(PreferencesView, TheSidebarTitleAndTheSelectorHintsFollowTheLanguage)
{
    const struct {
        AppLanguage language;
        QString title;
        QStringList inFirstHint;
    } cases[] = {
        { AppLanguage::korean, QStringLiteral("환경설정"),
            { QStringLiteral("Alt 길게 눌러 녹화"), QStringLiteral("Ctrl 길게 눌러 5초 지연") } },
        { AppLanguage::english, QStringLiteral("Preferences"),
            { QStringLiteral("Hold Alt record"), QStringLiteral("Hold Ctrl delayed") } },
    };
    for (const auto& c : cases) {
        StandardSettings settings(c.language);
        PreferencesView view(settings.get(), PreferencesTab::general, optionsFor(QuorlinEdition::combo));
        QStringList labels;
        for (const QLabel* label : view.sidebar()->findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(c.title)) << labels.join(QStringLiteral(" | ")).toStdString();
        const RegionSelectorHintText hints = RegionSelectorHintText::localized();
        for (const QString& text : c.inFirstHint)
            EXPECT_TRUE(hints.line1.contains(text)) << hints.line1.toStdString();
    }
}

TEST(PreferencesView, ASettingChangedElsewhereMovesTheControlWithoutRebuildingIt)
{
    StandardSettings settings;
    PreferencesView view(settings.get(), PreferencesTab::general, optionsFor(QuorlinEdition::combo));
    view.show();
    auto* general = qobject_cast<GeneralTab*>(view.currentPage());
    ASSERT_NE(general, nullptr);
    PToggle* halo = general->findChildren<PToggle*>().first();
    QSlider* interval = general->findChildren<QSlider*>().first();
    interval->setFocus();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return interval->hasFocus() || !QApplication::focusWidget(); }));
    const bool focused = interval->hasFocus();

    // As the halo's hotkey does.
    settings->setCursorHaloEnabled(!halo->isOn());
    EXPECT_EQ(halo->isOn(), settings->cursorHaloEnabled());
    settings->setCursorHaloEnabled(!halo->isOn());
    EXPECT_EQ(halo->isOn(), settings->cursorHaloEnabled());
    settings->setScrollCaptureInterval(1.5);
    EXPECT_EQ(interval->value(), 12);

    EXPECT_EQ(general->findChildren<PToggle*>().first(), halo);
    EXPECT_EQ(view.currentPage(), general);
    if (focused) {
        EXPECT_TRUE(interval->hasFocus());
    }
}
