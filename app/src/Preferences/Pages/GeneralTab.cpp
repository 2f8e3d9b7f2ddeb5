#include "Preferences/Pages/GeneralTab.h"

#include "Preferences/Kit/PBanner.h"
#include "Preferences/Kit/PBoundControl.h"
#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PDropdown.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"
#include "Preferences/Kit/PRow.h"
#include "Preferences/Kit/PSlider.h"
#include "Preferences/Kit/PStepper.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Kit/PToggle.h"
#include "Preferences/Kit/PreferenceValueText.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

QString t(const char* ko, const char* en, const char* km = nullptr)
{
    return L::t(QString::fromUtf8(ko), QString::fromUtf8(en), km ? QString::fromUtf8(km) : QString());
}

// The storage row's trailing content: the path (or the default's name), "Choose…", and "Default"
// while a folder is chosen.
class SessionStorageControl : public PBoundControl {
public:
    SessionStorageControl(AppSettings* settings, GeneralTab* page)
        : settings_(settings)
    {
        setObjectName(QStringLiteral("SessionStorageControl"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        path_ = PPaint::label(QString(), PFont::system(11, QFont::Normal, true), PC::ink3(), this);
        path_->setObjectName(QStringLiteral("SessionStoragePath"));
        path_->setFixedWidth(220);
        path_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(path_);
        auto* choose = new QPushButton(t("선택…", "Choose…", "ជ្រើស"), this);
        choose->setObjectName(QStringLiteral("SessionStorageChoose"));
        choose->setFont(PFont::system(11));
        connect(choose, &QPushButton::clicked, page, &GeneralTab::pickSessionPath);
        row->addWidget(choose);
        reset_ = new QPushButton(t("기본", "Default", "ដំបូង"), this);
        reset_->setObjectName(QStringLiteral("SessionStorageDefault"));
        reset_->setFlat(true);
        reset_->setFont(PFont::system(11));
        PPaint::setTextColor(reset_, PC::ink3());
        connect(reset_, &QPushButton::clicked, this, [this] { settings_->resetSessionStorageURL(); });
        row->addWidget(reset_);
        refresh();
    }

    void refresh() override
    {
        const QString stored = settings_->sessionStoragePath();
        fullText_ = GeneralTab::sessionPathDisplay(stored);
        path_->setText(QFontMetrics(path_->font()).elidedText(fullText_, Qt::ElideMiddle, path_->width()));
        path_->setToolTip(fullText_);
        reset_->setVisible(!stored.isEmpty());
    }

private:
    AppSettings* settings_;
    QLabel* path_;
    QPushButton* reset_;
    QString fullText_;
};

PRow* generalToggleRow(const QString& label, const QString& hint, bool isLast, PBinding<bool> binding)
{
    return new PRow(label, hint, isLast, new PToggle(std::move(binding)));
}

} // namespace

QString GeneralTab::sessionPathDisplay(const QString& storedPath)
{
    if (!storedPath.isEmpty())
        return storedPath;
    return t("앱 기본 저장소 / Quorlin Sessions", "App default storage / Quorlin Sessions",
        "ទីតាំងដំបូងរបស់កម្មវិធី / Quorlin Sessions");
}

GeneralTab::GeneralTab(AppSettings* settings, QWidget* parent)
    : TabScroll(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("GeneralTab"));
    AppSettings* s = settings;

    addContent(new PTitle(t("일반", "General", "ទូទៅ"),
        t("상시 기능과 스크린샷, 앱 언어 기본값을 관리합니다.",
            "Manage always-on features, screenshot defaults, and app language.")));

    auto* aids = new PCard(t("상시 기능", "Always-On Features"));
    aids->addRow(generalToggleRow(t("커서 헤일로", "Cursor Halo"),
        t("커서 주변에 은은한 조명을 항상 표시", "Subtle glow around the cursor at all times"), false,
        PBinding<bool>::of(s, &AppSettings::cursorHaloEnabled, &AppSettings::setCursorHaloEnabled)));
    aids->addRow(generalToggleRow(t("클릭 효과", "Click Effects"),
        t("클릭 시 링 또는 포블 발바닥 효과 표시", "Show a ring or Pobble paw effect on each click"), false,
        PBinding<bool>::of(s, &AppSettings::clickEffectsEnabled, &AppSettings::setClickEffectsEnabled)));
    aids->addRow(generalToggleRow(t("키 입력 화면 표시", "Key Display"),
        t("눌린 키를 오버레이로 표시", "Show pressed keys as an overlay"), true,
        PBinding<bool>::of(s, &AppSettings::keyDisplayEnabled, &AppSettings::setKeyDisplayEnabled)));
    addContent(aids);

    auto* screenshot = new PCard(t("스크린샷", "Screenshot"));
    QList<QPair<ScreenshotPostAction, QString>> postActions;
    for (const ScreenshotPostAction action : allCases<ScreenshotPostAction>())
        postActions.append({ action, displayName(action) });
    screenshot->addRow(new PRow(t("캡쳐 후 자동 동작", "After Capture"), QString(), false,
        new PDropdown(POptionList::of(PBinding<ScreenshotPostAction>::of(
                                          s, &AppSettings::screenshotPostAction, &AppSettings::setScreenshotPostAction),
            postActions))));
    const QList<QPair<ScreenshotNamingMode, QString>> namings {
        { ScreenshotNamingMode::timestamp, t("시간만", "Timestamp Only") },
        { ScreenshotNamingMode::withApp, t("앱 이름 + 시간", "App Name + Timestamp") },
    };
    screenshot->addRow(new PRow(t("파일 이름", "File Name"),
        t("'앱 이름 + 시간'을 쓰면 파일명에 활성 앱 이름이 포함됩니다.",
            "'App Name + Timestamp' includes the active app's name."),
        true,
        new PDropdown(POptionList::of(
            PBinding<ScreenshotNamingMode>::of(s, &AppSettings::screenshotNaming, &AppSettings::setScreenshotNaming),
            namings))));
    addContent(screenshot);

