#pragma once

#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>

#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QToolButton;
class SessionBookStore;
class ReplayCanvas;
class ReplayPageActivityRow;
class ReplayFilesNotice;
class ReplaySoundNotice;
class ReplayTimelineControls;
class ReplayToolbar;
class SessionReplaySidebar;
class SessionReplayStorageProviding;
class SessionTranscriptPanel;
class ReplayExportOptionsPopover;
class ReplayExportProgressRow;
class SessionBookDetailPane;
class SessionBooksSection;
class SessionRowActions;
class SessionReplayExportController;

// The replay window's content and the one holder of its state: the replay model, the session
// library, the flags the window's parts share and the export settings kept in the user defaults.
// Layout: the sidebar (220 wide) and the stage column (toolbar, the merge banners and the word
// that the session plays without sound in rows of their own, canvas, page bars, time line),
// with the transcript column (280 wide) beside the stage while it is wanted and a transcript is
// held. Failures reach the user in alerts titled by what failed, in the interface language.
class SessionReplayView : public QWidget {
    Q_OBJECT
public:
    // The six export settings: key and default.
    struct StoredSetting {
        const char* key;
        int defaultValue;
    };
    static constexpr StoredSetting exportWidthSetting { "export.width", 1920 };
    static constexpr StoredSetting exportHeightSetting { "export.height", 1080 };
    static constexpr StoredSetting exportFpsSetting { "export.fps", 30 };
    static constexpr StoredSetting exportBitrateMbpsSetting { "export.bitrateMbps", 8 };
    static constexpr StoredSetting annotationExportWidthSetting { "annotationExport.width", 1920 };
    static constexpr StoredSetting annotationExportHeightSetting { "annotationExport.height", 1080 };

    SessionReplayView(SessionReplayStorageProviding& storage, std::optional<QUrl> initialURL, QWidget* parent = nullptr,
        SessionReplayModel::PlayerFactory playerFactory = {});
    ~SessionReplayView() override;

    SessionReplayModel& model() const { return *model_; }
    SessionLibrary& library() const { return *library_; }
    SessionBookStore& bookStore() const { return *bookStore_; }

    // Routes a file by its extension: bundles and books to their imports, anything else to the
    // session loader.
    void openExternalURL(const QUrl& url);
    // Transcribes the loaded session's audio; the column opens on success.
    void runTranscription();
    // The bookmark dialog; on Save the bookmark is rewritten in the file and the session reloaded.
    void editBookmarkPrompt(double time, const QString& currentTitle, SessionBookmarkCategory currentCategory);
    // Asks to delete the entry's session (confirmation first).
    void requestDelete(const SessionLibrary::Entry& entry);
    // The tool bar's file commands: the open panel for sessions, bundles and books; the panel for a
    // moved deck (bound for this replay only); the bundle panel.
    void openFile();
    void relocateDeck();
    void importBundle();
    // Unpacks a bundle into the session folder on a worker, then lists and loads it (unless another
    // file was opened meanwhile); imports a book file into the Books folder. Failures show under
    // "Import failed". Nothing happens without a session folder.
    void importSessionBundle(const QUrl& url);
    bool isImporting() const { return importsRunning_ > 0; }
    void importBook(const QUrl& url);
    // A free location for `fileName` in `folder`: the name itself, else "stem-2.ext", "stem-3.ext" …
    static QString uniqueDestination(const QString& fileName, const QString& folder);
    // The open panel's extensions, lower case: session JSON, the two bundle and the two book ones.
    static QStringList openableExtensions();
    static QStringList sessionBundleExtensions();

