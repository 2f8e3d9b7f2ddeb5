#include "Preferences/Pages/LectureTab.h"

#include "Preferences/DisplayLabels.h"
#include "Preferences/Kit/PBgPicker.h"
#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PDisplayCard.h"
#include "Preferences/Kit/PDropdown.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PKeyRow.h"
#include "Preferences/Kit/PPaint.h"
#include "Preferences/Kit/PRow.h"
#include "Preferences/Kit/PSegmented.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Kit/PToggle.h"
#include "Preferences/Pages/AKButton.h"
#include "Preferences/Pages/PageText.h"
#include "Preferences/Pages/ShortcutConflictNote.h"
#include "Preferences/Pages/StandbyFontSizeStepper.h"
#include "Preferences/Pages/StandbyTemplateGrid.h"
#include "Preferences/Pages/StandbyTextInput.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Drawing/BlackboardPageNavigationShortcut.h>
#include <QuorlinCore/Hotkeys/ExitModeShortcut.h>
#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinLectureKit/Standby/PresentationStandbyDefaults.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A plain button with the look of the page's small framed buttons.
class FramedButton : public QPushButton {
public:
    FramedButton(const QString& text, const QString& symbol, QWidget* parent = nullptr)
        : QPushButton(text, parent)
        , symbol_(symbol)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFont(PFont::system(12, QFont::Medium));
        if (!symbol.isEmpty())
            setFixedSize(32, 32);
    }

    QSize sizeHint() const override
    {
        if (!symbol_.isEmpty())
            return QSize(32, 32);
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        PPaint::fillRounded(painter, box, 8, isDown() ? PC::bgUp() : PC::bgDn());
        PPaint::strokeInside(painter, box, 8, hasFocus() ? PC::accent() : PC::lineHard(), 1);
        if (!symbol_.isEmpty() && SymbolIcon::knownSymbols().contains(symbol_)) {
            SymbolIcon::paint(painter, symbol_, box.adjusted(10, 10, -10, -10), PC::ink2());
            return;
        }
        if (!symbol_.isEmpty()) {
            // The two-way arrow as a glyph where no symbol drawing exists.
            painter.setPen(PC::ink2());
            painter.setFont(PFont::system(14, QFont::DemiBold));
            painter.drawText(box, Qt::AlignCenter, QString(QChar(0x21C4)));
            return;
        }
        painter.setPen(PC::ink2());
        painter.drawText(box, Qt::AlignCenter, text());
    }

private:
    QString symbol_;
};

// The display layout: the single-monitor note, or the two role cards with the swap button and
// the two dropdowns. When the displays, their roles or names change, the content is built anew
// once the current event (a click on one of its own controls) has finished; otherwise only the
// dropdowns refresh (an open list stays open).
class DisplayLayoutView : public PBoundControl {
public:
    DisplayLayoutView(AppSettings* settings, const PreferencesServices& services)
        : settings_(settings)
        , commands_(services.commands)
        , displays_(services.displays ? services.displays : [] { return DisplayDescription::connected(); })
        , layout_(new QVBoxLayout(this))
    {
        setObjectName(QStringLiteral("DisplayLayoutView"));
        layout_->setContentsMargins(0, 0, 0, 0);
        rebuild();
    }

    void refresh() override
    {
        if (rebuildPending_ || signature(displays_()) == signature_)
            return;
        rebuildPending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    }

private:
    QStringList signature(const QList<DisplayDescription>& displays) const
    {
        QStringList parts;
        for (const DisplayDescription& display : displays) {
            parts << QString::number(display.displayID)
                    + screenLabel(display, settings_->lectureDisplayRole(display.displayID));
        }
        parts << screenName(settings_->presenterDisplayID(), displays)
              << screenName(settings_->controlDisplayID(), displays);
        return parts;
    }

