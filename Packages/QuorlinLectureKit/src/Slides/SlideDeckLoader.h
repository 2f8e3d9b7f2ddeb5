#pragma once

#include <QuorlinLectureKit/Slides/SlideDeckError.h>

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QThreadPool;
class SlideDeckDocument;
class SlidePageCache;

// The slide deck of lecture mode: one file (a PDF, a PowerPoint or Keynote deck converted with
// LibreOffice, a picture, or a video's first frame) turned into pages that every presenter and
// audience surface shows. The object lives on the GUI thread; opening, converting, decoding,
// reading notes and rendering run on worker threads, and their results are published back on the
// GUI thread.
//
// Loading: load() empties the loader at once and reports the outcome later (loadFinished, with
// loadError set on failure); it never fails by itself. Callers start a load only after the
// previous one has finished. Pages: image() answers from a bounded cache; a miss schedules a
// render and answers nothing (the page is pending and pageImageReady follows).
//
// Every assignment of a published property announces (objectWillChange) and then publishes,
// also when the value is the one already held.
class SlideDeckLoader : public QObject {
    Q_OBJECT
public:
    // A snapshot of a loaded deck, to put back after a failed replacement. It keeps the deck's
    // pages (and a converted PDF) readable for as long as it exists.
    struct LoadedDeckState {
        std::shared_ptr<const SlideDeckDocument> pdfDocument;
        QHash<int, QSizeF> renderedPageSizes;
        std::optional<QUrl> sourceURL;
        std::optional<QByteArray> sourceBookmarkData;
        std::optional<QString> displayName;
        int pageCount = 0;
        QMap<int, QString> pageNotes;
    };

