#include "Replay/SessionRowActions.h"

#include "Books/SessionBookStore.h"
#include "Bundles/SessionBundleExporter.h"
#include "Replay/SessionMergeBanners.h"
#include "Replay/SessionReplayModel.h"
#include "Replay/SessionReplayPrompts.h"
#include "Replay/SessionReplaySidebar.h"
#include "Sessions/SessionMerger.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Modal/FolderReveal.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <thread>

SessionRowActions::SessionRowActions(SessionReplayModel& model, SessionLibrary& library, SessionBookStore& bookStore,
    SessionReplaySidebar& sidebar, QWidget* view)
    : QObject(view)
    , model_(model)
    , library_(library)
    , bookStore_(bookStore)
    , sidebar_(sidebar)
    , view_(view)
    , mergeBanners_(new SessionMergeBanners(view))
{
    // The banner's Cancel also stops a merge that runs: its result is then dropped.
    connect(mergeBanners_, &SessionMergeBanners::cancelClicked, this, [this] {
        cancelMerge();
        setMergeSelection(std::nullopt);
    });
    mergePoll_.setInterval(200);
    connect(&mergePoll_, &QTimer::timeout, this, &SessionRowActions::refreshMergeBanners);
    // A merge still running when the application quits stops, and its files go, before the
    // process ends (the thread pool is waited for at exit).
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SessionRowActions::cancelMerge);
    refreshMergeBanners();
}

SessionRowActions::~SessionRowActions()
{
    cancelMerge();
}

void SessionRowActions::cancelMerge()
{
    if (mergeCancel_)
        mergeCancel_->store(true);
}

bool SessionRowActions::stopMergeAndWait(std::chrono::milliseconds budget)
{
    cancelMerge();
    // The merge reads the flag after every few milliseconds of work, then removes what it wrote.
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (merging_.isValid() && !merging_.isFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !merging_.isValid() || merging_.isFinished();
}

QString SessionRowActions::nameFilter(const QString& label, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::unique_ptr<QMenu> SessionRowActions::makeRowMenu(const SessionLibrary::Entry& entry)
{
    auto menu = std::make_unique<QMenu>(view_);
    menu->setObjectName(QStringLiteral("replayRowMenu"));
    QPointer<SessionRowActions> self(this);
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
        "showInFolder", [entry] { FolderReveal::reveal(entry.url.toLocalFile()); });
    add(L::t(QStringLiteral("번들로 내보내기…"), QStringLiteral("Export as Bundle…"), QStringLiteral("នាំចេញជាកញ្ចប់")),
        "exportBundle", [this, entry] { exportSessionBundle(entry); });
    menu->addSeparator();
    if (!bookStore_.books().isEmpty()) {
        QMenu* books = menu->addMenu(L::t(QStringLiteral("북에 추가"), QStringLiteral("Add to Book")));
        books->setObjectName(QStringLiteral("addToBook"));
        for (const SessionBookStore::Book& book : bookStore_.books()) {
            // A title is shown as it stands: "&" must not turn into a shortcut.
            QString title = book.displayTitle();
            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* item = books->addAction(title);
            item->setData(book.id);
            const QUuid id = book.id;
            connect(item, &QAction::triggered, this, [this, entry, id] { bookStore_.addSession(entry.name, id); });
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
        add(L::t(QStringLiteral("병합 취소"), QStringLiteral("Cancel merge")), "cancelMerge", [this] {
            cancelMerge();
            setMergeSelection(std::nullopt);
        });
    }
    menu->addSeparator();
    add(L::t(QStringLiteral("삭제…"), QStringLiteral("Delete…")), "delete",
        [this, entry] { emit deleteRequested(entry); });
    return menu;
}

void SessionRowActions::beginTitleEdit(const SessionLibrary::Entry& entry)
{
    editingEntry_ = entry;
    sidebar_.setEditingEntry(entry.url, entry.customTitle.value_or(entry.displayTitle()));
}

void SessionRowActions::commitTitleEdit(const SessionLibrary::Entry& entry, const QString& draft)
{
    // A failed rewrite leaves the file as it was and says why; the editor closes either way.
    QString failure;
    const bool written = library_.updateTitle(entry, SessionLibrary::trimBlanks(draft), &failure);
    editingEntry_.reset();
    sidebar_.setEditingEntry(std::nullopt);
    if (!written)
        emit renameFailed(failure);
}

QStringList SessionRowActions::parsedTags(const QString& text)
{
    QStringList tags;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = SessionLibrary::trimBlanks(piece);
        if (!trimmed.isEmpty())
            tags.append(trimmed);
    }
    return tags;
}

void SessionRowActions::editTagsPrompt(const SessionLibrary::Entry& entry)
{
    QPointer<SessionRowActions> self(this);
    const std::optional<QString> text = SessionReplayPrompts::editTags(view_, entry.tags);
    QString failure;
    if (self && text && !library_.updateTags(entry, parsedTags(*text), &failure))
        emit tagsFailed(failure);
}

void SessionRowActions::exportSessionBundle(const SessionLibrary::Entry& entry)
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
        emit exportFailed(error->localizedDescription());
        return;
    }
    FolderReveal::revealSaved(target);
}

void SessionRowActions::setMergeSelection(const std::optional<SessionLibrary::Entry>& entry)
{
    mergeSelection_ = entry;
    refreshMergeBanners();
}

void SessionRowActions::performMerge(const SessionLibrary::Entry& base, const SessionLibrary::Entry& follow)
{
    isMerging_ = true;
    SessionMerger::Options options;
    options.progress = std::make_shared<std::atomic<double>>(0.0);
    options.cancelled = std::make_shared<std::atomic<bool>>(false);
    mergeProgress_ = options.progress;
    mergeCancel_ = options.cancelled;
    mergePoll_.start();
    refreshMergeBanners();
    merging_ = SessionMerger::merge(base.url.toLocalFile(), follow.url.toLocalFile(), options);
    merging_.then(this, [this](const SessionMergeResult& result) {
        isMerging_ = false;
        mergePoll_.stop();
        mergeProgress_.reset();
        mergeCancel_.reset();
        setMergeSelection(std::nullopt);
        if (result.sessionJSONPath) {
            library_.refresh();
            model_.load(QUrl::fromLocalFile(*result.sessionJSONPath));
        } else if (result.error && result.error->kind == SessionMergerError::Kind::cancelled) {
            // Asked for: nothing to report.
        } else {
            emit mergeFailed(result.error ? result.error->localizedDescription()
                                          : SessionReplayPrompts::failureTitle(SessionReplayPrompts::Failure::merge));
        }
        emit mergeFinished();
    });
}

void SessionRowActions::refreshMergeBanners()
{
    mergeBanners_->refresh(mergeSelection_ ? std::optional<QString>(mergeSelection_->displayTitle()) : std::nullopt,
        isMerging_, mergeProgress_ ? std::optional<double>(mergeProgress_->load()) : std::nullopt);
}
