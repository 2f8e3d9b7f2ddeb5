#include "Replay/SessionReplayView.h"

#include "Books/SessionBookStore.h"
#include "Replay/ReplayCanvas.h"
#include "Replay/ReplayPageActivityRow.h"
#include "Replay/ReplayStyle.h"
#include "Replay/ReplayTimelineControls.h"
#include "Replay/SessionReplaySidebar.h"
#include "Replay/SessionReplayStorageProviding.h"
#include "Replay/SessionTranscriptPanel.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/AlertAccessory.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString css(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

QFrame* line(QWidget* parent, bool vertical)
{
    auto* frame = new QFrame(parent);
    if (vertical)
        frame->setFixedWidth(1);
    else
        frame->setFixedHeight(1);
    frame->setStyleSheet(QStringLiteral("background: %1;").arg(css(ReplayStyle::white(0.12))));
    return frame;
}

QToolButton* toolButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, 16, Qt::white, parent->devicePixelRatioF())));
    button->setToolTip(help);
    return button;
}

} // namespace

SessionReplayView::SessionReplayView(SessionReplayStorageProviding& storage, std::optional<QUrl> initialURL,
    QWidget* parent, SessionReplayModel::PlayerFactory playerFactory)
    : QWidget(parent)
    , storage_(storage)
    , initialURL_(std::move(initialURL))
    , model_(std::make_unique<SessionReplayModel>(nullptr, std::move(playerFactory)))
    , library_(std::make_unique<SessionLibrary>([&storage] { return storage.sessionReplayStorageURL(); }))
    , bookStore_(std::make_unique<SessionBookStore>([&storage]() -> std::optional<QString> {
        const std::optional<QUrl> folder = storage.sessionReplayStorageURL();
        return folder ? std::optional<QString>(folder->toLocalFile()) : std::nullopt;
    }))
    , sessionStoragePathSnapshot_(storage.sessionReplayStoragePath())
{
    setObjectName(QStringLiteral("sessionReplayView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sessionReplayView { background: %1; } QLabel { color: white; }")
                      .arg(css(QColor::fromRgbF(0.12f, 0.12f, 0.12f))));

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    sidebarColumn_ = new QWidget(this);
    sidebarColumn_->setObjectName(QStringLiteral("replaySidebarColumn"));
    sidebarColumn_->setAttribute(Qt::WA_StyledBackground);
    sidebarColumn_->setStyleSheet(
        QStringLiteral("#replaySidebarColumn { background: %1; }").arg(css(QColor::fromRgbF(0.09f, 0.09f, 0.09f))));
    sidebarColumn_->setFixedWidth(220);
    auto* sidebarLayout = new QVBoxLayout(sidebarColumn_);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebar_ = new SessionReplaySidebar(*library_, *model_, sidebarColumn_);
    sidebarLayout->addWidget(sidebar_);
    root->addWidget(sidebarColumn_);
    sidebarDivider_ = line(this, true);
    root->addWidget(sidebarDivider_);

    auto* stage = new QWidget(this);
    auto* stageColumn = new QVBoxLayout(stage);
    stageColumn->setContentsMargins(0, 0, 0, 0);
    stageColumn->setSpacing(0);
    auto* toolbar = new QWidget(stage);
    buildToolbar(toolbar);
    stageColumn->addWidget(toolbar);
    stageColumn->addWidget(line(stage, false));

    auto* replayArea = new QHBoxLayout;
    replayArea->setSpacing(0);
    auto* canvasColumn = new QVBoxLayout;
    canvasColumn->setSpacing(0);
    canvas_ = new ReplayCanvas(*model_, stage);
    canvasColumn->addWidget(canvas_, 1);
    canvasColumn->addWidget(line(stage, false));
    pageRow_ = new ReplayPageActivityRow(*model_, stage);
    canvasColumn->addWidget(pageRow_);
    canvasColumn->addWidget(line(stage, false));
    timeline_ = new ReplayTimelineControls(*model_, stage);
    canvasColumn->addWidget(timeline_);
    replayArea->addLayout(canvasColumn, 1);
    transcriptDivider_ = line(stage, true);
    replayArea->addWidget(transcriptDivider_);
    transcriptColumn_ = new QWidget(stage);
    transcriptColumn_->setObjectName(QStringLiteral("replayTranscriptColumn"));
    transcriptColumn_->setAttribute(Qt::WA_StyledBackground);
    transcriptColumn_->setStyleSheet(
        QStringLiteral("#replayTranscriptColumn { background: %1; }").arg(css(QColor::fromRgbF(1, 1, 1, 0.08f))));
    transcriptColumn_->setFixedWidth(280);
    auto* transcriptLayout = new QVBoxLayout(transcriptColumn_);
    transcriptLayout->setContentsMargins(0, 0, 0, 0);
    transcriptPanel_ = new SessionTranscriptPanel(*model_, transcriptColumn_);
    transcriptLayout->addWidget(transcriptPanel_);
    replayArea->addWidget(transcriptColumn_);
    replayStage_ = new QWidget(stage);
    replayStage_->setLayout(replayArea);
    stageColumn->addWidget(replayStage_, 1);
    root->addWidget(stage, 1);

    connect(sidebar_, &SessionReplaySidebar::deleteRequested, this, &SessionReplayView::requestDelete);
    connect(timeline_, &ReplayTimelineControls::editBookmarkRequested, this, &SessionReplayView::editBookmarkPrompt);
    connect(timeline_, &ReplayTimelineControls::splitRequested, this, [] {
        // Splitting joins with the bundle and book tools.
        quorlinLog(QStringLiteral("Quorlin: session split has no handler yet"));
    });
    for (auto signal : { &SessionReplayModel::sessionChanged, &SessionReplayModel::deckChanged,
             &SessionReplayModel::audioURLChanged, &SessionReplayModel::transcriptChanged }) {
        connect(model_.get(), signal, this, [this] {
            refreshToolbar();
            refreshColumns();
        });
    }
    // A change of the session-folder setting reloads the list.
    storage_.sessionReplayStoragePathDidChange(this, [this] { refreshStorageBackedViewsIfNeeded(); });
    installExportsAndBooks();
    refreshToolbar();
    refreshColumns();
}

