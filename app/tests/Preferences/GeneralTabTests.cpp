// The General page, driven through its own controls over the real settings object.
#include "PreferencesTestSupport.h"

#include <QuorlinApp/Preferences/Kit/PDropdown.h>
#include <QuorlinApp/Preferences/Kit/PSlider.h>
#include <QuorlinApp/Preferences/Kit/PStepper.h>
#include <QuorlinApp/Preferences/Kit/PToggle.h>
#include <QuorlinApp/Preferences/Pages/GeneralTab.h>
#include <QuorlinApp/Preferences/PreferencesSidebar.h>
#include <QuorlinApp/Preferences/PreferencesView.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// The page's dropdowns in order: after capture, file name, language.
PDropdown* dropdown(QWidget* page, int index)
{
    const QList<PDropdown*> all = page->findChildren<PDropdown*>();
    return all.size() == 3 ? all.at(index) : nullptr;
}

} // namespace

TEST(GeneralTab, DropdownsOfferTheirOptionsAndWriteTheChoice)
{
    StandardSettings settings;
    GeneralTab page(settings.get());
    page.show();
    PDropdown* after = dropdown(&page, 0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(titlesOf(after),
        (QStringList { "None", "Extract Text (OCR)", "Pin to Screen", "Open Annotation Editor", "OCR + Pin" }));
    choose(after, QStringLiteral("Pin to Screen"));
    EXPECT_EQ(settings->screenshotPostAction(), ScreenshotPostAction::pin);
    EXPECT_EQ(settings.store().value(QStringLiteral("screenshotPostAction")).toString(), QStringLiteral("pin"));
    EXPECT_EQ(after->currentLabel(), QStringLiteral("Pin to Screen"));

    PDropdown* naming = dropdown(&page, 1);
    EXPECT_EQ(titlesOf(naming), (QStringList { "Timestamp Only", "App Name + Timestamp" }));
    choose(naming, QStringLiteral("App Name + Timestamp"));
    EXPECT_EQ(settings->screenshotNaming(), ScreenshotNamingMode::withApp);
}

TEST(GeneralTab, LanguagesKeepTheirNativeNamesAndTheWindowRedrawsInTheOneChosen)
{
    StandardSettings settings(AppLanguage::korean);
    PreferencesView view(settings.get(), PreferencesTab::general,
        PreferencesView::Options { QuorlinEdition::combo, [] { return true; } });
    view.show();
    PDropdown* language = dropdown(view.currentPage(), 2);
    ASSERT_NE(language, nullptr);
    const QStringList natives { "한국어", "English", "ខ្មែរ", "日本語", "中文" };
    EXPECT_EQ(titlesOf(language), natives);
    EXPECT_EQ(view.sidebar()->entries().first(), QStringLiteral("01 일반"));

    // Choosing the language already set writes nothing.
    settings.store().remove(QStringLiteral("AppleLanguages"));
    choose(language, QStringLiteral("한국어"));
    EXPECT_FALSE(settings.store().contains(QStringLiteral("AppleLanguages")));

    choose(language, QStringLiteral("ខ្មែរ"));
    EXPECT_EQ(settings.store().value(QStringLiteral("AppleLanguages")).toStringList(), QStringList { "km" });
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return view.sidebar()->entries().first() == QStringLiteral("01 ទូទៅ"); }))
        << view.sidebar()->entries().first().toStdString();
    EXPECT_EQ(view.selection(), PreferencesTab::general);
    // The rebuilt page still names the languages natively.
    EXPECT_EQ(titlesOf(dropdown(view.currentPage(), 2)), natives);
}