    // Session rows: the menu of a row (built afresh each time), the inline title editor, the tag
    // prompt, the bundle export and the merge of two sessions.
    std::unique_ptr<QMenu> makeRowMenu(const SessionLibrary::Entry& entry);
    void beginTitleEdit(const SessionLibrary::Entry& entry);
    void commitTitleEdit(const SessionLibrary::Entry& entry, const QString& draft);
    const std::optional<SessionLibrary::Entry>& editingEntry() const;
    void editTagsPrompt(const SessionLibrary::Entry& entry);
    // "math, , Q1 ,math" → math, Q1, math: split at commas, trimmed, empty pieces dropped.
    static QStringList parsedTags(const QString& text);
    void exportSessionBundle(const SessionLibrary::Entry& entry);
    void performMerge(const SessionLibrary::Entry& base, const SessionLibrary::Entry& follow);
    const std::optional<SessionLibrary::Entry>& mergeSelection() const;
    void setMergeSelection(const std::optional<SessionLibrary::Entry>& entry);
    bool isMerging() const;
    // The banner shown under the tool bar: the pending merge's or the running merge's (tests).
    QWidget* mergePendingBanner() const;
    QWidget* mergingBanner() const;

    // Cuts the loaded session at the playhead (the split button); part 1 is loaded when done.
    void splitAtCurrent();
    bool isSplitting() const { return isSplitting_; }
    // Part 2's thumbnail: the page shown at the end of `events` from a deck loader of its own,
    // fitted in 240 × 135 on black, written as PNG to `outputPath`; its file name, or nothing.
    static std::optional<QString> makeSplitPart2Thumbnail(
        const QList<SessionTimedEvent>& events, const std::optional<QString>& deckPath, const QString& outputPath);

    static QString formatTime(double seconds);
    static QString formatSummaryDuration(double seconds);

    // View state.
    bool showSidebar() const { return showSidebar_; }
    void setShowSidebar(bool show);
    bool showTranscriptPanel() const { return showTranscriptPanel_; }
    void setShowTranscriptPanel(bool show);
    bool isTranscribing() const { return isTranscribing_; }
    const std::optional<QString>& transcribeError() const { return transcribeError_; }
    const std::optional<QString>& splitError() const { return splitError_; }
    const std::optional<SessionLibrary::Entry>& pendingDelete() const { return pendingDelete_; }
    const std::optional<QString>& exportError() const { return exportError_; }
    void setExportError(const std::optional<QString>& text);
    void setMergeError(const std::optional<QString>& text);
    void setSplitError(const std::optional<QString>& text);
    void setTranscribeError(const std::optional<QString>& text);
    const std::optional<QString>& importError() const { return importError_; }
    void setImportError(const std::optional<QString>& text);
    // A title, tags or delete the session folder refused (a read-only folder, say), in a sentence.
    void setRenameError(const std::optional<QString>& text);
    void setTagsError(const std::optional<QString>& text);
    void setDeleteError(const std::optional<QString>& text);
    // Why the session last asked for could not be shown, until its alert is answered.
    const std::optional<QString>& openError() const { return openError_; }
    bool isExporting() const { return isExporting_; }
    void setExporting(bool exporting);
    bool showExportOptions() const { return showExportOptions_; }
    void setShowExportOptions(bool show);

    static int storedSetting(const StoredSetting& setting);
    static void setStoredSetting(const StoredSetting& setting, int value);

    // Parts (tests and the window).
    SessionReplaySidebar* sidebar() const { return sidebar_; }
    ReplayCanvas* canvas() const { return canvas_; }
    ReplayTimelineControls* timelineControls() const { return timeline_; }
    ReplayPageActivityRow* pageActivityRow() const { return pageRow_; }
    SessionTranscriptPanel* transcriptPanel() const { return transcriptPanel_; }
    // The word under the tool bar that the loaded session plays without its sound.
    ReplaySoundNotice* soundNotice() const { return soundNotice_; }
    // The word under the tool bar that the loaded session names files that are not its own.
    ReplayFilesNotice* filesNotice() const { return filesNotice_; }

