#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerModel.h>

#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>
#include <QuorlinCore/Foundation/ApplicationThreadPool.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Screens/DisplayService.h>
#include <QuorlinPlatform/Screens/ServerPixels.h>
#include <QuorlinPlatform/Windows/WindowListService.h>

#include <QCollator>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace {

const QCollator& standardCollator()
{
    // Case-insensitive, with runs of digits compared as numbers ("Report 9" before "Report 10").
    static const QCollator collator = [] {
        // The C locale's collator compares code points only: numbers would not compare as numbers.
        QCollator c(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

// Texts that differ only in letter case are equal, whatever the collator of the locale makes of
// them.
int standardCompare(const QString& a, const QString& b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return 0;
    return standardCollator().compare(a, b);
}

bool itemLess(const WindowCapturePickerItem& a, const WindowCapturePickerItem& b)
{
    if (a.screenIndex != b.screenIndex)
        return a.screenIndex < b.screenIndex;
    if (const int byApp = standardCompare(a.appName, b.appName))
        return byApp < 0;
    return standardCompare(a.displayName, b.displayName) < 0;
}

int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The left and top edges belong to a display, the right and bottom ones do not.
bool holds(const QRectF& frame, const QPointF& point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
}

QRectF nativeToGlobal(const QRect& native)
{
    return ServerPixels::toGlobal(native);
}

// The picker's own worker threads, ended with the application. Not the global pool: Qt spreads
// the scaling of a large picture over threads of the global pool, but only when asked from a
// thread outside it (inside it, the asking thread does it all), and the thumbnail reader also
// scales several thumbnails side by side on the global pool. GUI thread.
QThreadPool* pickerThreads()
{
    static QPointer<QThreadPool> pool;
    return applicationThreadPool(pool, 2);
}

} // namespace

WindowCapturePickerModel::Environment WindowCapturePickerModel::Environment::standard()
{
    Environment e;
    e.queryWindows = [](QString* failure) { return WindowListService::shared().queryWindowsFrontToBack(failure); };
    e.screens = [] {
        const QList<QScreen*> qtScreens = QGuiApplication::screens();
        QStringList products;
        QStringList connectors;
        for (QScreen* screen : qtScreens) {
            const std::optional<DisplayInfo> display = DisplayService::shared().displayForScreen(screen);
            products.append(display ? display->productName : QString());
            connectors.append(screen->name());
        }
        const QStringList titles = displayTitles(products, connectors);
        QList<Screen> screens;
        for (qsizetype i = 0; i < qtScreens.size(); ++i)
            screens.append({ titles.at(i), QRectF(qtScreens.at(i)->geometry()), DisplayIdentity::displayID(qtScreens.at(i)) });
        return screens;
    };
    e.mainScreenIndex = [] { return int(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen())); };
    e.ownProcessId = QCoreApplication::applicationPid();
    e.isOwnWindow = &DisplayFrameSource::isOwnWindow;
    e.toGlobal = &nativeToGlobal;
    e.previewImage = [](const DesktopWindowInfo& window) {
        return ScreenshotManager::previewImage(window, WindowCapturePickerModel::thumbnailPixelWidth);
    };
    e.previewImages = [](const QList<DesktopWindowInfo>& windows,
                          const std::function<void(int index, const QImage& preview)>& handler,
                          const std::function<bool()>& stopped) {
        ScreenshotManager::previewImages(windows, WindowCapturePickerModel::thumbnailPixelWidth, handler, stopped);
    };
    e.inBackground = [](std::function<void()> work, std::function<void()> done) {
        pickerThreads()->start([work = std::move(work), done = std::move(done)]() mutable {
            work();
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, std::move(done), Qt::QueuedConnection);
        });
    };
    e.onGuiThread = [](std::function<void()> fn) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    };
    return e;
}

WindowCapturePickerModel::WindowCapturePickerModel(
    std::function<void(const WindowCapturePickerItem&)> onPick, std::function<void()> onCancel, QObject* parent)
    : WindowCapturePickerModel(std::move(onPick), std::move(onCancel), Environment::standard(), parent)
{
}

WindowCapturePickerModel::WindowCapturePickerModel(std::function<void(const WindowCapturePickerItem&)> onPick,
    std::function<void()> onCancel, Environment environment, QObject* parent)
    : QObject(parent)
    , onPick(std::move(onPick))
    , onCancel(std::move(onCancel))
    , environment_(std::move(environment))
{
}

