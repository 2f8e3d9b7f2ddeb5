// The replay view's exports and books: where the export controller, its popover and progress
// row, the books list and the book pane join the window.
#include "Replay/SessionReplayView.h"

#include "Books/SessionBookStore.h"
#include "Library/SessionFolderFollower.h"
#include "Replay/ReplayExportWidgets.h"
#include "Replay/SessionBookDetailPane.h"
#include "Replay/SessionBooksSection.h"
#include "Replay/SessionReplayExportController.h"
#include "Replay/SessionReplaySidebar.h"
#include "Replay/SessionReplayStorageProviding.h"
#include "Replay/SessionRowActions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

void SessionReplayView::installExportsAndBooks()
{
    SessionReplayExportController::Hooks hooks;
    hooks.showError = [this](const QString& text) { setExportError(text); };
    hooks.sessionFolder = [this]() -> std::optional<QString> {
        const std::optional<QUrl> folder = storage_.sessionReplayStorageURL();
        return folder ? std::optional<QString>(folder->toLocalFile()) : std::nullopt;
    };
    exports_ = new SessionReplayExportController(*model_, *library_, this, std::move(hooks));

    // The progress row under the stage.
    QWidget* stage = replayStage_->parentWidget();
    auto* stageColumn = qobject_cast<QBoxLayout*>(stage->layout());
    exportProgressRow_ = new ReplayExportProgressRow(*exports_, stage);
    stageColumn->addWidget(exportProgressRow_);

    // The tool bar's export controls.
    connect(videoExportButton(), &QToolButton::clicked, exports_, &SessionReplayExportController::exportVideo);
    exports_->attachAnnotationsButton(annotationsPNGButton());
    exports_->attachLibraryCSVButton(libraryCSVButton());
    connect(exports_, &SessionReplayExportController::exportingChanged, this, &SessionReplayView::setExporting);

    // The settings popover opens below its tool bar button and closes on a click elsewhere.
    exportOptions_ = new ReplayExportOptionsPopover(this);
    exportOptions_->hide();
    // The click on the gear that closes the popover only closes it.
    exportOptions_->setAttribute(Qt::WA_NoMouseReplay);
    connect(this, &SessionReplayView::showExportOptionsChanged, exportOptions_, [this](bool show) {
        if (show && !exportOptions_->isVisible())
            exportOptions_->showBelow(exportSettingsButton());
        else if (!show && exportOptions_->isVisible())
            exportOptions_->hide();
    });
    connect(exportOptions_, &ReplayExportOptionsPopover::closed, this, [this] { setShowExportOptions(false); });
    setExportControlsAvailable(true);

    // The books list above the session list, the pane of the focused book in place of the stage.
    booksSection_ = new SessionBooksSection(*bookStore_, *library_, sidebarColumn_);
    qobject_cast<QBoxLayout*>(sidebarColumn_->layout())->insertWidget(0, booksSection_);
    bookPane_ = new SessionBookDetailPane(*bookStore_, *library_, stage);
    bookPane_->hide();
    stageColumn->insertWidget(stageColumn->indexOf(replayStage_) + 1, bookPane_, 1);
    bookPane_->chooseCover = [this](const SessionBookStore::Book& book) { booksSection_->chooseBookCover(book); };

    connect(booksSection_, &SessionBooksSection::focusedBookChanged, this, &SessionReplayView::showFocusedBook);
    connect(bookStore_.get(), &SessionBookStore::booksChanged, this, &SessionReplayView::showFocusedBook);
    const auto openSession = [this](const QUrl& url) {
        booksSection_->setFocusedBookID(std::nullopt);
        model_->loadInBackground(url);
    };
    followFolderAndOpenings();
    connect(booksSection_, &SessionBooksSection::sessionChosen, this, openSession);
    connect(bookPane_, &SessionBookDetailPane::sessionChosen, this, openSession);
    connect(booksSection_, &SessionBooksSection::exportBookRequested, exports_,
        &SessionReplayExportController::exportBookAsVideo);
    connect(
        booksSection_, &SessionBooksSection::coverFailed, this, [this](const QString& text) { setExportError(text); });
}