SessionReplayView::~SessionReplayView()
{
    // The parts hold references to the model and the library: they go first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void SessionReplayView::buildToolbar(QWidget* toolbar)
{
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(14, 10, 14, 10);
    QToolButton* sidebarToggle = toolButton(
        QStringLiteral("sidebar.left"), L::t(QStringLiteral("사이드바"), QStringLiteral("Sidebar")), toolbar);
    connect(sidebarToggle, &QToolButton::clicked, this, [this] { setShowSidebar(!showSidebar_); });
    row->addWidget(sidebarToggle);
    sessionName_ = new QLabel(toolbar);
    sessionName_->setObjectName(QStringLiteral("replaySessionName"));
    sessionName_->setTextFormat(Qt::PlainText);
    sessionName_->setFont(ReplayStyle::font(12, QFont::DemiBold));
    row->addWidget(sessionName_);
    summary_ = new QLabel(toolbar);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setFont(ReplayStyle::font(11, QFont::Normal, true));
    summary_->setStyleSheet(QStringLiteral("color: %1;").arg(css(ReplayStyle::white(0.5))));
    row->addWidget(summary_);
    deckWarning_ = new QToolButton(toolbar);
    deckWarning_->setObjectName(QStringLiteral("replayRelocateDeck"));
    deckWarning_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    deckWarning_->setAutoRaise(true);
    deckWarning_->setIcon(QIcon(
        SymbolIcon::pixmap(QStringLiteral("exclamationmark.triangle"), 14, QColor(255, 159, 10), devicePixelRatioF())));
    deckWarning_->setText(L::t(QStringLiteral("원본 자료 찾기..."), QStringLiteral("Locate Deck...")));
    deckWarning_->setStyleSheet(QStringLiteral("color: #ff9f0a;"));
    connect(deckWarning_, &QToolButton::clicked, this, &SessionReplayView::relocateDeck);
    row->addWidget(deckWarning_);
    row->addStretch();
    transcribe_ = toolButton(QStringLiteral("waveform"),
        L::t(QStringLiteral("음성을 텍스트로 변환"), QStringLiteral("Transcribe audio")), toolbar);
    transcribe_->setObjectName(QStringLiteral("replayTranscribe"));
    connect(transcribe_, &QToolButton::clicked, this, &SessionReplayView::runTranscription);
    row->addWidget(transcribe_);
    transcriptToggle_ = toolButton(QStringLiteral("text.bubble"),
        L::t(QStringLiteral("스크립트 보기"), QStringLiteral("Show transcript")), toolbar);
    transcriptToggle_->setObjectName(QStringLiteral("replayTranscriptToggle"));
    connect(transcriptToggle_, &QToolButton::clicked, this, [this] { setShowTranscriptPanel(!showTranscriptPanel_); });
    row->addWidget(transcriptToggle_);
    QToolButton* open = toolButton(
        QStringLiteral("folder"), L::t(QStringLiteral("파일 열기..."), QStringLiteral("Open File...")), toolbar);
    open->setObjectName(QStringLiteral("replayOpenFile"));
    connect(open, &QToolButton::clicked, this, &SessionReplayView::openFile);
    row->addWidget(open);
}

void SessionReplayView::refreshToolbar()
{
    const SessionReplayToolbarState state = model_->toolbarState();
    sessionName_->setText(state.loadedSessionName.value_or(
        L::t(QStringLiteral("세션을 선택하세요"), QStringLiteral("Choose a session"))));
    summary_->setText(state.sessionSummary ? L::t(QStringLiteral("이벤트 %1 · %2"), QStringLiteral("%1 events · %2"))
                                                 .arg(state.sessionSummary->eventCount)
                                                 .arg(formatTime(state.sessionSummary->duration))
                                           : QString());
    deckWarning_->setVisible(state.deckMissing);
    transcribe_->setEnabled(state.canRunTranscription && !isTranscribing_);
    transcriptToggle_->setEnabled(state.canShowTranscriptPanel);
    transcriptToggle_->setIcon(
        QIcon(SymbolIcon::pixmap(state.transcriptionSystemImage(), 16, Qt::white, devicePixelRatioF())));
}

void SessionReplayView::refreshColumns()
{
    sidebarColumn_->setVisible(showSidebar_);
    sidebarDivider_->setVisible(showSidebar_);
    const bool transcript = model_->shouldShowTranscriptPanel(showTranscriptPanel_);
    transcriptColumn_->setVisible(transcript);
    transcriptDivider_->setVisible(transcript);
}

void SessionReplayView::setShowSidebar(bool show)
{
    showSidebar_ = show;
    refreshColumns();
}

void SessionReplayView::setShowTranscriptPanel(bool show)
{
    showTranscriptPanel_ = show;
    refreshColumns();
}

// MARK: Appearance and folder changes

void SessionReplayView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    sessionStoragePathSnapshot_ = storage_.sessionReplayStoragePath();
    library_->refresh();
    bookStore_->refresh();
    openInitialURLIfNeeded();
}

