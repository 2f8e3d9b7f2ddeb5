#pragma once

#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>

#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QToolButton;
class SessionBookStore;
class ReplayCanvas;
class ReplayPageActivityRow;
class ReplayTimelineControls;
class SessionReplaySidebar;
class SessionReplayStorageProviding;
class SessionTranscriptPanel;
class ReplayExportOptionsPopover;
class ReplayExportProgressRow;
class SessionBookDetailPane;
class SessionBooksSection;
class SessionReplayExportController;

// The replay window's content and the one holder of its state: the replay model, the session
// library, the flags the window's parts share and the export settings kept in the user defaults.
// Layout: the sidebar (220 wide) and the stage column (toolbar, canvas, page bars, time line),
// with the transcript column (280 wide) beside the stage while it is wanted and a transcript is
// held. Failures reach the user in four alerts with fixed English titles.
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
    void openFile();
    void relocateDeck();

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
    void setExportError(const std::optional<QString>& text);
    void setMergeError(const std::optional<QString>& text);
    void setSplitError(const std::optional<QString>& text);
    void setTranscribeError(const std::optional<QString>& text);

    static int storedSetting(const StoredSetting& setting);
    static void setStoredSetting(const StoredSetting& setting, int value);

    // Parts (tests and the window).
    SessionReplaySidebar* sidebar() const { return sidebar_; }
    ReplayCanvas* canvas() const { return canvas_; }
    ReplayTimelineControls* timelineControls() const { return timeline_; }
    ReplayPageActivityRow* pageActivityRow() const { return pageRow_; }
    SessionTranscriptPanel* transcriptPanel() const { return transcriptPanel_; }

    // The exports and the books: the export controller, the settings popover, the progress row,
    // the books list at the top of the sidebar and the focused book's pane in place of the stage.
    SessionReplayExportController& exports() const { return *exports_; }
    SessionBooksSection* booksSection() const { return booksSection_; }
    SessionBookDetailPane* bookDetailPane() const { return bookPane_; }
    ReplayExportOptionsPopover* exportOptionsPopover() const { return exportOptions_; }
    ReplayExportProgressRow* exportProgressRow() const { return exportProgressRow_; }

signals:
    void transcribingChanged(bool transcribing);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolbar(QWidget* toolbar);
    void refreshToolbar();
    void refreshColumns();
    void refreshStorageBackedViewsIfNeeded();
    void openInitialURLIfNeeded();
    void presentAlerts();
    void presentDeleteConfirmation();
    void installExportsAndBooks();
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
    std::optional<SessionLibrary::Entry> pendingDelete_;
    QString sessionStoragePathSnapshot_;
    bool didOpenInitialURL_ = false;
    bool alertsQueued_ = false;

    SessionReplaySidebar* sidebar_ = nullptr;
    QWidget* sidebarColumn_ = nullptr;
    QWidget* sidebarDivider_ = nullptr;
    ReplayCanvas* canvas_ = nullptr;
    ReplayPageActivityRow* pageRow_ = nullptr;
    ReplayTimelineControls* timeline_ = nullptr;
    SessionTranscriptPanel* transcriptPanel_ = nullptr;
    QWidget* transcriptColumn_ = nullptr;
    QWidget* transcriptDivider_ = nullptr;
    QLabel* sessionName_ = nullptr;
    QLabel* summary_ = nullptr;
    QToolButton* deckWarning_ = nullptr;
    QToolButton* transcribe_ = nullptr;
    QToolButton* transcriptToggle_ = nullptr;
    QWidget* replayStage_ = nullptr;
    SessionReplayExportController* exports_ = nullptr;
    SessionBooksSection* booksSection_ = nullptr;
    SessionBookDetailPane* bookPane_ = nullptr;
    ReplayExportOptionsPopover* exportOptions_ = nullptr;
    ReplayExportProgressRow* exportProgressRow_ = nullptr;
};