void SessionReplayView::followFolderAndOpenings()
{
    // The folder is followed while the window shows: a session recorded, renamed or deleted
    // elsewhere (and a book written) appears or goes without reopening the window. The list is
    // read on the library's worker, as on every refresh.
    auto* follower = new SessionFolderFollower(
        [this] {
            QStringList folders;
            if (const std::optional<QUrl> folder = storage_.sessionReplayStorageURL())
                folders.append(folder->toLocalFile());
            if (const std::optional<QString> books = bookStore_->booksFolder())
                folders.append(*books);
            return folders;
        },
        this, this);
    follower->setObjectName(QStringLiteral("replayFolderFollower"));
    // A list read rebuilds the rows: it waits while a row's menu is open or its title is being
    // edited (our own writes, a rename or new tags, change the folder too), so neither vanishes
    // under the user's hand.
    auto readWhenIdle = std::make_shared<std::function<void()>>();
    *readWhenIdle = [this, weak = std::weak_ptr<std::function<void()>>(readWhenIdle)] {
        if (QApplication::activePopupWidget() || editingEntry()) {
            if (const auto again = weak.lock())
                QTimer::singleShot(500, this, [again] { (*again)(); });
            return;
        }
        library_->refreshInBackground();
        bookStore_->refresh();
    };
    connect(follower, &SessionFolderFollower::changed, this, [readWhenIdle] { (*readWhenIdle)(); });
    // A new folder setting (or a folder made meanwhile) is followed from the next list on.
    connect(library_.get(), &SessionLibrary::entriesChanged, follower, &SessionFolderFollower::rearm);

    // A session whose file is gone, deleted here or elsewhere, leaves the stage.
    connect(library_.get(), &SessionLibrary::entriesChanged, this, [this] {
        const std::optional<QUrl>& shown = model_->sessionURL();
        if (shown && shown->isLocalFile() && !QFileInfo::exists(shown->toLocalFile()))
            model_->unload();
    });
    // A session deleted here leaves every book that listed it.
    connect(library_.get(), &SessionLibrary::entryDeleted, this, [this](const QString& name) {
        const QList<SessionBookStore::Book> books = bookStore_->books();
        for (const SessionBookStore::Book& book : books) {
            if (book.sessionFiles.contains(name))
                bookStore_->removeSession(name, book.id);
        }
    });

    // Every way of opening a session (a row of the list or of a book, Open…, a file handed over,
    // a bundle's session, the result of a merge or split) shows it on the stage: the focused
    // book's pane gives way. Loads in the background announce themselves; a load on this thread
    // is told by the load generation it leaves behind.
    connect(sidebar_, &SessionReplaySidebar::sessionActivated, this,
        [this] { booksSection_->setFocusedBookID(std::nullopt); });
    auto seenGeneration = std::make_shared<quint64>(model_->loadGeneration());
    connect(model_.get(), &SessionReplayModel::loadingChanged, this, [this, seenGeneration] {
        if (!model_->isLoading())
            return;
        *seenGeneration = model_->loadGeneration();
        booksSection_->setFocusedBookID(std::nullopt);
    });
    connect(model_.get(), &SessionReplayModel::sessionChanged, this, [this, seenGeneration] {
        if (!model_->session() || model_->loadGeneration() == *seenGeneration)
            return;
        *seenGeneration = model_->loadGeneration();
        booksSection_->setFocusedBookID(std::nullopt);
    });
    // An imported book is unfolded and focused, whichever way it came (Open…, a file handed over).
    connect(this, &SessionReplayView::bookImported, this, [this](const QUuid& id) {
        booksSection_->expandBook(id);
        booksSection_->setFocusedBookID(id);
    });
}

bool SessionReplayView::stopBackgroundWork(std::chrono::milliseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    const bool merged = rowActions_->stopMergeAndWait(budget);
    const auto left = std::max(std::chrono::milliseconds(0),
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    const bool exported = exports_->stopAndWait(left);
    return merged && exported;
}

void SessionReplayView::showFocusedBook()
{
    const std::optional<QUuid> id = booksSection_->focusedBookID();
    bookPane_->showBook(id);
    // A focused book that no longer exists shows the stage.
    const bool showsBook = bookPane_->book().has_value();
    bookPane_->setVisible(showsBook);
    replayStage_->setVisible(!showsBook);
}