// What the thumbnail worker and the GUI thread share: the worker appends, the GUI thread takes
// what has arrived each time it is told to.
struct WindowCapturePickerModel::ThumbnailRun {
    std::atomic<bool> stopped { false };
    QMutex mutex;
    struct Ready {
        quint32 id;
        QImage thumbnail;
        QImage cardThumbnail;
    };
    QList<Ready> ready;
    // A call to take `ready` is on its way to the GUI thread.
    bool told = false;
};

WindowCapturePickerModel::~WindowCapturePickerModel()
{
    // Answers still on their way find the model gone (their QPointer) and do nothing.
    ++generation_;
    stopThumbnails();
}

void WindowCapturePickerModel::reload()
{
    stopThumbnails();
    const quint64 generation = ++generation_;
    QPointer<WindowCapturePickerModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, generation] {
            if (self && self->generation_ == generation)
                self->loadWindows(generation);
        },
        Qt::QueuedConnection);
}

void WindowCapturePickerModel::loadWindows(quint64 generation)
{
    setLoading(true);
    setErrorMessage(std::nullopt);
    setItems({});
    if (!environment_.queryWindows || !environment_.inBackground) {
        windowsLoaded(generation, QList<DesktopWindowInfo>(), QString());
        return;
    }
    struct Answer {
        std::optional<QList<DesktopWindowInfo>> windows;
        QString failure;
    };
    auto answer = std::make_shared<Answer>();
    QPointer<WindowCapturePickerModel> self(this);
    environment_.inBackground(
        [query = environment_.queryWindows, answer] {
            // The collator's first use is slow; better here than on the GUI thread.
            standardCollator();
            answer->windows = query(&answer->failure);
        },
        [self, generation, answer] {
            if (self)
                self->windowsLoaded(generation, answer->windows, answer->failure);
        });
}

void WindowCapturePickerModel::windowsLoaded(
    quint64 generation, const std::optional<QList<DesktopWindowInfo>>& windows, const QString& failure)
{
    if (!windows) {
        setLoading(false);
        setErrorMessage(failure.isEmpty() ? QStringLiteral("The window list is not available.") : failure);
        return;
    }
    // A load overtaken while it waited still shows its list until the newer one answers.
    setItems(offeredItems(*windows));
    setLoading(false);
    if (generation != generation_)
        return;
    quorlinLog(QStringLiteral("Quorlin WindowPicker: %1 windows listed").arg(items_.size()));
    QList<DesktopWindowInfo> wanted;
    for (qsizetype i = 0; i < std::min<qsizetype>(items_.size(), maximumThumbnails); ++i)
        wanted.append(items_.at(i).window);
    startThumbnails(std::move(wanted));
}

void WindowCapturePickerModel::stopThumbnails()
{
    if (thumbnails_)
        thumbnails_->stopped = true;
    thumbnails_.reset();
}