    // How long a conversion and a video's first frame may take before they count as failed.
    static constexpr std::chrono::milliseconds defaultConversionTimeLimit { 600'000 };
    static constexpr std::chrono::milliseconds defaultPosterTimeLimit { 30'000 };
    // Largest poster (in pixels) a video deck gets.
    static constexpr int maxPosterWidth = 2560;
    static constexpr int maxPosterHeight = 1440;

    // An empty loader: no deck, no pages, no source.
    explicit SlideDeckLoader(QObject* parent = nullptr);
    // Stops the workers and removes the conversion folder.
    ~SlideDeckLoader() override;

    // Published state.
    int pageCount() const { return pageCount_; }
    std::optional<QUrl> sourceURL() const { return sourceURL_; }
    std::optional<QByteArray> sourceBookmarkData() const { return sourceBookmarkData_; }
    std::optional<QString> displayName() const { return displayName_; }
    std::optional<SlideDeckError> loadError() const { return loadError_; }
    bool isLoading() const { return isLoading_; }
    QMap<int, QString> pageNotes() const { return pageNotes_; }
    // The file name of the deck a load is opening (or converting) while no page of it is
    // published yet; nothing otherwise. Surfaces show it in their loading state.
    std::optional<QString> loadingDisplayName() const;

    // Starts loading the file (bookmark: the canonical path the file had, when known). The loader
    // is empty from now on until the deck is published; loadFinished reports the end.
    void load(const QUrl& url, const std::optional<QByteArray>& bookmarkData = std::nullopt);
    // Drops the deck, removes the conversion folder and clears loadError.
    void clear();
    // The loaded deck, or nothing when it has no page.
    std::optional<LoadedDeckState> snapshotLoadedState() const;
    void restoreLoadedState(const LoadedDeckState& state);
    // The page's presenter note, or nothing when it has none or only white space.
    std::optional<QString> notes(int page) const;

    // What an open dialog accepts.
    static QStringList allowedContentTypes();
    static QStringList allowedNameFilters();

    // Pages. targetSize is in pixels of the image wanted; the image shows the page fitted inside.
    // Nothing for a page outside the deck, a target of 1 pixel or less on a side, or a page not
    // rendered yet (then a render is scheduled and pageImageReady follows).
    std::optional<QImage> image(int page, const QSizeF& targetSize);
    // The same picture from the cache or, on a miss, rendered on the calling thread at once (for
    // the one-off pictures of a step that cannot wait for the event loop, such as saving on quit).
    std::optional<QImage> renderedImage(int page, const QSizeF& targetSize) const;
    // A picture of the page already rendered at another size (the largest kept), to stand in
    // while the wanted size renders; schedules nothing. Nothing when none is kept.
    std::optional<QImage> standInImage(int page) const;
    // Whether a render of the page is under way.
    bool isPagePending(int page) const;
    // The page's display size (only its ratio counts), or nothing.
    std::optional<QSizeF> aspectRatio(int page) const;
    // The web link under a point of the page, normalized over it with y measured upwards.
    std::optional<QUrl> linkURL(int page, const QPointF& normalizedPoint) const;
    // The areas of the page's web links, normalized the same way (for hit masks).
    QList<QRectF> linkAreas(int page) const;
    // The deck's render identity; changes with every reset and restore.
    QString renderGeneration() const { return renderGeneration_; }
    // The cache key of a page at a size (fractions of the size are dropped).
    static QString cacheKey(int index, const QSizeF& size, const QString& generation);

    // Limits (tests shorten them).
    void setConversionTimeLimit(std::chrono::milliseconds limit) { conversionTimeLimit_ = limit; }
    void setPosterTimeLimit(std::chrono::milliseconds limit) { posterTimeLimit_ = limit; }
    // The folder converted decks go to (made 0700 on the first conversion); empty until then.
    QString conversionFolder() const { return tempDir_; }
    // Renders waiting or running (tests and benchmarks wait for zero).
    int rendersInFlight() const { return static_cast<int>(inFlight_.size()); }
    int cachedImageCount() const;
    qint64 cachedImageCost() const;

    // Test helpers: set the published state directly, without a document.
    void setPageCount(int count);
    void setSourceURL(const std::optional<QUrl>& url);
    void setPageSizes(const QList<QSizeF>& sizes);

signals:
    // Fires before any published property changes.
    void objectWillChange();
    void pageCountChanged(int count);
    void sourceURLChanged(const std::optional<QUrl>& url);
    void sourceBookmarkDataChanged();
    void displayNameChanged();
    void loadErrorChanged();
    void isLoadingChanged(bool loading);
    void pageNotesChanged();
    void pageSizesChanged();
    // A load ended (successfully or not); isLoading is false again.
    void loadFinished();
    // A page image has been stored; surfaces showing the page ask again.
    void pageImageReady(int page);
    // A render of the page was scheduled (prefetch: a neighbour rendered ahead).
    void renderScheduled(int page, bool prefetch);

private:
    struct LoadOutcome;
    struct RenderJob;

    void reset();
    void publishDocument(std::shared_ptr<const SlideDeckDocument> document, const QUrl& originalURL,
        const std::optional<QByteArray>& bookmark);
    void failLoad(const QUrl& url, const SlideDeckError& error);
    void finishLoad();
    void publishLoadOutcome(quint64 ticket, const QUrl& url, const QString& extension, const QUrl& source,
        const std::optional<QByteArray>& bookmark, std::shared_ptr<LoadOutcome> outcome);
    QString ensureTempDir();
    void cleanupTempDir();
    static std::pair<QUrl, std::optional<QByteArray>> resolveSourceURL(
        const QUrl& url, const std::optional<QByteArray>& bookmarkData);
    static std::optional<QByteArray> makeBookmark(const QUrl& url);

    void scheduleRender(int index, const QSizeF& targetSize, bool prefetch);
    void prefetchNeighbors(int index, const QSizeF& targetSize);
    void abortSupersededRenders(int index, const QSizeF& targetSize);
    void abortAllRenders();
    void storeRender(
        const QString& generation, const QString& key, int index, const QSizeF& targetSize, const QImage& image);

    void setPageCountValue(int count);
    void setSourceURLValue(const std::optional<QUrl>& url);
    void setSourceBookmarkData(const std::optional<QByteArray>& data);
    void setDisplayName(const std::optional<QString>& name);
    void setLoadError(const std::optional<SlideDeckError>& error);
    void setIsLoading(bool loading);
    void setPageNotes(const QMap<int, QString>& notes);

    int pageCount_ = 0;
    std::optional<QUrl> sourceURL_;
    std::optional<QByteArray> sourceBookmarkData_;
    std::optional<QString> displayName_;
    std::optional<SlideDeckError> loadError_;
    bool isLoading_ = false;
    QMap<int, QString> pageNotes_;
    QString loadingName_;

    std::shared_ptr<const SlideDeckDocument> document_;
    std::unique_ptr<SlidePageCache> renderCache_;
    QHash<int, QSizeF> renderedPageSizes_;
    QString renderGeneration_;
    QString tempDir_;
    QList<QSizeF> testPageSizes_;

    // Renders under way by cache key; each can be stopped through its flag.
    struct InFlight {
        int index = 0;
        QSizeF targetSize;
        bool prefetch = false;
        std::shared_ptr<std::atomic<bool>> abort;
    };
    QHash<QString, InFlight> inFlight_;

    quint64 loadTicket_ = 0;
    std::shared_ptr<std::atomic<bool>> shuttingDown_;
    std::chrono::milliseconds conversionTimeLimit_ = defaultConversionTimeLimit;
    std::chrono::milliseconds posterTimeLimit_ = defaultPosterTimeLimit;
    QThreadPool* loadPool_;
    QThreadPool* renderPool_;
};