void SessionReplayView::openInitialURLIfNeeded()
{
    if (didOpenInitialURL_ || !initialURL_)
        return;
    didOpenInitialURL_ = true;
    openExternalURL(*initialURL_);
}

void SessionReplayView::refreshStorageBackedViewsIfNeeded()
{
    const QString path = storage_.sessionReplayStoragePath();
    if (path == sessionStoragePathSnapshot_)
        return;
    sessionStoragePathSnapshot_ = path;
    library_->refresh();
    bookStore_->refresh();
}

// MARK: Files

void SessionReplayView::openExternalURL(const QUrl& url)
{
    const QString extension = QFileInfo(url.toLocalFile()).suffix().toLower();
    if (extension == QLatin1String("quorlinsession") || extension == QLatin1String("vostiksession")) {
        quorlinLog(QStringLiteral("Quorlin: session bundle import has no handler yet"));
        return;
    }
    if (extension == QLatin1String("quorlinbook") || extension == QLatin1String("vostikbook")) {
        quorlinLog(QStringLiteral("Quorlin: book import has no handler yet"));
        return;
    }
    model_->load(url);
}

void SessionReplayView::openFile()
{
    const std::optional<QUrl> folder = storage_.sessionReplayStorageURL();
    const QStringList chosen = QuorlinModalRouter::runOpenPanel(L::t(QStringLiteral("열기"), QStringLiteral("Open")),
        folder ? folder->toLocalFile() : QString(),
        { L::t(QStringLiteral("세션 (*.json *.quorlinsession *.quorlinbook)"),
            QStringLiteral("Sessions (*.json *.quorlinsession *.quorlinbook)")) });
    if (!chosen.isEmpty())
        openExternalURL(QUrl::fromLocalFile(chosen.first()));
}

