#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;
class SessionLibrary;
class SessionReplayModel;
namespace ReplayStyle {
class ElidedLabel;
}

// The replay window's tool bar row, left to right: the session list toggle, Open…, the loaded
// session's name, the moved-deck warning, then (right-aligned) the library CSV, the bundle import,
// the session summary, the annotations PNG, Transcribe (or its progress), the transcript toggle,
// Export MP4… and the export settings. It shows what the model and the window's flags say; the
// window connects the buttons. The titled buttons show their titles while the row has room for
// them, else their symbols only (their help texts name them).
class ReplayToolbar : public QWidget {
    Q_OBJECT
public:
    // What the window decides and the tool bar shows.
    struct Flags {
        bool showSidebar = true;
        bool showTranscriptPanel = false;
        bool isTranscribing = false;
        bool exportControlsAvailable = false;
        bool isExporting = false;
    };

    ReplayToolbar(SessionReplayModel& model, SessionLibrary& library, QWidget* parent);

    // Reads the model and the library again.
    void refresh(const Flags& flags);

    QToolButton* sidebarToggle() const { return sidebarToggle_; }
    QToolButton* openButton() const { return openButton_; }
    QToolButton* deckWarning() const { return deckWarning_; }
    QToolButton* libraryCSVButton() const { return libraryCSV_; }
    QToolButton* bundleImportButton() const { return bundleImport_; }
    QToolButton* annotationsPNGButton() const { return annotationsPNG_; }
    QToolButton* transcribeButton() const { return transcribe_; }
    QToolButton* transcriptToggle() const { return transcriptToggle_; }
    QToolButton* videoExportButton() const { return videoExport_; }
    QToolButton* exportSettingsButton() const { return exportSettings_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTitles();

    SessionReplayModel& model_;
    SessionLibrary& library_;
    bool fittingTitles_ = false;
    ReplayStyle::ElidedLabel* sessionName_ = nullptr;
    QLabel* summary_ = nullptr;
    QToolButton* sidebarToggle_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QToolButton* deckWarning_ = nullptr;
    QToolButton* libraryCSV_ = nullptr;
    QToolButton* bundleImport_ = nullptr;
    QToolButton* annotationsPNG_ = nullptr;
    QToolButton* transcribe_ = nullptr;
    QProgressBar* transcribeProgress_ = nullptr;
    QToolButton* transcriptToggle_ = nullptr;
    QToolButton* videoExport_ = nullptr;
    QToolButton* exportSettings_ = nullptr;
};
