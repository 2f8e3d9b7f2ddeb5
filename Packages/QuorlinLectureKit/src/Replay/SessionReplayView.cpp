#include "Replay/SessionReplayView.h"

#include "Books/SessionBookStore.h"
#include "Bundles/SessionBundleExporter.h"
#include "Replay/ReplayCanvas.h"
#include "Replay/ReplayFilesNotice.h"
#include "Replay/ReplayPageActivityRow.h"
#include "Replay/ReplaySoundNotice.h"
#include "Replay/ReplayStyle.h"
#include "Replay/ReplayTimelineControls.h"
#include "Replay/ReplayToolbar.h"
#include "Replay/SessionMergeBanners.h"
#include "Replay/SessionReplayPrompts.h"
#include "Replay/SessionReplaySidebar.h"
#include "Replay/SessionReplayStorageProviding.h"
#include "Replay/SessionRowActions.h"
#include "Replay/SessionSplitThumbnail.h"
#include "Replay/SessionTranscriptPanel.h"
#include "Sessions/SessionSplitter.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using ReplayStyle::css;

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
    toolbar_ = new ReplayToolbar(*model_, *library_, stage);
    connectToolbar();
    stageColumn->addWidget(toolbar_);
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

    connect(sidebar_, &SessionReplaySidebar::rowMenuRequested, this,
        [this](const SessionLibrary::Entry& entry, const QPoint& at) {
            // No loop of its own inside the row's press: the menu goes when it closes, and its
            // actions run after that (see SessionRowActions).
            QMenu* menu = makeRowMenu(entry).release();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        });
    connect(sidebar_, &SessionReplaySidebar::titleEditCommitted, this, &SessionReplayView::commitTitleEdit);
    connect(timeline_, &ReplayTimelineControls::editBookmarkRequested, this, &SessionReplayView::editBookmarkPrompt);
    connect(timeline_, &ReplayTimelineControls::splitRequested, this, &SessionReplayView::splitAtCurrent);
    rowActions_ = new SessionRowActions(*model_, *library_, *bookStore_, *sidebar_, this);
    // The banners take a row of their own under the tool bar, never its place.
    stageColumn->insertWidget(stageColumn->indexOf(replayStage_), rowActions_->mergeBanners().row());
    soundNotice_ = new ReplaySoundNotice(*model_, stage);
    stageColumn->insertWidget(stageColumn->indexOf(replayStage_), soundNotice_);
    filesNotice_ = new ReplayFilesNotice(*model_, stage);
    stageColumn->insertWidget(stageColumn->indexOf(replayStage_), filesNotice_);
    connect(rowActions_, &SessionRowActions::deleteRequested, this, &SessionReplayView::requestDelete);
    connect(rowActions_, &SessionRowActions::exportFailed, this, [this](const QString& text) { setExportError(text); });
    connect(rowActions_, &SessionRowActions::mergeFailed, this, [this](const QString& text) { setMergeError(text); });
    connect(rowActions_, &SessionRowActions::renameFailed, this, [this](const QString& text) { setRenameError(text); });
    connect(rowActions_, &SessionRowActions::tagsFailed, this, [this](const QString& text) { setTagsError(text); });
    connect(rowActions_, &SessionRowActions::mergeFinished, this, &SessionReplayView::mergeFinished);
    // A session that cannot be read leaves the stage empty: the window says why.
    connect(model_.get(), &SessionReplayModel::loadFailed, this, [this](const QUrl& url, const QString& reason) {
        openError_ = L::t(QStringLiteral("“%1”을(를) 읽을 수 없습니다: %2"), QStringLiteral("“%1” could not be read: %2"),
            QStringLiteral("មិនអាចអាន “%1” បានទេ៖ %2"))
                         .arg(QFileInfo(url.toLocalFile()).fileName(), reason);
        presentAlerts();
    });
    for (auto signal :
        { &SessionReplayModel::sessionChanged, &SessionReplayModel::deckChanged, &SessionReplayModel::audioURLChanged,
            &SessionReplayModel::transcriptChanged, &SessionReplayModel::loadingChanged }) {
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

void SessionReplayView::connectToolbar()
{
    connect(toolbar_->sidebarToggle(), &QToolButton::clicked, this, [this] { setShowSidebar(!showSidebar_); });
    connect(toolbar_->openButton(), &QToolButton::clicked, this, &SessionReplayView::openFile);
    connect(toolbar_->deckWarning(), &QToolButton::clicked, this, &SessionReplayView::relocateDeck);
    connect(toolbar_->bundleImportButton(), &QToolButton::clicked, this, &SessionReplayView::importBundle);
    connect(toolbar_->transcribeButton(), &QToolButton::clicked, this, &SessionReplayView::runTranscription);
    connect(toolbar_->transcriptToggle(), &QToolButton::clicked, this,
        [this] { setShowTranscriptPanel(!showTranscriptPanel_); });
    connect(toolbar_->exportSettingsButton(), &QToolButton::clicked, this,
        [this] { setShowExportOptions(!showExportOptions_); });
    connect(library_.get(), &SessionLibrary::entriesChanged, this, &SessionReplayView::refreshToolbar);
}

void SessionReplayView::refreshToolbar()
{
    toolbar_->refresh({ showSidebar_, showTranscriptPanel_, isTranscribing_, exportControlsAvailable_, isExporting_ });
}

QWidget* SessionReplayView::toolbar() const
{
    return toolbar_;
}

QToolButton* SessionReplayView::libraryCSVButton() const
{
    return toolbar_->libraryCSVButton();
}

QToolButton* SessionReplayView::annotationsPNGButton() const
{
    return toolbar_->annotationsPNGButton();
}

QToolButton* SessionReplayView::videoExportButton() const
{
    return toolbar_->videoExportButton();
}

QToolButton* SessionReplayView::exportSettingsButton() const
{
    return toolbar_->exportSettingsButton();
}

void SessionReplayView::setExportControlsAvailable(bool available)
{
    exportControlsAvailable_ = available;
    refreshToolbar();
}

void SessionReplayView::setExporting(bool exporting)
{
    isExporting_ = exporting;
    refreshToolbar();
}

void SessionReplayView::setShowExportOptions(bool show)
{
    if (showExportOptions_ == show)
        return;
    showExportOptions_ = show;
    emit showExportOptionsChanged(show);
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
    refreshToolbar();
}

void SessionReplayView::setShowTranscriptPanel(bool show)
{
    showTranscriptPanel_ = show;
    refreshColumns();
    refreshToolbar();
}

// MARK: Appearance and folder changes

void SessionReplayView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    sessionStoragePathSnapshot_ = storage_.sessionReplayStoragePath();
    // The window shows at once; the list fills in when the folder has been read.
    library_->refreshInBackground();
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
    setMergeSelection(std::nullopt);
    library_->refreshInBackground();
    bookStore_->refresh();
}