    void rebuild()
    {
        rebuildPending_ = false;
        const QList<DisplayDescription> displays = displays_();
        signature_ = signature(displays);
        const bool hadFocus = body_ && body_->focusWidget() && body_->isAncestorOf(body_->focusWidget());
        delete body_.data();
        body_ = new QWidget(this);
        layout_->addWidget(body_);
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        if (displays.size() < 2) {
            QLabel* single = PPaint::label(pageText("단일 모니터에서는 모든 도구와 캔버스가 같은 화면에 배치됩니다.",
                                               "On a single monitor, all tools and the canvas share the same display."),
                PFont::system(12), PC::ink3(), body_);
            single->setObjectName(QStringLiteral("SingleMonitorNote"));
            single->setWordWrap(true);
            column->addWidget(single);
            return;
        }
        auto* cards = new QHBoxLayout;
        cards->setSpacing(10);
        auto* presenter = new PDisplayCard(pageText("화면 A", "Screen A"),
            screenName(settings_->presenterDisplayID(), displays), pageText("슬라이드·칠판", "Canvas"), true, body_);
        presenter->setObjectName(QStringLiteral("PresenterDisplayCard"));
        cards->addWidget(presenter, 1);
        auto* swap = new FramedButton(QString(), QStringLiteral("arrow.left.arrow.right"), body_);
        swap->setObjectName(QStringLiteral("SwapDisplaysButton"));
        connect(swap, &QPushButton::clicked, this, [this] {
            if (commands_) {
                commands_->swapLectureDisplayRoles();
                return;
            }
            const quint32 presenterID = settings_->presenterDisplayID();
            const quint32 controlID = settings_->controlDisplayID();
            settings_->setPresenterDisplayID(controlID);
            settings_->setControlDisplayID(presenterID);
        });
        cards->addWidget(swap);
        auto* control = new PDisplayCard(pageText("화면 B", "Screen B"),
            screenName(settings_->controlDisplayID(), displays), pageText("도구 배치", "Tools"), false, body_);
        control->setObjectName(QStringLiteral("ControlDisplayCard"));
        cards->addWidget(control, 1);
        column->addLayout(cards);

        QList<QPair<quint32, QString>> options;
        for (const DisplayDescription& display : displays)
            options.append(
                { display.displayID, screenLabel(display, settings_->lectureDisplayRole(display.displayID)) });
        const auto dropdownRow = [&](const QString& label, PBinding<quint32> binding, const QString& name) {
            auto* line = new QHBoxLayout;
            line->setSpacing(12);
            QLabel* caption = PPaint::label(label, PFont::system(12.5, QFont::DemiBold), PC::ink2(), body_);
            caption->setFixedWidth(102);
            line->addWidget(caption);
            auto* dropdown = new PDropdown(POptionList::of(binding, options), body_);
            dropdown->setObjectName(name);
            dropdown->setFixedWidth(260);
            line->addWidget(dropdown);
            line->addStretch(1);
            column->addLayout(line);
        };
        dropdownRow(pageText("화면 A", "Screen A"),
            PBinding<quint32>::of(settings_, &AppSettings::presenterDisplayID, &AppSettings::setPresenterDisplayID),
            QStringLiteral("PresenterDisplayDropdown"));
        dropdownRow(pageText("화면 B", "Screen B"),
            PBinding<quint32>::of(settings_, &AppSettings::controlDisplayID, &AppSettings::setControlDisplayID),
            QStringLiteral("ControlDisplayDropdown"));
        QLabel* note = PPaint::label(
            pageText("기능은 화면 상태와 무관하게 동일하게 동작하고, 여기서는 기본 배치 기준만 정합니다.",
                "Tools behave the same on every display; this only sets default layout anchors."),
            PFont::system(11.5), PC::ink3(), body_);
        note->setWordWrap(true);
        column->addWidget(note);
        body_->setStyle(style());
        for (QWidget* child : body_->findChildren<QWidget*>())
            child->setStyle(style());
        if (hadFocus)
            swap->setFocus();
    }

    AppSettings* settings_;
    PreferencesCommands* commands_;
    std::function<QList<DisplayDescription>()> displays_;
    QVBoxLayout* layout_;
    QPointer<QWidget> body_;
    QStringList signature_;
    bool rebuildPending_ = false;
};

