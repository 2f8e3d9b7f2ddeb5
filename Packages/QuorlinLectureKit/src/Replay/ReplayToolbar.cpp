#include "Replay/ReplayToolbar.h"

#include "Library/SessionLibrary.h"
#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace {

using ReplayStyle::css;

QToolButton* toolButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, 16, Qt::white, parent->devicePixelRatioF())));
    button->setToolTip(help);
    return button;
}

QString borderedStyle()
{
    return QStringLiteral("border: 1px solid %1; border-radius: 5px; padding: 2px 7px; background: %2;")
        .arg(css(ReplayStyle::white(0.18)), css(ReplayStyle::white(0.07)));
}

// A bordered tool bar button: a symbol, an optional title beside it (12 pt) and its help text.
QToolButton* borderedButton(const QString& symbol, const QString& title, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, 16, Qt::white, parent->devicePixelRatioF())));
    if (!title.isEmpty()) {
        button->setText(title);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setFont(ReplayStyle::font(12));
    button->setToolTip(help);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; %1 } QToolButton:hover { background: %2; } "
                                         "QToolButton:disabled { color: %3; }")
                              .arg(borderedStyle(), css(ReplayStyle::white(0.14)), css(ReplayStyle::white(0.3))));
    return button;
}

} // namespace