// MARK: Files

void SessionReplayView::openExternalURL(const QUrl& url)
{
    const QString extension = QFileInfo(url.toLocalFile()).suffix().toLower();
    if (sessionBundleExtensions().contains(extension)) {
        importSessionBundle(url);
        return;
    }
    if (extension == QLatin1String(SessionBookStore::bookExtension)
        || extension == QLatin1String(SessionBookStore::legacyBookExtension)) {
        importBook(url);
        return;
    }
    model_->loadInBackground(url);
}

QStringList SessionReplayView::openableExtensions()
{
    return { QStringLiteral("json"), QString::fromLatin1(SessionBundleExporter::bundleExtension),
        QString::fromLatin1(SessionBundleExporter::legacyBundleExtension),
        QString::fromLatin1(SessionBookStore::bookExtension),
        QString::fromLatin1(SessionBookStore::legacyBookExtension) };
}

QStringList SessionReplayView::sessionBundleExtensions()
{
    return { QString::fromLatin1(SessionBundleExporter::bundleExtension),
        QString::fromLatin1(SessionBundleExporter::legacyBundleExtension) };
}

void SessionReplayView::openFile()
{
    const std::optional<QUrl> folder = storage_.sessionReplayStorageURL();
    const QStringList chosen
        = QuorlinModalRouter::runOpenPanel(L::t(QStringLiteral("세션/북 열기"), QStringLiteral("Open Session/Book")),
            folder ? folder->toLocalFile() : QString(),
            { SessionRowActions::nameFilter(
                L::t(QStringLiteral("세션, 번들, 북"), QStringLiteral("Sessions, bundles and books")),
                openableExtensions()) });
    if (!chosen.isEmpty())
        openExternalURL(QUrl::fromLocalFile(chosen.first()));
}

void SessionReplayView::importBundle()
{
    const QStringList chosen = QuorlinModalRouter::runOpenPanel(
        L::t(QStringLiteral("번들 가져오기"), QStringLiteral("Import Bundle")), QString(),
        { SessionRowActions::nameFilter(
            L::t(QStringLiteral("세션 번들"), QStringLiteral("Session bundles")), sessionBundleExtensions()) });
    if (!chosen.isEmpty())
        openExternalURL(QUrl::fromLocalFile(chosen.first()));
}