void WindowCapturePickerModel::startThumbnails(QList<DesktopWindowInfo> windows)
{
    stopThumbnails();
    if (windows.isEmpty() || (!environment_.previewImage && !environment_.previewImages) || !environment_.inBackground
        || !environment_.onGuiThread)
        return;
    auto previews = environment_.previewImages;
    if (!previews) {
        previews = [preview = environment_.previewImage](const QList<DesktopWindowInfo>& windows,
                       const std::function<void(int, const QImage&)>& handler, const std::function<bool()>& stopped) {
            for (qsizetype i = 0; i < windows.size(); ++i) {
                if (stopped())
                    return;
                handler(int(i), preview(windows.at(i)));
            }
        };
    }
    auto run = std::make_shared<ThumbnailRun>();
    thumbnails_ = run;
    QPointer<WindowCapturePickerModel> self(this);
    auto work = [run, self, windows = std::move(windows), previews = std::move(previews),
                    onGuiThread = environment_.onGuiThread, cardSize = cardThumbnailSize_] {
        const auto arrived = [&](int index, const QImage& image) {
            if (run->stopped || image.isNull() || index < 0 || index >= windows.size())
                return;
            QImage card;
            if (!cardSize.isEmpty()) {
                card = image.width() > cardSize.width() || image.height() > cardSize.height()
                    ? image.scaled(cardSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    : image;
            }
            bool tell = false;
            {
                QMutexLocker lock(&run->mutex);
                run->ready.append({ windows.at(index).id, image, std::move(card) });
                tell = !std::exchange(run->told, true);
            }
            if (tell) {
                onGuiThread([self, run] {
                    if (self)
                        self->takeThumbnails(run);
                });
            }
        };
        previews(windows, arrived, [&run] { return run->stopped.load(); });
    };
    environment_.inBackground(std::move(work), [] {});
}

void WindowCapturePickerModel::takeThumbnails(const std::shared_ptr<ThumbnailRun>& run)
{
    QList<ThumbnailRun::Ready> arrived;
    {
        QMutexLocker lock(&run->mutex);
        arrived.swap(run->ready);
        run->told = false;
    }
    // Pictures of a stopped load are dropped: the list may have been reloaded meanwhile.
    if (run != thumbnails_)
        return;
    for (ThumbnailRun::Ready& one : arrived) {
        for (qsizetype i = 0; i < items_.size(); ++i) {
            if (items_.at(i).id == one.id) {
                items_[i].thumbnail = std::move(one.thumbnail);
                items_[i].cardThumbnail = std::move(one.cardThumbnail);
                emit thumbnailChanged(int(i));
                break;
            }
        }
    }
}

QList<WindowCapturePickerItem> WindowCapturePickerModel::offeredItems(const QList<DesktopWindowInfo>& windows) const
{
    QList<WindowCapturePickerItem> items;
    for (const DesktopWindowInfo& window : windows) {
        // Docks, desktops, menus and the like are no windows to capture.
        if (!window.normalLayer)
            continue;
        const QRectF frame = environment_.toGlobal ? environment_.toGlobal(window.frame) : QRectF(window.frame);
        if (frame.width() < minimumWidth || frame.height() < minimumHeight)
            continue;
        if (window.processId >= 0 && window.processId == environment_.ownProcessId)
            continue;
        if (environment_.isOwnWindow && environment_.isOwnWindow(window.id))
            continue;
        const QString bundleID = window.applicationName.trimmed().toLower();
        QString appName = window.applicationName.trimmed();
        if (appName.isEmpty())
            appName = window.processName.trimmed();
        const QString title = window.title.trimmed();
        if (appName.isEmpty() && title.isEmpty())
            continue;
        if (isKnownPickerArtifact(frame, title, appName, bundleID))
            continue;

        WindowCapturePickerItem item;
        item.id = window.id;
        item.window = window;
        item.appName = appName.isEmpty() ? L::t(QStringLiteral("앱"), QStringLiteral("App")) : appName;
        item.title = title;
        item.displayName = title.isEmpty() ? item.appName : title;
        const ScreenInfo screen = screenInfo(frame);
        item.screenName = screen.name;
        item.screenIndex = screen.index;
        item.displayID = screen.displayID;
        item.frame = frame;
        item.icon = window.icon;
        items.append(std::move(item));
    }
    sortItems(items);
    return items;
}

void WindowCapturePickerModel::sortItems(QList<WindowCapturePickerItem>& items)
{
    std::stable_sort(items.begin(), items.end(), &itemLess);
}

QList<WindowCapturePickerGroup> WindowCapturePickerModel::groups(const QString& matching) const
{
    const QString text = matching.trimmed();
    QList<WindowCapturePickerGroup> groups;
    QHash<QString, qsizetype> groupOf;
    for (const WindowCapturePickerItem& item : items_) {
        if (!text.isEmpty() && !item.appName.contains(text, Qt::CaseInsensitive)
            && !item.displayName.contains(text, Qt::CaseInsensitive))
            continue;
        const auto found = groupOf.constFind(item.screenName);
        if (found == groupOf.constEnd()) {
            groupOf.insert(item.screenName, groups.size());
            groups.append({ item.screenName, item.screenName, { item } });
        } else {
            groups[*found].items.append(item);
        }
    }
    for (WindowCapturePickerGroup& group : groups)
        sortItems(group.items);
    std::stable_sort(
        groups.begin(), groups.end(), [](const WindowCapturePickerGroup& a, const WindowCapturePickerGroup& b) {
            const int ai = a.items.isEmpty() ? std::numeric_limits<int>::max() : a.items.first().screenIndex;
            const int bi = b.items.isEmpty() ? std::numeric_limits<int>::max() : b.items.first().screenIndex;
            if (ai != bi)
                return ai < bi;
            return standardCompare(a.title, b.title) < 0;
        });
    return groups;
}

bool WindowCapturePickerModel::coversMostOfAnyDisplay(const QRectF& frame) const
{
    const QList<Screen> screens = environment_.screens ? environment_.screens() : QList<Screen>();
    for (const Screen& screen : screens) {
        const QRectF bounds = screen.frame;
        if (!(bounds.width() > 0 && bounds.height() > 0))
            continue;
        const QRectF shared = frame & bounds;
        if (shared.isEmpty())
            continue;
        if ((shared.width() * shared.height()) / (bounds.width() * bounds.height()) >= mostOfDisplay)
            return true;
    }
    return false;
}

bool WindowCapturePickerModel::looksLikeMonosnapCaptureArtifact(const QString& title)
{
    const QString trimmed = title.trimmed();
    if (graphemeCount(trimmed) < 24)
        return false;
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F\\s._-]+$"));
    return pattern.match(trimmed).hasMatch();
}