ReplayToolbar::ReplayToolbar(SessionReplayModel& model, SessionLibrary& library, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , library_(library)
{
    setObjectName(QStringLiteral("replayToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setAlignment(Qt::AlignVCenter);

    // 1: the session list.
    sidebarToggle_ = toolButton(QStringLiteral("sidebar.left"),
        L::t(QStringLiteral("세션 목록 토글"), QStringLiteral("Toggle session list")), this);
    sidebarToggle_->setObjectName(QStringLiteral("replaySidebarToggle"));
    row->addWidget(sidebarToggle_);
    // 2: open a session, bundle or book.
    openButton_ = borderedButton(QStringLiteral("folder"),
        L::t(QStringLiteral("세션/북 열기…"), QStringLiteral("Open Session/Book…")),
        L::t(QStringLiteral("세션 JSON, 세션 번들(.quorlinsession), 북(.quorlinbook)을 엽니다."),
            QStringLiteral("Open a session JSON, session bundle (.quorlinsession), or book (.quorlinbook).")),
        this);
    openButton_->setObjectName(QStringLiteral("replayOpenFile"));
    row->addWidget(openButton_);
    // 3: the loaded session's file name.
    // The name gives way first when the row runs short: the buttons keep their whole titles.
    sessionName_ = new ReplayStyle::ElidedLabel(QString(), Qt::ElideMiddle, this);
    sessionName_->setObjectName(QStringLiteral("replaySessionName"));
    sessionName_->setMaximumTextWidth(240);
    sessionName_->setFont(ReplayStyle::font(11.5));
    sessionName_->setStyleSheet(QStringLiteral("color: %1;").arg(css(ReplayStyle::white(0.6))));
    row->addWidget(sessionName_);
    // 4: a moved deck.
    deckWarning_ = new QToolButton(this);
    deckWarning_->setObjectName(QStringLiteral("replayRelocateDeck"));
    deckWarning_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    deckWarning_->setIcon(QIcon(SymbolIcon::pixmap(
        QStringLiteral("exclamationmark.magnifyingglass"), 14, QColor(255, 159, 10), devicePixelRatioF())));
    deckWarning_->setText(L::t(QStringLiteral("덱 찾기…"), QStringLiteral("Locate Deck…")));
    deckWarning_->setToolTip(L::t(QStringLiteral("세션의 원본 덱 파일을 찾을 수 없습니다. 수동으로 위치를 지정하세요."),
        QStringLiteral("Original deck file not found. Select its current location.")));
    deckWarning_->setFont(ReplayStyle::font(11));
    deckWarning_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    deckWarning_->setStyleSheet(QStringLiteral("QToolButton { color: #ff9f0a; %1 }").arg(borderedStyle()));
    row->addWidget(deckWarning_);
    // 5.
    row->addStretch(1);
    // 6: the library as CSV (connected by the exports).
    libraryCSV_ = borderedButton(QStringLiteral("tablecells"), QString(),
        L::t(QStringLiteral("라이브러리 CSV 내보내기"), QStringLiteral("Export library CSV"),
            QStringLiteral("នាំចេញ CSV បណ្ណាល័យ")),
        this);
    libraryCSV_->setObjectName(QStringLiteral("replayExportLibraryCSV"));
    row->addWidget(libraryCSV_);
    // 7: import a bundle.
    bundleImport_ = borderedButton(QStringLiteral("shippingbox"), QString(),
        L::t(QStringLiteral("번들 import (.quorlinsession)"), QStringLiteral("Import bundle (.quorlinsession)"),
            QStringLiteral("នាំចូលកញ្ចប់ (.quorlinsession)")),
        this);
    bundleImport_->setObjectName(QStringLiteral("replayImportBundle"));
    row->addWidget(bundleImport_);
    // 8 to 13: present while a session is loaded.
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("replaySessionSummary"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setFont(ReplayStyle::font(11));
    summary_->setStyleSheet(QStringLiteral("color: %1;").arg(css(ReplayStyle::white(0.5))));
    row->addWidget(summary_);
    annotationsPNG_ = borderedButton(QStringLiteral("scribble"), QString(),
        L::t(QStringLiteral("현재 슬라이드 주석 PNG"), QStringLiteral("Current slide annotations PNG"),
            QStringLiteral("PNG ចំណារលើស្លាយបច្ចុប្បន្ន")),
        this);
    annotationsPNG_->setObjectName(QStringLiteral("replayExportAnnotationsPNG"));
    row->addWidget(annotationsPNG_);
    transcribe_ = borderedButton(QStringLiteral("text.bubble"), QString(),
        L::t(QStringLiteral("오디오 → 텍스트 변환"), QStringLiteral("Transcribe audio"),
            QStringLiteral("បម្លែងសំឡេងទៅជាអត្ថបទ")),
        this);
    transcribe_->setObjectName(QStringLiteral("replayTranscribe"));
    row->addWidget(transcribe_);
    transcribeProgress_ = new QProgressBar(this);
    transcribeProgress_->setObjectName(QStringLiteral("replayTranscribeProgress"));
    transcribeProgress_->setRange(0, 0);
    transcribeProgress_->setTextVisible(false);
    transcribeProgress_->setFixedSize(28, 6);
    transcribeProgress_->hide();
    row->addWidget(transcribeProgress_);
    transcriptToggle_ = borderedButton(QStringLiteral("sidebar.right"), QString(),
        L::t(QStringLiteral("녹취록 패널 토글"), QStringLiteral("Toggle transcript panel"),
            QStringLiteral("បិទ/បើកផ្ទាំងប្រតិចារិក")),
        this);
    transcriptToggle_->setObjectName(QStringLiteral("replayTranscriptToggle"));
    row->addWidget(transcriptToggle_);
    videoExport_ = borderedButton(QStringLiteral("square.and.arrow.up"),
        L::t(QStringLiteral("MP4로 내보내기…"), QStringLiteral("Export MP4…"), QStringLiteral("នាំចេញ MP4…")), QString(),
        this);
    videoExport_->setObjectName(QStringLiteral("replayExportVideo"));
    row->addWidget(videoExport_);
    exportSettings_ = borderedButton(QStringLiteral("gearshape"), QString(),
        L::t(QStringLiteral("내보내기 설정"), QStringLiteral("Export settings")), this);
    exportSettings_->setObjectName(QStringLiteral("replayExportSettings"));
    row->addWidget(exportSettings_);
    for (QToolButton* hidden : { libraryCSV_, annotationsPNG_, videoExport_, exportSettings_ })
        hidden->hide();
}

void ReplayToolbar::refresh(const Flags& flags)
{
    const SessionReplayToolbarState state = model_.toolbarState();
    const QColor accent = ReplayStyle::accent();
    const qreal ratio = devicePixelRatioF();
    sidebarToggle_->setIcon(QIcon(SymbolIcon::pixmap(
        QStringLiteral("sidebar.left"), 16, flags.showSidebar ? accent : ReplayStyle::white(0.6), ratio)));
    const std::optional<QString> shownName
        = state.loadedSessionName ? state.loadedSessionName : state.loadingSessionName;
    const QString name = shownName.value_or(QString());
    sessionName_->setVisible(shownName.has_value());
    sessionName_->setFullText(name);
    deckWarning_->setVisible(state.deckMissing);

    const bool loaded = state.sessionSummary.has_value();
    summary_->setVisible(loaded);
    summary_->setText(loaded ? L::t(QStringLiteral("이벤트 %1개 · %2"), QStringLiteral("%1 events · %2"),
                          QStringLiteral("ព្រឹត្តិការណ៍ %1 · %2"))
                                   .arg(state.sessionSummary->eventCount)
                                   .arg(ReplayStyle::formatTime(state.sessionSummary->duration))
                             : QString());
    transcribe_->setVisible(loaded && state.canRunTranscription && !flags.isTranscribing);
    transcribe_->setEnabled(!flags.isTranscribing);
    transcribeProgress_->setVisible(loaded && state.canRunTranscription && flags.isTranscribing);
    transcribe_->setIcon(QIcon(SymbolIcon::pixmap(
        state.transcriptionSystemImage(), 16, state.canShowTranscriptPanel ? accent : QColor(Qt::white), ratio)));
    transcriptToggle_->setVisible(loaded && state.canShowTranscriptPanel);
    transcriptToggle_->setIcon(QIcon(SymbolIcon::pixmap(
        QStringLiteral("sidebar.right"), 16, flags.showTranscriptPanel ? accent : QColor(Qt::white), ratio)));

    libraryCSV_->setVisible(flags.exportControlsAvailable);
    libraryCSV_->setEnabled(!library_.entries().isEmpty());
    annotationsPNG_->setVisible(flags.exportControlsAvailable && loaded);
    videoExport_->setVisible(flags.exportControlsAvailable && loaded);
    videoExport_->setEnabled(!flags.isExporting && state.canExportVideo);
    exportSettings_->setVisible(flags.exportControlsAvailable && loaded);
    fitTitles();
}

void ReplayToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTitles();
}

void ReplayToolbar::fitTitles()
{
    QLayout* row = layout();
    if (!row || fittingTitles_)
        return;
    fittingTitles_ = true;
    const auto setTitled = [&](bool titled) {
        const Qt::ToolButtonStyle style = titled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
        bool changed = false;
        for (QToolButton* button : { openButton_, videoExport_, deckWarning_ }) {
            if (button->toolButtonStyle() != style) {
                button->setToolButtonStyle(style);
                changed = true;
            }
        }
        if (changed)
            row->invalidate();
    };
    setTitled(true);
    setTitled(row->minimumSize().width() <= width());
    fittingTitles_ = false;
}