void SessionReplayView::relocateDeck()
{
    const QStringList chosen
        = QuorlinModalRouter::runOpenPanel(L::t(QStringLiteral("원본 자료 찾기"), QStringLiteral("Locate Deck")),
            QString(), SlideDeckLoader::allowedNameFilters());
    if (!chosen.isEmpty())
        model_->relocateDeck(QUrl::fromLocalFile(chosen.first()));
}

// MARK: Transcription

void SessionReplayView::runTranscription()
{
    isTranscribing_ = true;
    emit transcribingChanged(true);
    refreshToolbar();
    QPointer<SessionReplayView> self(this);
    model_->startTranscription([self](std::optional<SessionTranscriber::TranscribeError> error) {
        if (!self)
            return;
        if (!error)
            self->setShowTranscriptPanel(true);
        else if (!SessionReplayModel::shouldSuppressTranscriptionError(*error))
            self->setTranscribeError(error->description());
        QTimer::singleShot(0, self, [self] {
            self->isTranscribing_ = false;
            emit self->transcribingChanged(false);
            self->refreshToolbar();
        });
    });
}

// MARK: Alerts

void SessionReplayView::setExportError(const std::optional<QString>& text)
{
    exportError_ = text;
    presentAlerts();
}

void SessionReplayView::setMergeError(const std::optional<QString>& text)
{
    mergeError_ = text;
    presentAlerts();
}

void SessionReplayView::setSplitError(const std::optional<QString>& text)
{
    splitError_ = text;
    presentAlerts();
}

void SessionReplayView::setTranscribeError(const std::optional<QString>& text)
{
    transcribeError_ = text;
    presentAlerts();
}

void SessionReplayView::presentAlerts()
{
    // Shown from a later turn, so the operation that failed finishes first; one at a time.
    if (alertsQueued_)
        return;
    alertsQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        alertsQueued_ = false;
        const std::pair<const char*, std::optional<QString>*> alerts[] = {
            { "Export failed", &exportError_ },
            { "Merge failed", &mergeError_ },
            { "Split failed", &splitError_ },
            { "Transcribe failed", &transcribeError_ },
        };
        for (const auto& [title, field] : alerts) {
            if (!*field)
                continue;
            QMessageBox box(this);
            box.setWindowTitle(QStringLiteral("Quorlin"));
            box.setTextFormat(Qt::PlainText);
            box.setText(QString::fromLatin1(title));
            box.setInformativeText(**field);
            for (QLabel* label : box.findChildren<QLabel*>())
                label->setTextFormat(Qt::PlainText);
            QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
            box.setEscapeButton(ok);
            QPointer<SessionReplayView> self(this);
            QuorlinModalRouter::exec(box);
            if (!self)
                return;
            field->reset();
        }
    });
}

void SessionReplayView::requestDelete(const SessionLibrary::Entry& entry)
{
    pendingDelete_ = entry;
    QTimer::singleShot(0, this, &SessionReplayView::presentDeleteConfirmation);
}