// The slide deck's state at the end of its row (and the row's hint).
class DeckStatusView : public PBoundControl {
public:
    DeckStatusView(std::function<LectureDeckStatus()> status)
        : status_(std::move(status))
    {
        setObjectName(QStringLiteral("DeckStatusView"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        symbol_ = new QLabel(this);
        symbol_->setObjectName(QStringLiteral("DeckStatusSymbol"));
        row->addWidget(symbol_);
        text_ = PPaint::label(QString(), PFont::system(11.5), PC::ink3(), this);
        text_->setObjectName(QStringLiteral("DeckStatusText"));
        row->addWidget(text_);
        spinner_ = new QProgressBar(this);
        spinner_->setObjectName(QStringLiteral("DeckLoadingIndicator"));
        spinner_->setRange(0, 0);
        spinner_->setTextVisible(false);
        spinner_->setFixedSize(36, 6);
        row->addWidget(spinner_);
    }

    void setHintLabel(QLabel* hint)
    {
        hint_ = hint;
        refresh();
    }

    void refresh() override
    {
        const LectureDeckStatus deck = status_();
        const bool loaded = deck.pageCount >= 1;
        const QString symbol = loaded ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle");
        if (symbol != shownSymbol_) {
            shownSymbol_ = symbol;
            symbol_->setToolTip(symbol);
            symbol_->setPixmap(loaded ? SymbolIcon::pixmap(QStringLiteral("checkmark.seal"), 13,
                                   QColor::fromRgbF(0.2f, 0.78f, 0.35f), devicePixelRatioF())
                                      : SymbolIcon::pixmap(QStringLiteral("exclamationmark.circle"), 13, PC::ink3(),
                                          devicePixelRatioF()));
        }
        text_->setText(
            loaded ? pageText("로드됨", "Loaded") : pageText("트레이 아이콘에서 열기", "Open from the tray icon"));
        spinner_->setVisible(deck.isLoading);
        if (hint_)
            hint_->setText(LectureTab::slideDeckHintText(deck));
    }

private:
    std::function<LectureDeckStatus()> status_;
    QLabel* symbol_;
    QLabel* text_;
    QProgressBar* spinner_;
    QLabel* hint_ = nullptr;
    QString shownSymbol_;
};

} // namespace

QString LectureTab::slideDeckHintText(const LectureDeckStatus& deck)
{
    QString text = pageText("PDF, PPT, PPTX, Keynote, 이미지, 동영상 불러오기 지원",
        "Supports PDF, PPT, PPTX, Keynote, images, and videos");
    if (deck.pageCount >= 1) {
        const QString name = deck.displayName.value_or(QStringLiteral("-"));
        text += QLatin1Char('\n') + name + QStringLiteral(" · ") + QString::number(deck.pageCount) + QLatin1Char('p');
    }
    return text;
}

LectureTab::LectureTab(AppSettings* settings, const PreferencesServices& services, QWidget* parent)
    : TabScroll(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("LectureTab"));
    AppSettings* s = settings;
    PreferencesCommands* commands = services.commands;

    addContent(new PTitle(pageText("강의", "Lecture"),
        pageText("듀얼 디스플레이, 칠판 테마, 진입 단축키를 설정합니다.",
            "Configure dual displays, backdrop themes, and entry shortcuts.")));

    auto* layoutCard = new PCard(pageText("디스플레이 배치", "Display Layout"));
    layoutCard->addRow(new DisplayLayoutView(s, services));
    addContent(layoutCard);

