#pragma once

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerGroup.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerItem.h>

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Which windows the window picker offers, in which order, grouped by display and matched against
// the search text, and their thumbnails.
//
// A load asks the window list on a worker thread, leaves out our own windows, tiny ones, windows
// of no application with no title and known desktop artifacts, sorts the rest by display,
// application and name, publishes them and then makes thumbnails for the first 48 in one worker
// job (asked for together, checking for a stop before each); finished thumbnails reach the items
// in batches, as often as the GUI thread turns. A newer load (or the model's end) stops the older one's thumbnails
// before its next one. Fields change only on the GUI thread.
class WindowCapturePickerModel : public QObject {
    Q_OBJECT
public:
    // Windows of one load get at most this many thumbnails.
    static constexpr int maximumThumbnails = 48;
    static constexpr qreal thumbnailPixelWidth = 360;
    // Windows smaller than this (points) are not offered.
    static constexpr qreal minimumWidth = 80;
    static constexpr qreal minimumHeight = 60;
    // A window covering this share of a display counts as covering it.
    static constexpr qreal mostOfDisplay = 0.9;

    struct Screen {
        QString name;
        // Qt's global coordinates.
        QRectF frame;
        quint32 displayID = 0;
    };

    struct ScreenInfo {
        QString name;
        int index = 0;
        quint32 displayID = 0;
    };

    // The titles of the displays, in their order: each monitor's product name, else its
    // connector name, else "Display"; displays of one title are told apart as "Name (1)",
    // "Name (2)" (the groups of the picker are kept by title).
    static QStringList displayTitles(const QStringList& productNames, const QStringList& connectorNames);

    // What the model works with; tests replace it.
    struct Environment {
        // The windows on screen, front-most first, or nothing with the reason. Any thread.
        std::function<std::optional<QList<DesktopWindowInfo>>(QString* failure)> queryWindows;
        // The displays in Qt's order, and the main one's position (-1: none).
        std::function<QList<Screen>()> screens;
        std::function<int()> mainScreenIndex;
        // This process's id: its windows are never offered.
        qint64 ownProcessId = -1;
        // Whether a window is this application's even without its process id (a tool window of
        // ours that names no process): never offered either. Any thread.
        std::function<bool(quint32 windowId)> isOwnWindow;
        // X pixels (root coordinates) to Qt's global coordinates.
        std::function<QRectF(const QRect& native)> toGlobal;
        // The window alone, at most 360 pixels wide; null when it cannot be captured. Any thread.
        std::function<QImage(const DesktopWindowInfo& window)> previewImage;
        // The same for several windows asked for together: `handler` gets each one's place in the
        // list and its preview as each is ready; `stopped` is asked before each window. Any
        // thread. Without it, previewImage is asked one window after another.
        std::function<void(const QList<DesktopWindowInfo>& windows,
            const std::function<void(int index, const QImage& preview)>& handler, const std::function<bool()>& stopped)>
            previewImages;
        // Runs `work` off the GUI thread, then `done` on the GUI thread.
        std::function<void(std::function<void()> work, std::function<void()> done)> inBackground;
        // Runs `fn` on the GUI thread soon; called from any thread.
        std::function<void(std::function<void()> fn)> onGuiThread;

        // The application's own: the shared window list, Qt's screens, the screenshot engine's
        // previews and worker threads of the picker's own.
        static Environment standard();
    };

    WindowCapturePickerModel(std::function<void(const WindowCapturePickerItem&)> onPick, std::function<void()> onCancel,
        QObject* parent = nullptr);
    WindowCapturePickerModel(std::function<void(const WindowCapturePickerItem&)> onPick, std::function<void()> onCancel,
        Environment environment, QObject* parent = nullptr);
    ~WindowCapturePickerModel() override;

    const QList<WindowCapturePickerItem>& items() const { return items_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }

    std::function<void(const WindowCapturePickerItem&)> onPick;
    std::function<void()> onCancel;

    // Stops the running load and starts a new one on the next turn of the event loop.
    void reload();
    // The size (device pixels) thumbnails are also made at for the cards, from the next load on;
    // none by default.
    void setCardThumbnailSize(const QSize& size) { cardThumbnailSize_ = size; }
    // The items whose application or shown name contains the trimmed text (all for none), one
    // group per display name, in display order.
    QList<WindowCapturePickerGroup> groups(const QString& matching) const;

    // Rules of the offer, public for tests.
    bool coversMostOfAnyDisplay(const QRectF& frame) const;
    static bool looksLikeMonosnapCaptureArtifact(const QString& title);
    bool isKnownPickerArtifact(
        const QRectF& frame, const QString& title, const QString& appName, const QString& bundleID) const;
    ScreenInfo screenInfo(const QRectF& frame) const;
    // The offered windows of a query's answer, sorted.
    QList<WindowCapturePickerItem> offeredItems(const QList<DesktopWindowInfo>& windows) const;
    // The list order: display, then application, then shown name; numbers compared as numbers.
    static void sortItems(QList<WindowCapturePickerItem>& items);

signals:
    void itemsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    // The item at `index` got its thumbnail (the only change of `items` not told by itemsChanged).
    void thumbnailChanged(int index);

private:
    void loadWindows(quint64 generation);
    void windowsLoaded(
        quint64 generation, const std::optional<QList<DesktopWindowInfo>>& windows, const QString& failure);
    struct ThumbnailRun;
    void startThumbnails(QList<DesktopWindowInfo> windows);
    void stopThumbnails();
    void takeThumbnails(const std::shared_ptr<ThumbnailRun>& run);
    void setItems(QList<WindowCapturePickerItem> items);
    void setLoading(bool loading);
    void setErrorMessage(const std::optional<QString>& message);

    Environment environment_;
    QList<WindowCapturePickerItem> items_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    // Changes with every reload: a load whose number is no longer current makes no more thumbnails.
    quint64 generation_ = 0;
    // The running thumbnail job, shared with its worker.
    std::shared_ptr<ThumbnailRun> thumbnails_;
    QSize cardThumbnailSize_;
};