void SessionReplayView::presentDeleteConfirmation()
{
    if (!pendingDelete_)
        return;
    const SessionLibrary::Entry entry = *pendingDelete_;
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(L::t(QStringLiteral("이 세션을 삭제하시겠습니까?"), QStringLiteral("Delete this session?")));
    box.setInformativeText(L::t(entry.name + QStringLiteral(" 및 연결된 오디오 파일이 완전히 삭제됩니다."),
        entry.name + QStringLiteral(" and its audio file will be permanently deleted.")));
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    QPushButton* remove
        = box.addButton(L::t(QStringLiteral("삭제"), QStringLiteral("Delete")), QMessageBox::DestructiveRole);
    QPushButton* cancel
        = box.addButton(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    QPointer<SessionReplayView> self(this);
    const int response = QuorlinModalRouter::exec(box);
    if (!self)
        return;
    pendingDelete_.reset();
    if (box.clickedButton() == remove || (!box.clickedButton() && response == QuorlinAlert::firstButtonReturn))
        library_->deleteEntry(entry);
}

// MARK: Bookmarks

void SessionReplayView::editBookmarkPrompt(
    double time, const QString& currentTitle, SessionBookmarkCategory currentCategory)
{
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(L::t(QStringLiteral("북마크 편집"), QStringLiteral("Edit bookmark"), QStringLiteral("កែចំណាំ")));
    box.setInformativeText(QStringLiteral("@ ") + formatTime(time));
    QPushButton* save = box.addButton(
        L::t(QStringLiteral("저장"), QStringLiteral("Save"), QStringLiteral("រក្សាទុក")), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(
        L::t(QStringLiteral("취소"), QStringLiteral("Cancel"), QStringLiteral("បោះបង់")), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    auto* accessory = new QWidget;
    accessory->setFixedWidth(320);
    auto* fields = new QVBoxLayout(accessory);
    fields->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLineEdit(currentTitle, accessory);
    title->setObjectName(QStringLiteral("bookmarkTitle"));
    title->setFixedSize(320, 24);
    fields->addWidget(title);
    auto* category = new QComboBox(accessory);
    category->setObjectName(QStringLiteral("bookmarkCategory"));
    category->setFixedSize(320, 26);
    const QList<SessionBookmarkCategory> categories = allCases<SessionBookmarkCategory>();
    for (SessionBookmarkCategory each : categories)
        category->addItem(displayName(each));
    category->setCurrentIndex(static_cast<int>(categories.indexOf(currentCategory)));
    fields->addWidget(category);
    AlertAccessory::attach(box, accessory);

    QPointer<SessionReplayView> self(this);
    const int response = QuorlinModalRouter::exec(box);
    if (!self)
        return;
    const bool saved
        = box.clickedButton() == save || (!box.clickedButton() && response == QuorlinAlert::firstButtonReturn);
    if (!saved)
        return;
    const QString newTitle = SessionLibrary::trimBlanks(title->text());
    const int index = category->currentIndex();
    const SessionBookmarkCategory newCategory
        = index >= 0 && index < categories.size() ? categories.at(index) : SessionBookmarkCategory::note;
    model_->updateLoadedBookmark(*library_, time, newTitle, newCategory);
}

// MARK: Texts and settings

QString SessionReplayView::formatTime(double seconds)
{
    return ReplayStyle::formatTime(seconds);
}

QString SessionReplayView::formatSummaryDuration(double seconds)
{
    return ReplayStyle::formatSummaryDuration(seconds);
}

int SessionReplayView::storedSetting(const StoredSetting& setting)
{
    bool ok = false;
    const int value = UserDefaults::standard().value(QString::fromLatin1(setting.key)).toInt(&ok);
    return ok ? value : setting.defaultValue;
}

void SessionReplayView::setStoredSetting(const StoredSetting& setting, int value)
{
    UserDefaults::standard().setValue(QString::fromLatin1(setting.key), value);
}
