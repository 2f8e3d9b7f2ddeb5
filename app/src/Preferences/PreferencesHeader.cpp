#include "Preferences/PreferencesHeader.h"

#include "Preferences/Kit/PButtons.h"
#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

PreferencesHeader::PreferencesHeader(AppSettings* settings, std::function<bool()> relaunch, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , relaunch_(std::move(relaunch))
{
    setObjectName(QStringLiteral("PreferencesHeader"));
    setFixedHeight(30);
    QFont titleFont = PFont::chalkTitle(15);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    QLabel* title
        = PPaint::label(QStringLiteral("Quorlin ") + L::t(QStringLiteral("환경설정"), QStringLiteral("Preferences")),
            titleFont, PC::ink2(), this);
    title->setObjectName(QStringLiteral("PreferencesHeaderTitle"));
    title->setAlignment(Qt::AlignCenter);

    resetButton_ = new PDangerGhostButton(
        L::t(QStringLiteral("설정 초기화"), QStringLiteral("Reset Preferences")), [this] { confirmReset(); }, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    // As wide as the button, so the title sits in the middle of the window.
    row->addSpacing(resetButton_->sizeHint().width());
    row->addWidget(title, 1);
    row->addWidget(resetButton_, 0, Qt::AlignVCenter);
}

QuorlinAlert PreferencesHeader::resetAlert()
{
    QuorlinAlert alert;
    alert.style = QuorlinAlert::Style::warning;
    if (currentAppLanguage() == AppLanguage::korean) {
        alert.title = QStringLiteral("설정을 초기화할까요?");
        alert.text = QStringLiteral("모든 환경설정이 기본값으로 돌아갑니다. 세션·녹화·슬라이드 상태는 유지됩니다.\n\n"
                                    "적용을 위해 앱이 재시작됩니다.");
        alert.buttons = { QStringLiteral("초기화 후 재시작"), QStringLiteral("취소") };
    } else {
        alert.title = QStringLiteral("Reset preferences?");
        alert.text = QStringLiteral("All preferences return to their defaults. Session, recording and slide state "
                                    "are kept.\n\nThe app restarts to apply this.");
        alert.buttons = { QStringLiteral("Reset and Restart"), QStringLiteral("Cancel") };
    }
    return alert;
}

bool PreferencesHeader::confirmReset()
{
    if (QuorlinModalRouter::alert(resetAlert(), window()) != QuorlinAlert::firstButtonReturn)
        return false;
    if (settings_)
        settings_->resetPersistedPreferences();
    if (relaunch_)
        relaunch_();
    return true;
}

void PreferencesHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.02f));
    fill.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillRect(rect(), fill);
    // The rule along the bottom edge.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgbF(1, 1, 1, 0.04f));
}
