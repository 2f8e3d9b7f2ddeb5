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
class SlideDeckSurfaces;

// When and how a slide deck is loaded into the settings object's loader: from the open dialog,
// from files handed to the application (command line, desktop entry, a second launch). Loads run
// strictly one after another in the order asked; replacing a loaded deck with a different file
// asks first; a failed replacement puts the previous deck back; a successful one resets the old
// deck's page drawings. GUI thread only.
class SlideDeckOpening : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Runs an alert in front of every window of ours, the completion once it is done (the
        // lecture start-up sets the modal routing's); unset, the modal router's alert.
        std::function<void(QMessageBox*, std::function<void()>)> runFrontmostAlert;
        // Test seam: starts the open dialog, the completion with QDialog's result; unset, the
        // modal router's dialog.
        std::function<void(QFileDialog&, std::function<void(int)>)> openPanel;
        // While an external converter works on a deck our raised windows step aside; the returned
        // closure brings them back. Set by the lecture start-up from the modal routing; unset, our
        // windows stay where they are (a converter's own dialog opens under them).
        std::function<std::function<void()>(const QString& deckPath)> beginExternalConverterPassthrough;
    };

    // A loaded deck is shown through `surfaces`.
    SlideDeckOpening(AppSettings& settings, SlideDeckSurfaces& surfaces, QObject* parent = nullptr);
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
    // Tells the user the file's kind does not open; nothing is loaded or asked.
    void refuseUnsupported();
    void loadEnded();
    void applyLoadedDeck();
    void presentError(const SlideDeckError& error, std::function<void()> done);
    void finishCurrent();

    void runFrontmostAlert(QMessageBox* alert, std::function<void()> done);

    AppSettings& settings_;
    SlideDeckSurfaces& surfaces_;
    std::deque<Request> queue_;
    std::optional<Request> current_;
    QMetaObject::Connection loadConnection_;
};
