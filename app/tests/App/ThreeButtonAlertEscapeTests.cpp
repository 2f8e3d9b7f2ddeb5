// The alerts of ours that offer three answers, put up as the application puts them up and
// answered with Escape, in each interface language: Escape gives the answer that changes nothing
// (Cancel, Later), never one that turns the microphone off or skips a release.
#include <QuorlinApp/Recording/MicrophoneAccessCheck.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Modal/QuorlinAlert.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Update/ReleaseManifest.h>
#include <QuorlinCore/Update/UpdateChecker.h>

#include <PlatformModeScope.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Presses Escape in the alert of ours that comes up next, once it is on the screen; `seen` gets its
// buttons' titles.
void pressEscapeInTheNextAlert(QStringList& seen)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        for (QAbstractButton* button : box->buttons())
            seen.append(button->text());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll->start();
}

} // namespace

TEST(ThreeButtonAlerts, EscapeGivesTheAnswerThatChangesNothing)
{
    const QuorlinTest::PlatformModeScope fakes { true };
    ReleaseManifest release;
    release.channel = QStringLiteral("stable");
    release.version = QStringLiteral("9.0.0");
    release.build = QStringLiteral("900");
    release.pageURL = QUrl(QStringLiteral("https://example.com/quorlin"));

    const struct Case {
        const char* name;
        std::function<QuorlinAlert()> alert;
        // The position of the button that changes nothing.
        int unchanging;
    } cases[] = {
        { "microphone without a sound server",
            [] { return MicrophoneAccessCheck::alertFor(MicrophoneAccessCheck::Missing::soundServer); }, 2 },
        { "microphone not connected",
            [] { return MicrophoneAccessCheck::alertFor(MicrophoneAccessCheck::Missing::microphone); }, 2 },
        { "newer release with Skip This Version",
            [&release] { return UpdateChecker::updateAvailableAlert(release, true); }, 1 },
    };
    for (const AppLanguage language : { AppLanguage::korean, AppLanguage::english, AppLanguage::khmer }) {
        setPreferredAppLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + rawValue(language).toStdString());
            const QuorlinAlert alert = c.alert();
            ASSERT_EQ(alert.buttons.size(), 3);
            QStringList seen;
            pressEscapeInTheNextAlert(seen);
            const int response = QuorlinModalRouter::alert(alert);
            EXPECT_EQ(seen.size(), 3) << "the alert never came up";
            EXPECT_EQ(response, QuorlinAlert::firstButtonReturn + c.unchanging)
                << "Escape answered " << qPrintable(alert.buttons.value(response - QuorlinAlert::firstButtonReturn));
        }
    }
}

// The fault as a user met it: Escape in the microphone alert cleared the chosen microphone, and
// the recordings after it had no voice.
TEST(ThreeButtonAlerts, EscapeInTheMicrophoneAlertKeepsTheChosenMicrophone)
{
    const QuorlinTest::PlatformModeScope fakes { true };
    AppSettings settings;
    settings.setRecordingAudioDeviceUID(QStringLiteral("usb-mic"));
    MicrophoneAccessCheck check(settings);
    check.hooks.sources
        = [] { return std::optional<QList<AudioCaptureSource::Device>>(QList<AudioCaptureSource::Device> {}); };
    int settingsOpened = 0;
    check.hooks.openSettings = [&settingsOpened] { ++settingsOpened; };

    QStringList seen;
    pressEscapeInTheNextAlert(seen);
    EXPECT_FALSE(check.ensure());
    EXPECT_EQ(seen.size(), 3) << "the alert never came up";
    EXPECT_EQ(settings.recordingAudioDeviceUID(), std::optional<QString>(QStringLiteral("usb-mic")));
    EXPECT_EQ(settingsOpened, 0);
}