    auto* scroll = new PCard(t("스크롤 캡쳐", "Scroll Capture"));
    scroll->addRow(generalToggleRow(t("자동 스크롤 (실험적)", "Auto-scroll (experimental)"),
        t("기본은 직접 스크롤 — Quorlin가 프레임 변화를 감지해 자동 완료합니다. 켜두면 XTest 기반 스크롤 주입을 "
          "시도합니다.",
            "Default: scroll yourself — Quorlin auto-detects frame changes. When on, tries XTest-based scroll "
            "injection."),
        false, PBinding<bool>::of(s, &AppSettings::scrollCaptureAutoScroll, &AppSettings::setScrollCaptureAutoScroll)));
    scroll->addRow(new PRow(t("프레임 간격", "Frame Interval"), QString(), false,
        new PSlider(
            PBinding<double>::of(s, &AppSettings::scrollCaptureInterval, &AppSettings::setScrollCaptureInterval),
            frameIntervalMin, frameIntervalMax, frameIntervalStep, &PreferenceValueText::seconds, 180)));
    scroll->addRow(new PRow(t("자동 스크롤 세기", "Auto-scroll Step"),
        t("한 번에 스크롤할 라인 수. 너무 크면 누락, 너무 작으면 느립니다.",
            "Lines scrolled per step. Too large may skip content; too small is slow."),
        false,
        new PStepper(PBinding<qint64> { [s] { return qint64(s->scrollCaptureAutoStep()); },
                         [s](const qint64& value) { s->setScrollCaptureAutoStep(int(value)); } },
            autoScrollStepMin, autoScrollStepMax)));
    scroll->addRow(new PRow(t("최대 프레임", "Max Frames"),
        t("안전 한계. HiDPI 기준 약 200프레임부터 수 GB 메모리 소모.",
            "Safety cap. ~200 frames on HiDPI = several GB of RAM."),
        false,
        new PStepper(PBinding<qint64> { [s] { return qint64(s->scrollCaptureMaxFrames()); },
                         [s](const qint64& value) { s->setScrollCaptureMaxFrames(int(value)); } },
            maxFramesMin, maxFramesMax)));
    scroll->addRow(new PRow(t("오버랩 검색", "Overlap Search"),
        t("천천히 스크롤하면 더 깨끗하게 합쳐집니다.", "Slower scrolling = cleaner stitches."), true,
        new PSliderCG(
            PBinding<double>::of(s, &AppSettings::scrollCaptureOverlap, &AppSettings::setScrollCaptureOverlap),
            overlapMin, overlapMax, overlapStep, &PreferenceValueText::percent, 180)));
    addContent(scroll);

    auto* language = new PCard(t("언어", "Language"));
    QList<QPair<AppLanguage, QString>> languages;
    // Each language under its own name, whatever the interface language is.
    for (const AppLanguage option : allCases<AppLanguage>())
        languages.append({ option, displayName(option) });
    language->addRow(new PRow(t("앱 언어", "App Language"),
        t("지원 언어 중 앱에서 사용할 언어를 선택합니다. 메뉴는 즉시 갱신되고 일부 화면은 다시 열면 반영됩니다.",
            "Choose the app language from supported languages. Menus update immediately; some views update when "
            "reopened."),
        true,
        new PDropdown(POptionList::of(
            PBinding<AppLanguage>::of(s, &AppSettings::language, &AppSettings::setLanguage), languages))));
    addContent(language);

    auto* storage = new PCard(t("세션 저장", "Session Storage", "ការរក្សាទុកសម័យ"));
    storage->addRow(new PRow(t("저장 경로", "Storage path", "ផ្លូវរក្សាទុក"),
        t("비워두면 앱 기본 저장소를 사용합니다. 동기화 폴더 등 다른 경로 지정 가능.",
            "Leave empty for the app default storage. Set a custom path such as a synced folder if needed.",
            "ទុកទទេដើម្បីប្រើផ្លូវដំបូង។"),
        true, new SessionStorageControl(s, this)));
    addContent(storage);

    addContent(new PBanner(PBanner::Tone::info, QStringLiteral("lightbulb"),
        t("강의 녹화할 땐 '커서 헤일로'와 '클릭 효과'를 켜 두면 학생이 커서를 놓치지 않아요. 단축키 강의는 '키 입력 "
          "표시'도 꼭!",
            "Keep Cursor Halo and Click Effects on while recording lectures so viewers don't lose your pointer. "
            "Enable Key Display when teaching shortcuts.")));
}

void GeneralTab::pickSessionPath()
{
    const std::optional<QString> folder
        = chooseFolder ? chooseFolder() : QuorlinModalRouter::runOpenDirectoryPanel(QString(), QString());
    if (!folder || folder->isEmpty())
        return;
    settings_->setSessionStorageURL(QUrl::fromLocalFile(*folder));
}