TEST(GeneralTab, StorageRowShowsTheDefaultOrTheChosenFolder)
{
    StandardSettings settings;
    // In the window, which refreshes the page on every change of a setting.
    PreferencesView view(settings.get(), PreferencesTab::general,
        PreferencesView::Options { QuorlinEdition::combo, [] { return true; } });
    view.show();
    auto& page = *qobject_cast<GeneralTab*>(view.currentPage());
    auto* path = page.findChild<QLabel*>(QStringLiteral("SessionStoragePath"));
    auto* chooseButton = page.findChild<QPushButton*>(QStringLiteral("SessionStorageChoose"));
    auto* defaultButton = page.findChild<QPushButton*>(QStringLiteral("SessionStorageDefault"));
    ASSERT_TRUE(path && chooseButton && defaultButton);
    EXPECT_EQ(path->toolTip(), QStringLiteral("App default storage / Quorlin Sessions"));
    EXPECT_FALSE(defaultButton->isVisible());

    // Cancelling the picker changes nothing.
    page.chooseFolder = [] { return std::optional<QString>(); };
    chooseButton->click();
    EXPECT_EQ(settings->sessionStoragePath(), QString());

    // A folder given through a link is stored by its real path.
    const QString real = settings.folder() + QStringLiteral("/Talks");
    const QString link = settings.folder() + QStringLiteral("/link");
    QDir().mkpath(real);
    QFile::link(real, link);
    page.chooseFolder = [link] { return std::optional<QString>(link); };
    chooseButton->click();
    const QString canonical = QFileInfo(real).canonicalFilePath();
    EXPECT_EQ(settings->sessionStoragePath(), canonical);
    EXPECT_EQ(path->toolTip(), canonical);
    EXPECT_TRUE(defaultButton->isVisible());
    // However the folder is named, the settings keep its one real, absolute path.
    settings->resetSessionStorageURL();
    settings->setSessionStorageURL(QUrl::fromLocalFile(link + QStringLiteral("/./")));
    EXPECT_EQ(settings->sessionStoragePath(), canonical);

    settings.store().setValue(QStringLiteral("sessionStorageBookmark"), QByteArray("old"));
    defaultButton->click();
    EXPECT_EQ(settings->sessionStoragePath(), QString());
    EXPECT_FALSE(settings.store().contains(QStringLiteral("sessionStorageBookmark")));
    EXPECT_EQ(path->toolTip(), QStringLiteral("App default storage / Quorlin Sessions"));
    EXPECT_FALSE(defaultButton->isVisible());
}

TEST(GeneralTab, ScrollCaptureControlsShowAndKeepTheirRanges)
{
    StandardSettings settings;
    settings->setScrollCaptureOverlap(0.249999);
    settings->setScrollCaptureInterval(0.4);
    settings->setScrollCaptureAutoStep(12);
    GeneralTab page(settings.get());
    const QList<PSlider*> sliders = page.findChildren<PSlider*>();
    ASSERT_EQ(sliders.size(), 2);
    EXPECT_EQ(sliders.at(0)->reading(), QStringLiteral("0.4s"));
    EXPECT_EQ(sliders.at(1)->reading(), QStringLiteral("24%"));

    sliders.at(0)->slider()->setValue(sliders.at(0)->slider()->maximum());
    EXPECT_DOUBLE_EQ(settings->scrollCaptureInterval(), 2.0);
    EXPECT_EQ(sliders.at(0)->reading(), QStringLiteral("2.0s"));
    sliders.at(1)->slider()->setValue(0);
    EXPECT_DOUBLE_EQ(settings->scrollCaptureOverlap(), 0.1);

    const QList<PStepper*> steppers = page.findChildren<PStepper*>();
    ASSERT_EQ(steppers.size(), 2);
    steppers.at(0)->plusButton()->click();
    EXPECT_EQ(settings->scrollCaptureAutoStep(), 12);
    settings->setScrollCaptureMaxFrames(20);
    steppers.at(1)->minusButton()->click();
    EXPECT_EQ(settings->scrollCaptureMaxFrames(), 20);

    const QList<PToggle*> toggles = page.findChildren<PToggle*>();
    ASSERT_EQ(toggles.size(), 4);
    const bool autoScroll = settings->scrollCaptureAutoScroll();
    toggles.at(3)->button()->click();
    EXPECT_EQ(settings->scrollCaptureAutoScroll(), !autoScroll);
}