void SessionReplayView::relocateDeck()
{
    // A session on several decks asks for one missing deck at a time, by its name; the button
    // stays while another is missing.
    const QList<SessionReplayMissingDeck> missing = model_->missingDecks();
    const std::optional<SessionReplayMissingDeck> deck
        = missing.isEmpty() ? std::nullopt : std::optional(missing.first());
    const QString caption = model_->hasDeckParts() && deck && !deck->name.isEmpty()
        ? L::t(QStringLiteral("“%1” 슬라이드 덱 파일을 선택하세요."),
            QStringLiteral("Select the slide deck file “%1”."), QStringLiteral("ជ្រើសឯកសារស្លាយ “%1”។"))
              .arg(deck->name)
        : L::t(QStringLiteral("세션에 사용할 슬라이드 덱 파일을 선택하세요."),
            QStringLiteral("Select a slide deck file for this session."));
    const QStringList chosen
        = QuorlinModalRouter::runOpenPanel(caption, QString(), SlideDeckLoader::allowedNameFilters());
    if (chosen.isEmpty())
        return;
    if (deck && deck->part > 0)
        model_->relocateDeck(deck->part, QUrl::fromLocalFile(chosen.first()));
    else
        model_->relocateDeck(QUrl::fromLocalFile(chosen.first()));
}

void SessionReplayView::importSessionBundle(const QUrl& url)
{
    const std::optional<QUrl> folder = storage_.sessionReplayStorageURL();
    if (!folder)
        return;
    // A bundle can hold a long recording: it is unpacked on a worker so the window stays usable.
    // Its session is loaded when done unless another was opened meanwhile (list, book, panel,
    // or a later import).
    const quint64 generation = model_->loadGeneration();
    const quint64 serial = ++importSerial_;
    ++importsRunning_;
    auto* watcher = new QFutureWatcher<SessionBundleExporter::ImportResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, serial] {
        watcher->deleteLater();
        --importsRunning_;
        const SessionBundleExporter::ImportResult result = watcher->result();
        if (result.error) {
            setImportError(result.error->localizedDescription());
            emit importingChanged();
            return;
        }
        library_->refresh();
        if (serial == importSerial_ && generation == model_->loadGeneration())
            model_->loadInBackground(QUrl::fromLocalFile(result.sessionJSONPath));
        emit importingChanged();
    });
    watcher->setFuture(QtConcurrent::run([bundle = url.toLocalFile(), target = folder->toLocalFile()] {
        return SessionBundleExporter::importBundle(bundle, target);
    }));
    emit importingChanged();
}

void SessionReplayView::importBook(const QUrl& url)
{
    if (!storage_.sessionReplayStorageURL())
        return;
    const SessionBookStore::ImportResult result = bookStore_->importBook(url.toLocalFile());
    if (!result.bookID) {
        if (!result.error.isEmpty())
            setImportError(result.error);
        return;
    }
    emit bookImported(*result.bookID);
}