    auto* lesson = new PCard(pageText("강의제작", "Lesson Production"));
    lesson->addRow(new PRow(pageText("툴바 위치", "Toolbar Position"),
        pageText("강의제작 진입 시 툴바 배치", "Position when Lesson Production is active"), false,
        new PSegmented(POptionList::of(PBinding<LectureToolbarPosition>::of(s, &AppSettings::lectureToolbarPosition,
                                           &AppSettings::setLectureToolbarPosition),
            QList<QPair<LectureToolbarPosition, QString>> {
                { LectureToolbarPosition::top, pageText("상단", "Top") },
                { LectureToolbarPosition::bottom, pageText("하단", "Bottom") },
            }))));
    lesson->addRow(new PRow(pageText("배경 테마", "Backdrop Theme"), QString(), false,
        new PBgPicker(PBinding<LectureTheme>::of(s, &AppSettings::lectureTheme, &AppSettings::setLectureTheme))));
    SlideDeckLoader* loader = s->slideDeckLoader();
    std::function<LectureDeckStatus()> deckStatus = services.deckStatus;
    if (!deckStatus) {
        deckStatus = [loader] {
            return loader ? LectureDeckStatus { loader->pageCount(), loader->displayName(), loader->isLoading() }
                          : LectureDeckStatus {};
        };
    }
    auto* deck = new DeckStatusView(deckStatus);
    auto* deckRow = new PRow(pageText("슬라이드 덱", "Slide Deck"), slideDeckHintText(deckStatus()), false, deck);
    deck->setHintLabel(deckRow->hintWidget());
    if (!services.deckStatus && loader) {
        connect(loader, &SlideDeckLoader::pageCountChanged, deck, &DeckStatusView::refresh);
        connect(loader, &SlideDeckLoader::displayNameChanged, deck, &DeckStatusView::refresh);
        connect(loader, &SlideDeckLoader::isLoadingChanged, deck, &DeckStatusView::refresh);
    }
    lesson->addRow(deckRow);
    QList<QPair<LetterboxStyle, QString>> letterboxes;
    for (const LetterboxStyle style : allCases<LetterboxStyle>())
        letterboxes.append({ style,
            style == LetterboxStyle::darkGradient ? pageText("다크 그라디언트", "Dark Gradient")
                                                  : pageText("검정", "Black") });
    lesson->addRow(new PRow(pageText("여백 채움", "Letterbox"), QString(), false,
        new PSegmented(POptionList::of(PBinding<LetterboxStyle>::of(s, &AppSettings::slideDeckLetterboxStyle,
                                           &AppSettings::setSlideDeckLetterboxStyle),
            letterboxes))));
    lesson->addRow(new PRow(pageText("자동 세션 녹화", "Auto-record Session"),
        pageText("강의제작 진입 시 자동으로 세션 타임라인·오디오 기록 시작",
            "Auto-start session timeline + audio when entering Lesson Production"),
        true, new PToggle(PBinding<bool>::of(s, &AppSettings::autoRecordSession, &AppSettings::setAutoRecordSession))));
    addContent(lesson);

    auto* standby = new PCard(pageText("발표 대기 화면", "Presentation Standby"));
    auto* standbyColumn = new QWidget;
    auto* standbyStack = new QVBoxLayout(standbyColumn);
    standbyStack->setContentsMargins(0, 8, 0, 8);
    standbyStack->setSpacing(10);
    standbyStack->addWidget(new StandbyTemplateGrid(s));
    standbyStack->addWidget(standbyField(pageText("제목", "Title"),
        PBinding<QString>::of(s, &AppSettings::presentationStandbyTitle, &AppSettings::setPresentationStandbyTitle),
        PBinding<double>::of(
            s, &AppSettings::presentationStandbyTitleSize, &AppSettings::setPresentationStandbyTitleSize),
        PresentationStandbyDefaults::titleSizeMinimum, PresentationStandbyDefaults::titleSizeMaximum,
        PresentationStandbyDefaults::titleSize));
    standbyStack->addWidget(standbyEditor(pageText("메시지", "Message"),
        PBinding<QString>::of(s, &AppSettings::presentationStandbyMessage, &AppSettings::setPresentationStandbyMessage),
        PBinding<double>::of(
            s, &AppSettings::presentationStandbyMessageSize, &AppSettings::setPresentationStandbyMessageSize),
        PresentationStandbyDefaults::messageSizeMinimum, PresentationStandbyDefaults::messageSizeMaximum,
        PresentationStandbyDefaults::messageSize));
    standbyStack->addWidget(standbyField(pageText("하단 문구", "Footer"),
        PBinding<QString>::of(s, &AppSettings::presentationStandbyFooter, &AppSettings::setPresentationStandbyFooter)));
    auto* resetLine = new QHBoxLayout;
    resetLine->setSpacing(10);
    auto* reset = new AKButton(
        pageText("기본값으로 복원", "Reset to default"), [s] { s->resetPresentationStandbyText(); }, true);
    reset->setObjectName(QStringLiteral("StandbyResetButton"));
    reset->setFixedSize(120, 28);
    resetLine->addWidget(reset);
    QLabel* resetNote = PPaint::label(
        pageText("발표 시작 전 청중 모니터에 출력됩니다.", "Shown on the audience display before presenting starts."),
        PFont::system(11.5), PC::ink3());
    resetNote->setWordWrap(true);
    resetLine->addWidget(resetNote, 1);
    standbyStack->addLayout(resetLine);
    standby->addRow(standbyColumn);
    addContent(standby);

