#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <deque>
#include <functional>
#include <optional>

class AppSettings;
class DrawingView;
class QFileDialog;
class QMessageBox;
class QScreen;

// When and how a slide deck is loaded into the settings object's loader: from the open dialog,
// from files handed to the application (command line, desktop entry, a second launch). Loads run
// strictly one after another in the order asked; replacing a loaded deck with a different file
// asks first; a failed replacement puts the previous deck back; a successful one resets the old
// deck's page drawings. GUI thread only.
class SlideDeckOpening : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Drawing mode: the tools go to the display under the pointer, then the mode applies.
        std::function<void()> moveDrawingToolsToMouseScreen;
        std::function<void(OverlayMode)> applyMode;
        // The drawing canvases of every display.
        std::function<QList<DrawingView*>()> drawingViews;
        // Runs an alert in front of every window of ours; the completion gets the alert back done.
        std::function<void(QMessageBox*, std::function<void()>)> runFrontmostAlert;
        // Starts the open dialog; the completion gets QDialog's result.
        std::function<void(QFileDialog&, std::function<void(int)>)> openPanel;
        // While an external converter works on a deck our raised windows step aside; the returned
        // closure brings them back.
        std::function<std::function<void()>(const QString& deckPath)> beginExternalConverterPassthrough;
        // Presentation mode (built later): after a load that does not start drawing, and the
        // display the presenter works on (the dialog opens there).
        std::function<void()> refreshPresentationOutputState;
        std::function<QScreen*()> controlScreen;
    };

    explicit SlideDeckOpening(AppSettings& settings, QObject* parent = nullptr);
    ~SlideDeckOpening() override;

    Hooks hooks;

    // The open dialog; the chosen file is loaded.
    void openSlideDeck(bool startDrawingMode, bool startPresentation);
    // Where the open dialog starts: the current deck's folder, else the user's Documents folder
    // (the home folder when there is none), never the process's working folder.
    static QString startFolder(const std::optional<QUrl>& currentDeck);
    // Queues a load and returns at once.
    void loadSlideDeck(const QUrl& url, bool startDrawingMode, bool startPresentation);
    // Files handed to the application: each becomes a load that starts drawing mode.
    void openFiles(const QStringList& paths);
    void clearSlideDeck();
    void resetDeckStateForReplacement();

    // Whether a load (or its question or alert) is under way, and how many wait behind it.
    bool isBusy() const { return current_.has_value(); }
    int queuedLoads() const { return static_cast<int>(queue_.size()); }

signals:
    // A queued load has ended (applied, cancelled or failed), and the next may start.
    void loadRequestFinished();

private:
    struct Request {
        QUrl url;
        bool startDrawingMode = false;
        bool startPresentation = false;
        std::optional<SlideDeckLoader::LoadedDeckState> snapshot;
        int rememberedPageIndex = 0;
        std::function<void()> endPassthrough;
    };

    void startNext();
    void askReplacement(const QUrl& currentURL, const QUrl& newURL, std::function<void(bool)> answer);
    void beginLoad();
    void loadEnded();
    void applyLoadedDeck();
    void presentError(const SlideDeckError& error, std::function<void()> done);
    void finishCurrent();

    AppSettings& settings_;
    std::deque<Request> queue_;
    std::optional<Request> current_;
    QMetaObject::Connection loadConnection_;
};