bool WindowCapturePickerModel::isKnownPickerArtifact(
    const QRectF& frame, const QString& title, const QString& appName, const QString& bundleID) const
{
    const QString t = title.toLower();
    const QString a = appName.toLower();
    const QString b = bundleID.toLower();
    if (t.contains(QStringLiteral("backstop")))
        return true;
    if (t == QStringLiteral("underbelly"))
        return true;
    if (t.startsWith(QStringLiteral("wallpaper-")))
        return true;
    // The two rules below name the other desktop's dock and file manager; Linux window classes
    // never match them.
    if (b == QStringLiteral("com.apple.dock"))
        return true;
    if (b == QStringLiteral("com.apple.finder") && (t.isEmpty() || t == QStringLiteral("finder"))
        && coversMostOfAnyDisplay(frame))
        return true;
    if (a.contains(QStringLiteral("monosnap")) || b.contains(QStringLiteral("monosnap")))
        return looksLikeMonosnapCaptureArtifact(title) || coversMostOfAnyDisplay(frame);
    return false;
}

QStringList WindowCapturePickerModel::displayTitles(const QStringList& productNames, const QStringList& connectorNames)
{
    QStringList titles;
    for (qsizetype i = 0; i < connectorNames.size(); ++i) {
        QString title = i < productNames.size() ? productNames.at(i).trimmed() : QString();
        if (title.isEmpty())
            title = connectorNames.at(i).trimmed();
        if (title.isEmpty())
            title = L::t(QStringLiteral("디스플레이"), QStringLiteral("Display"));
        titles.append(title);
    }
    QHash<QString, int> seen;
    for (const QString& title : std::as_const(titles))
        ++seen[title];
    QHash<QString, int> numbered;
    for (QString& title : titles) {
        if (seen.value(title) > 1)
            title = QStringLiteral("%1 (%2)").arg(title).arg(++numbered[title]);
    }
    return titles;
}

WindowCapturePickerModel::ScreenInfo WindowCapturePickerModel::screenInfo(const QRectF& frame) const
{
    const QList<Screen> screens = environment_.screens ? environment_.screens() : QList<Screen>();
    const QPointF centre = frame.center();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (holds(screens.at(i).frame, centre))
            return { screens.at(i).name, int(i), screens.at(i).displayID };
    }
    if (!screens.isEmpty()) {
        const int main = environment_.mainScreenIndex ? environment_.mainScreenIndex() : -1;
        const Screen& fallback = main >= 0 && main < screens.size() ? screens.at(main) : screens.first();
        return { fallback.name, 0, fallback.displayID };
    }
    return { L::t(QStringLiteral("디스플레이"), QStringLiteral("Display")), 0, 0 };
}

void WindowCapturePickerModel::setItems(QList<WindowCapturePickerItem> items)
{
    items_ = std::move(items);
    emit itemsChanged();
}

void WindowCapturePickerModel::setLoading(bool loading)
{
    if (isLoading_ == loading)
        return;
    isLoading_ = loading;
    emit isLoadingChanged();
}

void WindowCapturePickerModel::setErrorMessage(const std::optional<QString>& message)
{
    if (errorMessage_ == message)
        return;
    errorMessage_ = message;
    emit errorMessageChanged();
}