    auto* tools = new PCard(pageText("툴 시작 위치", "Tool Start Position"));
    auto* toolsColumn = new QWidget;
    auto* toolsStack = new QVBoxLayout(toolsColumn);
    toolsStack->setContentsMargins(0, 8, 0, 8);
    toolsStack->setSpacing(10);
    QLabel* toolsNote = PPaint::label(
        pageText("기본값: 강의제작 툴바 / REC&제어바가 같은 상단 라인에서 시작합니다.\n위치를 옮기면 자동으로 저장되어 "
                 "다음 실행에 복원됩니다.",
            "Default: Lesson toolbar / REC&control bar start at the same top line.\nDragging a tool saves its "
            "position and restores it next launch."),
        PFont::system(11.5), PC::ink3());
    toolsNote->setWordWrap(true);
    toolsStack->addWidget(toolsNote);
    auto* toolButtons = new QHBoxLayout;
    toolButtons->setSpacing(8);
    auto* save
        = new FramedButton(pageText("현재 위치를 시작 위치로 저장", "Save current as start position"), QString());
    save->setObjectName(QStringLiteral("SaveToolPositionsButton"));
    connect(save, &QPushButton::clicked, this, [commands] {
        if (commands)
            commands->saveCurrentToolPositions();
    });
    toolButtons->addWidget(save);
    auto* resetTools = new FramedButton(pageText("기본값으로 리셋", "Reset to default"), QString());
    resetTools->setObjectName(QStringLiteral("ResetToolPositionsButton"));
    connect(resetTools, &QPushButton::clicked, this, [commands] {
        if (commands)
            commands->resetToolPositions();
    });
    toolButtons->addWidget(resetTools);
    toolButtons->addStretch(1);
    toolsStack->addLayout(toolButtons);
    tools->addRow(toolsColumn);
    addContent(tools);

    auto* entry = new PCard(pageText("진입 단축키", "Entry Shortcut"));
    auto* start
        = new PKeyRow(pageText("강의제작 시작", "Start Lesson Production"), keyLabels(GlobalModeShortcut::lectureHero),
            pageText("캡처 패널의 강의 버튼과 동일 동작.", "Same as the capture panel's lecture button."));
    start->addNote(new ShortcutConflictNote(services.hotkeys, keyCombo(GlobalModeShortcut::lectureHero)));
    entry->addRow(start);
    entry->addRow(new PKeyRow(
        pageText("이전 / 다음 페이지", "Previous / Next Page"), BlackboardPageNavigationShortcut::keyLabels));
    entry->addRow(new PKeyRow(
        pageText("썸네일 오버레이 닫기", "Close Thumbnail Overlay"), ExitModeShortcut::keyLabels(), QString(), true));
    addContent(entry);
}

QWidget* LectureTab::standbyInput(int kind, const QString& label, PBinding<QString> text,
    std::optional<PBinding<double>> fontSize, double lower, double upper, double defaultSize)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(PPaint::label(label, PFont::system(12, QFont::DemiBold), PC::ink2()));
    header->addStretch(1);
    if (fontSize) {
        auto* stepper = new StandbyFontSizeStepper(*fontSize, lower, upper, defaultSize);
        stepper->setToolTip(pageText("폰트 크기 (pt)", "Font size (pt)"));
        header->addWidget(stepper);
    }
    column->addLayout(header);
    column->addWidget(new StandbyTextInput(
        kind == 0 ? StandbyTextInput::Kind::field : StandbyTextInput::Kind::editor, std::move(text)));
    return box;
}

QWidget* LectureTab::standbyField(const QString& label, PBinding<QString> text,
    std::optional<PBinding<double>> fontSize, double lower, double upper, double defaultSize)
{
    return standbyInput(0, label, std::move(text), std::move(fontSize), lower, upper, defaultSize);
}

QWidget* LectureTab::standbyEditor(const QString& label, PBinding<QString> text,
    std::optional<PBinding<double>> fontSize, double lower, double upper, double defaultSize)
{
    return standbyInput(1, label, std::move(text), std::move(fontSize), lower, upper, defaultSize);
}