    // The tool bar's four export controls: library CSV, annotations PNG, MP4 video and the export
    // settings. They have no action here and stay hidden until the exports are connected to them
    // (their clicked signals) and `setExportControlsAvailable(true)` is called; from then on they
    // follow the tool bar's rules (the CSV button always, the others while a session is loaded).
    QToolButton* libraryCSVButton() const;
    QToolButton* annotationsPNGButton() const;
    QToolButton* videoExportButton() const;
    QToolButton* exportSettingsButton() const;
    void setExportControlsAvailable(bool available);
    bool exportControlsAvailable() const { return exportControlsAvailable_; }
    // The tool bar row (tests).
    QWidget* toolbar() const;
    // The exports and the books: the export controller, the settings popover, the progress row,
    // the books list at the top of the sidebar and the focused book's pane in place of the stage.
    SessionReplayExportController& exports() const { return *exports_; }
    SessionBooksSection* booksSection() const { return booksSection_; }
    SessionBookDetailPane* bookDetailPane() const { return bookPane_; }
    ReplayExportOptionsPopover* exportOptionsPopover() const { return exportOptions_; }
    ReplayExportProgressRow* exportProgressRow() const { return exportProgressRow_; }
    // The application is quitting: a merge and a film being made stop, and their workers are
    // waited for up to `budget`, so their scratch files go before the process ends. True when all
    // have ended.
    bool stopBackgroundWork(std::chrono::milliseconds budget);

signals:
    void transcribingChanged(bool transcribing);
    // A merge or split ended (either way) and its result, if any, is loaded.
    void mergeFinished();
    void splitFinished();
    // A book file was imported into the Books folder (the books list unfolds and shows it).
    void bookImported(const QUuid& bookID);
    void showExportOptionsChanged(bool show);
    // A bundle import started or ended.
    void importingChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectToolbar();
    void refreshToolbar();
    void refreshColumns();
    void refreshStorageBackedViewsIfNeeded();
    void openInitialURLIfNeeded();
    void presentAlerts();
    void presentDeleteConfirmation();
    void installExportsAndBooks();
    void followFolderAndOpenings();
    void showFocusedBook();

    SessionReplayStorageProviding& storage_;
    const std::optional<QUrl> initialURL_;
    std::unique_ptr<SessionReplayModel> model_;
    std::unique_ptr<SessionLibrary> library_;
    std::unique_ptr<SessionBookStore> bookStore_;

    bool showSidebar_ = true;
    bool showTranscriptPanel_ = false;
    bool isTranscribing_ = false;
    bool isSplitting_ = false;
    std::optional<QString> exportError_;
    std::optional<QString> mergeError_;
    std::optional<QString> splitError_;
    std::optional<QString> transcribeError_;
    std::optional<QString> importError_;
    std::optional<QString> openError_;
    std::optional<QString> renameError_;
    std::optional<QString> tagsError_;
    std::optional<QString> deleteError_;
    bool isExporting_ = false;
    bool showExportOptions_ = false;
    bool exportControlsAvailable_ = false;
    std::optional<SessionLibrary::Entry> pendingDelete_;
    QString sessionStoragePathSnapshot_;
    bool didOpenInitialURL_ = false;
    bool alertsQueued_ = false;
    int importsRunning_ = 0;
    // Numbers the imports: only the latest one started loads its session.
    quint64 importSerial_ = 0;

    SessionReplaySidebar* sidebar_ = nullptr;
    QWidget* sidebarColumn_ = nullptr;
    QWidget* sidebarDivider_ = nullptr;
    ReplayCanvas* canvas_ = nullptr;
    ReplayPageActivityRow* pageRow_ = nullptr;
    ReplayTimelineControls* timeline_ = nullptr;
    SessionTranscriptPanel* transcriptPanel_ = nullptr;
    QWidget* transcriptColumn_ = nullptr;
    QWidget* transcriptDivider_ = nullptr;
    ReplayToolbar* toolbar_ = nullptr;
    ReplaySoundNotice* soundNotice_ = nullptr;
    ReplayFilesNotice* filesNotice_ = nullptr;
    SessionRowActions* rowActions_ = nullptr;
    QWidget* replayStage_ = nullptr;
    SessionReplayExportController* exports_ = nullptr;
    SessionBooksSection* booksSection_ = nullptr;
    SessionBookDetailPane* bookPane_ = nullptr;
    ReplayExportOptionsPopover* exportOptions_ = nullptr;
    ReplayExportProgressRow* exportProgressRow_ = nullptr;
};
