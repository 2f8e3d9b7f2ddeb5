#include "Replay/SessionReplayView.h"

#include "Books/SessionBookStore.h"
#include "Bundles/SessionBundleExporter.h"
#include "Replay/ReplayCanvas.h"
#include "Replay/ReplayPageActivityRow.h"
#include "Replay/ReplayStyle.h"
#include "Replay/ReplayTimelineControls.h"
#include "Replay/SessionReplaySidebar.h"
#include "Replay/SessionReplayStorageProviding.h"
#include "Replay/SessionSplitThumbnail.h"
#include "Replay/SessionTranscriptPanel.h"
#include "Sessions/SessionMerger.h"
#include "Sessions/SessionSplitter.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/AlertAccessory.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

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

// "Label (*.a *.A *.b *.B)": the extensions in lower and upper case, since the dialog's
// filters compare case-sensitively.
QString nameFilter(const QString& label, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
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

    connect(sidebar_, &SessionReplaySidebar::rowMenuRequested, this,
        [this](const SessionLibrary::Entry& entry, const QPoint& at) {
            const std::unique_ptr<QMenu> menu = makeRowMenu(entry);
            menu->exec(at);
        });
    connect(sidebar_, &SessionReplaySidebar::titleEditCommitted, this, &SessionReplayView::commitTitleEdit);
    connect(timeline_, &ReplayTimelineControls::editBookmarkRequested, this, &SessionReplayView::editBookmarkPrompt);
    connect(timeline_, &ReplayTimelineControls::splitRequested, this, &SessionReplayView::splitAtCurrent);
    buildMergeBanners();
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

void SessionReplayView::buildToolbar(QWidget* toolbar)
{
    toolbar_ = toolbar;
    toolbar->setObjectName(QStringLiteral("replayToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(14, 10, 14, 10);
    row->setAlignment(Qt::AlignVCenter);

    // 1: the session list.
    sidebarToggle_ = toolButton(QStringLiteral("sidebar.left"),
        L::t(QStringLiteral("세션 목록 토글"), QStringLiteral("Toggle session list")), toolbar);
    sidebarToggle_->setObjectName(QStringLiteral("replaySidebarToggle"));
    connect(sidebarToggle_, &QToolButton::clicked, this, [this] { setShowSidebar(!showSidebar_); });
    row->addWidget(sidebarToggle_);
    // 2: open a session, bundle or book.
    openButton_ = borderedButton(QStringLiteral("folder"),
        L::t(QStringLiteral("세션/북 열기…"), QStringLiteral("Open Session/Book…")),
        L::t(QStringLiteral("세션 JSON, 세션 번들(.quorlinsession), 북(.quorlinbook)을 엽니다."),
            QStringLiteral("Open a session JSON, session bundle (.quorlinsession), or book (.quorlinbook).")),
        toolbar);
    openButton_->setObjectName(QStringLiteral("replayOpenFile"));
    connect(openButton_, &QToolButton::clicked, this, &SessionReplayView::openFile);
    row->addWidget(openButton_);
    // 3: the loaded session's file name.
    // The name gives way first when the row runs short: the buttons keep their whole titles.
    sessionName_ = new ReplayStyle::ElidedLabel(QString(), Qt::ElideMiddle, toolbar);
    sessionName_->setObjectName(QStringLiteral("replaySessionName"));
    sessionName_->setMaximumTextWidth(240);
    sessionName_->setFont(ReplayStyle::font(11.5));
    sessionName_->setStyleSheet(QStringLiteral("color: %1;").arg(css(ReplayStyle::white(0.6))));
    row->addWidget(sessionName_);
    // 4: a moved deck.
    deckWarning_ = new QToolButton(toolbar);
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
    connect(deckWarning_, &QToolButton::clicked, this, &SessionReplayView::relocateDeck);
    row->addWidget(deckWarning_);
    // 5.
    row->addStretch(1);
    // 6: the library as CSV (connected by the exports).
    libraryCSV_ = borderedButton(QStringLiteral("tablecells"), QString(),
        L::t(QStringLiteral("라이브러리 CSV 내보내기"), QStringLiteral("Export library CSV"),
            QStringLiteral("នាំចេញ CSV បណ្ណាល័យ")),
        toolbar);
    libraryCSV_->setObjectName(QStringLiteral("replayExportLibraryCSV"));
    row->addWidget(libraryCSV_);
    // 7: import a bundle.
    bundleImport_ = borderedButton(QStringLiteral("shippingbox"), QString(),
        L::t(QStringLiteral("번들 import (.quorlinsession)"), QStringLiteral("Import bundle (.quorlinsession)"),
            QStringLiteral("នាំចូលកញ្ចប់ (.quorlinsession)")),
        toolbar);
    bundleImport_->setObjectName(QStringLiteral("replayImportBundle"));
    connect(bundleImport_, &QToolButton::clicked, this, &SessionReplayView::importBundle);
    row->addWidget(bundleImport_);
    // 8 to 13: present while a session is loaded.
    summary_ = new QLabel(toolbar);
    summary_->setObjectName(QStringLiteral("replaySessionSummary"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setFont(ReplayStyle::font(11));
    summary_->setStyleSheet(QStringLiteral("color: %1;").arg(css(ReplayStyle::white(0.5))));
    row->addWidget(summary_);
    annotationsPNG_ = borderedButton(QStringLiteral("scribble"), QString(),
        L::t(QStringLiteral("현재 슬라이드 주석 PNG"), QStringLiteral("Current slide annotations PNG"),
            QStringLiteral("PNG ចំណារលើស្លាយបច្ចុប្បន្ន")),
        toolbar);
    annotationsPNG_->setObjectName(QStringLiteral("replayExportAnnotationsPNG"));
    row->addWidget(annotationsPNG_);
    transcribe_ = borderedButton(QStringLiteral("text.bubble"), QString(),
        L::t(QStringLiteral("오디오 → 텍스트 변환"), QStringLiteral("Transcribe audio"),
            QStringLiteral("បម្លែងសំឡេងទៅជាអត្ថបទ")),
        toolbar);
    transcribe_->setObjectName(QStringLiteral("replayTranscribe"));
    connect(transcribe_, &QToolButton::clicked, this, &SessionReplayView::runTranscription);
    row->addWidget(transcribe_);
    transcribeProgress_ = new QProgressBar(toolbar);
    transcribeProgress_->setObjectName(QStringLiteral("replayTranscribeProgress"));
    transcribeProgress_->setRange(0, 0);
    transcribeProgress_->setTextVisible(false);
    transcribeProgress_->setFixedSize(28, 6);
    transcribeProgress_->hide();
    row->addWidget(transcribeProgress_);
    transcriptToggle_ = borderedButton(QStringLiteral("sidebar.right"), QString(),
        L::t(QStringLiteral("Transcript 패널 토글"), QStringLiteral("Toggle transcript panel"),
            QStringLiteral("បិទ/បើកផ្ទាំងប្រតិចារិក")),
        toolbar);
    transcriptToggle_->setObjectName(QStringLiteral("replayTranscriptToggle"));
    connect(transcriptToggle_, &QToolButton::clicked, this, [this] { setShowTranscriptPanel(!showTranscriptPanel_); });
    row->addWidget(transcriptToggle_);
    videoExport_ = borderedButton(QStringLiteral("square.and.arrow.up"),
        L::t(QStringLiteral("MP4로 내보내기…"), QStringLiteral("Export MP4…"), QStringLiteral("នាំចេញ MP4…")), QString(),
        toolbar);
    videoExport_->setObjectName(QStringLiteral("replayExportVideo"));
    row->addWidget(videoExport_);
    exportSettings_ = borderedButton(QStringLiteral("gearshape"), QString(),
        L::t(QStringLiteral("내보내기 설정"), QStringLiteral("Export settings")), toolbar);
    exportSettings_->setObjectName(QStringLiteral("replayExportSettings"));
    connect(exportSettings_, &QToolButton::clicked, this, [this] { setShowExportOptions(!showExportOptions_); });
    row->addWidget(exportSettings_);
    for (QToolButton* hidden : { libraryCSV_, annotationsPNG_, videoExport_, exportSettings_ })
        hidden->hide();
    toolbar->installEventFilter(this);
    connect(library_.get(), &SessionLibrary::entriesChanged, this, &SessionReplayView::refreshToolbar);
}

void SessionReplayView::refreshToolbar()
{
    const SessionReplayToolbarState state = model_->toolbarState();
    const QColor accent = ReplayStyle::accent();
    const qreal ratio = devicePixelRatioF();
    sidebarToggle_->setIcon(QIcon(SymbolIcon::pixmap(
        QStringLiteral("sidebar.left"), 16, showSidebar_ ? accent : ReplayStyle::white(0.6), ratio)));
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
                                   .arg(formatTime(state.sessionSummary->duration))
                             : QString());
    transcribe_->setVisible(loaded && state.canRunTranscription && !isTranscribing_);
    transcribe_->setEnabled(!isTranscribing_);
    transcribeProgress_->setVisible(loaded && state.canRunTranscription && isTranscribing_);
    transcribe_->setIcon(QIcon(SymbolIcon::pixmap(
        state.transcriptionSystemImage(), 16, state.canShowTranscriptPanel ? accent : QColor(Qt::white), ratio)));
    transcriptToggle_->setVisible(loaded && state.canShowTranscriptPanel);
    transcriptToggle_->setIcon(QIcon(SymbolIcon::pixmap(
        QStringLiteral("sidebar.right"), 16, showTranscriptPanel_ ? accent : QColor(Qt::white), ratio)));

    libraryCSV_->setVisible(exportControlsAvailable_);
    libraryCSV_->setEnabled(!library_->entries().isEmpty());
    annotationsPNG_->setVisible(exportControlsAvailable_ && loaded);
    videoExport_->setVisible(exportControlsAvailable_ && loaded);
    videoExport_->setEnabled(!isExporting_ && state.canExportVideo);
    exportSettings_->setVisible(exportControlsAvailable_ && loaded);
    fitToolbarTitles();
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
            { nameFilter(L::t(QStringLiteral("세션, 번들, 북"), QStringLiteral("Sessions, bundles and books")),
                openableExtensions()) });
    if (!chosen.isEmpty())
        openExternalURL(QUrl::fromLocalFile(chosen.first()));
}

void SessionReplayView::importBundle()
{
    const QStringList chosen = QuorlinModalRouter::runOpenPanel(
        L::t(QStringLiteral("번들 가져오기"), QStringLiteral("Import Bundle")), QString(),
        { nameFilter(
            L::t(QStringLiteral("세션 번들"), QStringLiteral("Session bundles")), sessionBundleExtensions()) });
    if (!chosen.isEmpty())
        openExternalURL(QUrl::fromLocalFile(chosen.first()));
}

void SessionReplayView::relocateDeck()
{
    const QStringList chosen
        = QuorlinModalRouter::runOpenPanel(L::t(QStringLiteral("세션에 사용할 슬라이드 덱 파일을 선택하세요."),
                                               QStringLiteral("Select a slide deck file for this session.")),
            QString(), SlideDeckLoader::allowedNameFilters());
    if (!chosen.isEmpty())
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
            { "Import failed", &importError_ },
        };
        for (const auto& [title, field] : alerts) {
            if (!*field)
                continue;
            QMessageBox box(this);
            ReplayStyle::useApplicationLook(&box);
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
    ReplayStyle::useApplicationLook(&box);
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
    ReplayStyle::useApplicationLook(&box);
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

// MARK: Session rows

std::unique_ptr<QMenu> SessionReplayView::makeRowMenu(const SessionLibrary::Entry& entry)
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("replayRowMenu"));
    QPointer<SessionReplayView> self(this);
    auto add = [&](const QString& text, const char* name, std::function<void()> action) {
        QAction* item = menu->addAction(text);
        item->setObjectName(QString::fromLatin1(name));
        // The menu is gone before the action runs (its alerts and panels are modal).
        connect(item, &QAction::triggered, this, [self, action] { QTimer::singleShot(0, self, action); });
        return item;
    };
    add(L::t(QStringLiteral("타이틀 편집"), QStringLiteral("Rename")), "rename",
        [this, entry] { beginTitleEdit(entry); });
    add(L::t(QStringLiteral("태그 편집…"), QStringLiteral("Edit tags…"), QStringLiteral("កែស្លាក")), "editTags",
        [this, entry] { editTagsPrompt(entry); });
    add(L::t(QStringLiteral("폴더에서 보기"), QStringLiteral("Show in Folder"), QStringLiteral("បង្ហាញក្នុងថត")),
        "showInFolder", [entry] { DesktopService::shared().revealInFolder(entry.url.toLocalFile()); });
    add(L::t(QStringLiteral("번들로 내보내기…"), QStringLiteral("Export as Bundle…"), QStringLiteral("នាំចេញជាកញ្ចប់")),
        "exportBundle", [this, entry] { exportSessionBundle(entry); });
    menu->addSeparator();
    if (!bookStore_->books().isEmpty()) {
        QMenu* books = menu->addMenu(L::t(QStringLiteral("북에 추가"), QStringLiteral("Add to Book")));
        books->setObjectName(QStringLiteral("addToBook"));
        for (const SessionBookStore::Book& book : bookStore_->books()) {
            // A title is shown as it stands: "&" must not turn into a shortcut.
            QString title = book.displayTitle();
            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* item = books->addAction(title);
            item->setData(book.id);
            const QUuid id = book.id;
            connect(item, &QAction::triggered, this, [this, entry, id] { bookStore_->addSession(entry.name, id); });
        }
        menu->addSeparator();
    }
    if (!mergeSelection_) {
        add(L::t(QStringLiteral("병합 시작점 지정"), QStringLiteral("Mark as merge base")), "markMergeBase",
            [this, entry] { setMergeSelection(entry); });
    } else {
        if (mergeSelection_->id != entry.id) {
            const SessionLibrary::Entry base = *mergeSelection_;
            QString title
                = L::t(QStringLiteral("이 세션을 이어붙여 병합"), QStringLiteral("Merge after ") + base.displayTitle());
            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* merge = add(title, "mergeAfter", [this, base, entry] { performMerge(base, entry); });
            merge->setEnabled(!isMerging_);
        }
        add(L::t(QStringLiteral("병합 취소"), QStringLiteral("Cancel merge")), "cancelMerge",
            [this] { setMergeSelection(std::nullopt); });
    }
    menu->addSeparator();
    add(L::t(QStringLiteral("삭제…"), QStringLiteral("Delete…")), "delete", [this, entry] { requestDelete(entry); });
    return menu;
}

void SessionReplayView::beginTitleEdit(const SessionLibrary::Entry& entry)
{
    editingEntry_ = entry;
    sidebar_->setEditingEntry(entry.url, entry.customTitle.value_or(entry.displayTitle()));
}

void SessionReplayView::commitTitleEdit(const SessionLibrary::Entry& entry, const QString& draft)
{
    // A failed rewrite leaves the file as it was; the editor closes either way.
    library_->updateTitle(entry, SessionLibrary::trimBlanks(draft));
    editingEntry_.reset();
    sidebar_->setEditingEntry(std::nullopt);
}

QStringList SessionReplayView::parsedTags(const QString& text)
{
    QStringList tags;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = SessionLibrary::trimBlanks(piece);
        if (!trimmed.isEmpty())
            tags.append(trimmed);
    }
    return tags;
}

void SessionReplayView::editTagsPrompt(const SessionLibrary::Entry& entry)
{
    QMessageBox box(this);
    ReplayStyle::useApplicationLook(&box);
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(L::t(QStringLiteral("태그"), QStringLiteral("Tags")));
    box.setInformativeText(L::t(QStringLiteral("쉼표로 구분해 입력하세요. 예: 수학, 1학기, 미적분"),
        QStringLiteral("Comma-separated, e.g. math, Q1, calculus")));
    QPushButton* save = box.addButton(L::t(QStringLiteral("저장"), QStringLiteral("Save")), QMessageBox::AcceptRole);
    QPushButton* cancel
        = box.addButton(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    auto* field = new QLineEdit(entry.tags.join(QStringLiteral(", ")));
    field->setObjectName(QStringLiteral("tagsField"));
    field->setFixedSize(300, 24);
    AlertAccessory::attach(box, field);
    // Typing goes to the field from the start.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    QPointer<SessionReplayView> self(this);
    const int response = QuorlinModalRouter::exec(box);
    if (!self)
        return;
    const bool saved
        = box.clickedButton() == save || (!box.clickedButton() && response == QuorlinAlert::firstButtonReturn);
    if (saved)
        library_->updateTags(entry, parsedTags(field->text()));
}

void SessionReplayView::exportSessionBundle(const SessionLibrary::Entry& entry)
{
    const QString path = entry.url.toLocalFile();
    const std::optional<QString> destination
        = QuorlinModalRouter::runSavePanel(L::t(QStringLiteral("번들로 내보내기"), QStringLiteral("Export as Bundle")),
            QFileInfo(path).absolutePath(), SessionBundleExporter::proposedBundleName(path),
            { nameFilter(L::t(QStringLiteral("세션 번들"), QStringLiteral("Session bundles")),
                { QString::fromLatin1(SessionBundleExporter::bundleExtension) }) });
    if (!destination)
        return;
    QString target = *destination;
    if (QFileInfo(target).suffix().toLower() != QLatin1String(SessionBundleExporter::bundleExtension))
        target += QStringLiteral(".") + QString::fromLatin1(SessionBundleExporter::bundleExtension);
    if (const std::optional<SessionBundleError> error = SessionBundleExporter::exportBundle(path, target)) {
        setExportError(error->localizedDescription());
        return;
    }
    DesktopService::shared().revealInFolder(target);
}

void SessionReplayView::setMergeSelection(const std::optional<SessionLibrary::Entry>& entry)
{
    mergeSelection_ = entry;
    refreshMergeBanners();
}

void SessionReplayView::performMerge(const SessionLibrary::Entry& base, const SessionLibrary::Entry& follow)
{
    isMerging_ = true;
    refreshMergeBanners();
    SessionMerger::merge(base.url.toLocalFile(), follow.url.toLocalFile())
        .then(this, [this](const SessionMergeResult& result) {
            isMerging_ = false;
            setMergeSelection(std::nullopt);
            if (result.sessionJSONPath) {
                library_->refresh();
                model_->load(QUrl::fromLocalFile(*result.sessionJSONPath));
            } else {
                setMergeError(result.error ? result.error->localizedDescription() : QStringLiteral("Merge failed"));
            }
            emit mergeFinished();
        });
}

void SessionReplayView::buildMergeBanners()
{
    mergePendingBanner_ = new QFrame(this);
    mergePendingBanner_->setObjectName(QStringLiteral("replayMergePending"));
    mergePendingBanner_->setAttribute(Qt::WA_StyledBackground);
    mergePendingBanner_->setStyleSheet(
        QStringLiteral("#replayMergePending { background: %1; border-bottom: 1px solid %2; }")
            .arg(css(QColor(255, 214, 10, 38)), css(QColor(255, 214, 10, 77))));
    auto* pending = new QHBoxLayout(mergePendingBanner_);
    pending->setContentsMargins(12, 6, 12, 6);
    pending->setSpacing(8);
    auto* link = new QLabel(mergePendingBanner_);
    link->setPixmap(SymbolIcon::pixmap(QStringLiteral("link"), 13, Qt::white, devicePixelRatioF()));
    pending->addWidget(link);
    mergePendingText_ = new QLabel(mergePendingBanner_);
    mergePendingText_->setObjectName(QStringLiteral("replayMergePendingText"));
    mergePendingText_->setTextFormat(Qt::PlainText);
    mergePendingText_->setFont(ReplayStyle::font(11));
    pending->addWidget(mergePendingText_);
    auto* cancel = new QToolButton(mergePendingBanner_);
    cancel->setObjectName(QStringLiteral("replayMergeCancel"));
    cancel->setAutoRaise(true);
    cancel->setText(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")));
    cancel->setFont(ReplayStyle::font(11, QFont::DemiBold));
    cancel->setStyleSheet(QStringLiteral("color: white;"));
    connect(cancel, &QToolButton::clicked, this, [this] { setMergeSelection(std::nullopt); });
    pending->addWidget(cancel);

    mergingBanner_ = new QFrame(this);
    mergingBanner_->setObjectName(QStringLiteral("replayMerging"));
    mergingBanner_->setAttribute(Qt::WA_StyledBackground);
    QColor accent = ReplayStyle::accent();
    accent.setAlphaF(0.15f);
    mergingBanner_->setStyleSheet(QStringLiteral("#replayMerging { background: %1; }").arg(css(accent)));
    auto* merging = new QHBoxLayout(mergingBanner_);
    merging->setContentsMargins(12, 6, 12, 6);
    merging->setSpacing(8);
    auto* busy = new QProgressBar(mergingBanner_);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(28, 6);
    merging->addWidget(busy);
    auto* mergingText
        = new QLabel(L::t(QStringLiteral("세션 병합 중…"), QStringLiteral("Merging sessions…")), mergingBanner_);
    mergingText->setFont(ReplayStyle::font(11));
    merging->addWidget(mergingText);
    refreshMergeBanners();
}

void SessionReplayView::refreshMergeBanners()
{
    if (mergeSelection_) {
        const QString title = mergeSelection_->displayTitle();
        mergePendingText_->setText(
            L::t(QStringLiteral("병합 대기: '") + title + QStringLiteral("' 뒤에 다른 세션을 우클릭하세요"),
                QStringLiteral("Merge pending: right-click another session to append after '") + title
                    + QStringLiteral("'")));
    }
    mergePendingBanner_->setVisible(mergeSelection_.has_value());
    mergingBanner_->setVisible(!mergeSelection_ && isMerging_);
    for (QWidget* banner : { mergePendingBanner_, mergingBanner_ }) {
        // As wide as its content (never wider than the view), centred on the top edge.
        banner->adjustSize();
        const int width = std::min(banner->sizeHint().width(), std::max(0, this->width() - 16));
        banner->setGeometry((this->width() - width) / 2, 0, width, banner->sizeHint().height());
        banner->raise();
    }
}

void SessionReplayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshMergeBanners();
}

bool SessionReplayView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == toolbar_ && event->type() == QEvent::Resize)
        fitToolbarTitles();
    return QWidget::eventFilter(watched, event);
}

void SessionReplayView::fitToolbarTitles()
{
    QLayout* row = toolbar_ ? toolbar_->layout() : nullptr;
    if (!row || fittingToolbarTitles_)
        return;
    fittingToolbarTitles_ = true;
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
    setTitled(row->minimumSize().width() <= toolbar_->width());
    fittingToolbarTitles_ = false;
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
                setSplitError(result.error ? result.error->localizedDescription() : QStringLiteral("Split failed"));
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
