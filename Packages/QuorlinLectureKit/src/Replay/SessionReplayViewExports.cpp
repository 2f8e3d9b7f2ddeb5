// The replay view's exports and books: where the export controller, its popover and progress
// row, the books list and the book pane join the window.
#include "Replay/SessionReplayView.h"

#include "Books/SessionBookStore.h"
#include "Replay/ReplayExportWidgets.h"
#include "Replay/SessionBookDetailPane.h"
#include "Replay/SessionBooksSection.h"
#include "Replay/SessionReplayExportController.h"
#include "Replay/SessionReplayStorageProviding.h"

#include <QBoxLayout>
#include <QToolButton>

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
    connect(booksSection_, &SessionBooksSection::sessionChosen, this, openSession);
    connect(bookPane_, &SessionBookDetailPane::sessionChosen, this, openSession);
    connect(booksSection_, &SessionBooksSection::exportBookRequested, exports_,
        &SessionReplayExportController::exportBookAsVideo);
    connect(
        booksSection_, &SessionBooksSection::coverFailed, this, [this](const QString& text) { setExportError(text); });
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