QString SessionReplayView::uniqueDestination(const QString& fileName, const QString& folder)
{
    return SessionBookStore::uniqueDestination(fileName, folder);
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

void SessionReplayView::setImportError(const std::optional<QString>& text)
{
    importError_ = text;
    presentAlerts();
}

void SessionReplayView::setRenameError(const std::optional<QString>& text)
{
    renameError_ = text;
    presentAlerts();
}

void SessionReplayView::setTagsError(const std::optional<QString>& text)
{
    tagsError_ = text;
    presentAlerts();
}

void SessionReplayView::setDeleteError(const std::optional<QString>& text)
{
    deleteError_ = text;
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
        using SessionReplayPrompts::Failure;
        const std::pair<Failure, std::optional<QString>*> alerts[] = {
            { Failure::exportFile, &exportError_ },
            { Failure::merge, &mergeError_ },
            { Failure::split, &splitError_ },
            { Failure::transcribe, &transcribeError_ },
            { Failure::importFile, &importError_ },
            { Failure::openSession, &openError_ },
            { Failure::rename, &renameError_ },
            { Failure::tags, &tagsError_ },
            { Failure::deleteSession, &deleteError_ },
        };
        for (const auto& [failure, field] : alerts) {
            if (!*field)
                continue;
            QPointer<SessionReplayView> self(this);
            SessionReplayPrompts::showFailure(this, failure, **field);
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
    QPointer<SessionReplayView> self(this);
    const bool confirmed = SessionReplayPrompts::confirmDelete(this, SessionLibrary::filesToDelete(entry));
    if (!self)
        return;
    pendingDelete_.reset();
    if (!confirmed)
        return;
    if (const std::optional<QString> failure = library_->deleteEntry(entry))
        setDeleteError(failure);
}

// MARK: Bookmarks

void SessionReplayView::editBookmarkPrompt(
    double time, const QString& currentTitle, SessionBookmarkCategory currentCategory)
{
    QPointer<SessionReplayView> self(this);
    const std::optional<SessionReplayPrompts::BookmarkEdit> edit
        = SessionReplayPrompts::editBookmark(this, time, currentTitle, currentCategory);
    if (!self || !edit)
        return;
    model_->updateLoadedBookmark(*library_, time, edit->title, edit->category);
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

// MARK: Session rows

std::unique_ptr<QMenu> SessionReplayView::makeRowMenu(const SessionLibrary::Entry& entry)
{
    return rowActions_->makeRowMenu(entry);
}

void SessionReplayView::beginTitleEdit(const SessionLibrary::Entry& entry)
{
    rowActions_->beginTitleEdit(entry);
}

void SessionReplayView::commitTitleEdit(const SessionLibrary::Entry& entry, const QString& draft)
{
    rowActions_->commitTitleEdit(entry, draft);
}

const std::optional<SessionLibrary::Entry>& SessionReplayView::editingEntry() const
{
    return rowActions_->editingEntry();
}

void SessionReplayView::editTagsPrompt(const SessionLibrary::Entry& entry)
{
    rowActions_->editTagsPrompt(entry);
}

QStringList SessionReplayView::parsedTags(const QString& text)
{
    return SessionRowActions::parsedTags(text);
}

void SessionReplayView::exportSessionBundle(const SessionLibrary::Entry& entry)
{
    rowActions_->exportSessionBundle(entry);
}

void SessionReplayView::performMerge(const SessionLibrary::Entry& base, const SessionLibrary::Entry& follow)
{
    rowActions_->performMerge(base, follow);
}

const std::optional<SessionLibrary::Entry>& SessionReplayView::mergeSelection() const
{
    return rowActions_->mergeSelection();
}

void SessionReplayView::setMergeSelection(const std::optional<SessionLibrary::Entry>& entry)
{
    rowActions_->setMergeSelection(entry);
}

bool SessionReplayView::isMerging() const
{
    return rowActions_->isMerging();
}

QWidget* SessionReplayView::mergePendingBanner() const
{
    return rowActions_->mergeBanners().pendingBanner();
}

QWidget* SessionReplayView::mergingBanner() const
{
    return rowActions_->mergeBanners().mergingBanner();
}

// MARK: Split

void SessionReplayView::splitAtCurrent()
{
    const std::optional<SessionReplaySplitRequest> request = model_->currentSplitRequest();
    if (!request || isSplitting_)
        return;
    isSplitting_ = true;
    timeline_->setSplitting(true);
    SessionSplitter::splitAsync(request->url.toLocalFile(), request->time, SessionSplitThumbnail::provider(), this)
        .then(this, [this](const SessionSplitResult& result) {
            isSplitting_ = false;
            timeline_->setSplitting(false);
            if (result.parts) {
                library_->refresh();
                model_->load(QUrl::fromLocalFile(result.parts->first));
            } else {
                setSplitError(result.error ? result.error->localizedDescription()
                                           : SessionReplayPrompts::failureTitle(SessionReplayPrompts::Failure::split));
            }
            emit splitFinished();
        });
}

std::optional<QString> SessionReplayView::makeSplitPart2Thumbnail(
    const QList<SessionTimedEvent>& events, const std::optional<QString>& deckPath, const QString& outputPath)
{
    if (!deckPath || !SessionReplayModel::isOpenableDeckPath(*deckPath))
        return std::nullopt;
    // A loader of its own; this blocking form is for callers off the window's input (the window
    // splits with SessionSplitThumbnail::make, which never holds the event loop).
    SlideDeckLoader loader;
    QEventLoop wait;
    connect(&loader, &SlideDeckLoader::loadFinished, &wait, &QEventLoop::quit);
    loader.load(QUrl::fromLocalFile(*deckPath));
    if (loader.isLoading())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    return SessionSplitThumbnail::write(loader, SessionSplitThumbnail::page(events), outputPath);
}
