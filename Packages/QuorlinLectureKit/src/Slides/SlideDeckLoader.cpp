#include "Slides/SlideDeckLoader.h"

#include "Slides/ConvertedDecks.h"
#include "Slides/PresenterNotesReader.h"
#include "Slides/SlideDeckDocument.h"
#include "Slides/SlideDeckKind.h"
#include "Slides/SlidePageCache.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/ImageFileReading.h>
#include <QuorlinCore/Storage/RegularFile.h>
#include <QuorlinPlatform/Documents/HeifImageReader.h>
#include <QuorlinPlatform/Documents/OfficeDeckConverter.h>
#include <QuorlinPlatform/Documents/VideoPosterReader.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Pictures larger than this on a side are refused before they are decoded.
constexpr int maxImageSide = 16384;
// Renders at least this large stop when the surface that asked moved on to a page further away.
constexpr double supersedableRenderArea = 640.0 * 360.0;

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QUrl standardizedFileURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return url;
    return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()));
}

// An io error that says why the file cannot be read, before anything tries to parse it.
std::optional<SlideDeckError> unreadableFileError(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists())
        return SlideDeckError::io(L::t(QStringLiteral("\u201C%1\u201D 파일이 없습니다.").arg(name),
            QStringLiteral("The file \u201C%1\u201D doesn\u2019t exist.").arg(name),
            QStringLiteral("ឯកសារ \u201C%1\u201D មិនមានទេ។").arg(name)));
    if (!info.isFile())
        return SlideDeckError::notRegularFile(name);
    // Nothing to show: an office converter would make one blank page of it and replace the deck.
    if (info.size() == 0)
        return SlideDeckError::emptyFile(name);
    if (!info.isReadable())
        return SlideDeckError::io(L::t(QStringLiteral("\u201C%1\u201D 파일을 읽을 권한이 없습니다.").arg(name),
            QStringLiteral("You don\u2019t have permission to read the file \u201C%1\u201D.").arg(name),
            QStringLiteral("អ្នកមិនមានសិទ្ធិអានឯកសារ \u201C%1\u201D ទេ។").arg(name)));
    return std::nullopt;
}

QString converterName()
{
    return QStringLiteral("LibreOffice Impress");
}

} // namespace

struct SlideDeckLoader::LoadOutcome {
    std::shared_ptr<const SlideDeckDocument> document;
    std::optional<SlideDeckError> error;
};

namespace {

using Outcome = std::pair<std::shared_ptr<const SlideDeckDocument>, std::optional<SlideDeckError>>;

Outcome openPdf(const QString& path, const QString& shownName, std::shared_ptr<OwnedFile> file)
{
    PdfDocument::OpenStatus status = PdfDocument::OpenStatus::unreadable;
    std::unique_ptr<PdfDocument> document = PdfDocument::open(path, &status);
    if (status == PdfDocument::OpenStatus::locked)
        return { nullptr, SlideDeckError::encryptedPDF() };
    if (!document || document->pageCount() <= 0)
        return { nullptr, SlideDeckError::corruptFile(shownName) };
    return { std::make_shared<PdfSlideDeckDocument>(path, std::move(document), std::move(file)), std::nullopt };
}

Outcome openImage(const QString& path, const QString& extension)
{
    QImage image;
    if (extension == QLatin1String("heic") || extension == QLatin1String("heif")) {
        image = HeifImageReader::read(path, maxImageSide);
    } else {
        const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
        if (!file)
            return { nullptr, SlideDeckError::corruptFile(QFileInfo(path).fileName()) };
        QImageReader reader;
        ImageFileReading::use(reader, *file, path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Refused before decoding: more than the side limit, or more bytes than the reader may
        // set aside for one picture (it would fail half way and look damaged).
        const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        if (size.isValid()
            && (size.width() > maxImageSide || size.height() > maxImageSide
                || (limitBytes > 0 && qint64(size.width()) * size.height() * 4 > limitBytes)))
            return { nullptr, SlideDeckError::pictureTooLarge(QFileInfo(path).fileName()) };
        if (size.isValid())
            image = reader.read();
    }
    if (image.isNull())
        return { nullptr, SlideDeckError::corruptFile(QFileInfo(path).fileName()) };
    return { std::make_shared<ImageSlideDeckDocument>(std::move(image)), std::nullopt };
}

Outcome openVideo(const QString& path, std::chrono::milliseconds limit, const std::function<bool()>& cancelled)
{
    const QImage poster = VideoPosterReader::shared().posterImage(
        path, QSize(SlideDeckLoader::maxPosterWidth, SlideDeckLoader::maxPosterHeight), limit, cancelled);
    if (poster.isNull())
        return { nullptr,
            SlideDeckError::conversionFailed(L::t(QStringLiteral("동영상 미리보기 이미지를 만들 수 없습니다."),
                QStringLiteral("Could not create a video poster image."),
                QStringLiteral("មិនអាចបង្កើតរូបភាពមើលជាមុនរបស់វីដេអូបានទេ។"))) };
    return { std::make_shared<ImageSlideDeckDocument>(poster), std::nullopt };
}

Outcome convertAndOpen(const QString& path, const QString& folder, std::chrono::milliseconds limit,
    const std::function<bool()>& cancelled, ConvertedDecks::Plan plan)
{
    const std::optional<QByteArray> digest = ConvertedDecks::contentDigest(path);
    if (plan.waiter)
        plan.earlier = ConvertedDecks::wait(*plan.waiter, limit, cancelled);
    if (plan.earlier && digest && plan.earlier->digest == *digest) {
        Outcome reused = openPdf(plan.earlier->pdf->path(), QFileInfo(path).fileName(), plan.earlier->pdf);
        if (reused.first) {
            quorlinLog(QStringLiteral("Quorlin: SlideDeckLoader.convertToPDF reused an earlier conversion url=%1")
                           .arg(quorlinQuoted(path)));
            ConvertedDecks::remember(path, *digest, plan.earlier->pdf);
            return reused;
        }
    }
    // The deck changed since (or the earlier PDF no longer opens): its link goes, the deck converts.
    plan.earlier.reset();
    if (!plan.running)
        plan.running = ConvertedDecks::begin(path);
    OfficeDeckConverter& converter = OfficeDeckConverter::shared();
    if (!converter.isAvailable())
        return { nullptr, SlideDeckError::converterNotFound() };
    // The converted file belongs to this load: it goes when no deck or snapshot reads it any more,
    // and at once when the load fails.
    auto output = std::make_shared<OwnedFile>(ConvertedDecks::newPdfPath(folder));
    quorlinLog(QStringLiteral("Quorlin: SlideDeckLoader.convertToPDF trying converter=%1 url=%2")
                   .arg(converterName(), quorlinQuoted(path)));
    const OfficeDeckConverter::Result result = converter.convertToPDF(path, output->path(), folder, limit, cancelled);
    switch (result.status) {
    case OfficeDeckConverter::Status::converted:
        break;
    case OfficeDeckConverter::Status::converterNotFound:
        return { nullptr, SlideDeckError::converterNotFound() };
    case OfficeDeckConverter::Status::timedOut:
        return { nullptr,
            SlideDeckError::conversionFailed(L::t(QStringLiteral("%1이(가) 제한 시간 안에 변환을 끝내지 못했습니다."),
                QStringLiteral("%1 did not finish the conversion in time."),
                QStringLiteral("%1 មិនបានបំប្លែងរួចក្នុងពេលកំណត់ទេ។"))
                                                 .arg(converterName())) };
    case OfficeDeckConverter::Status::failed:
    case OfficeDeckConverter::Status::cancelled: {
        // The converter's own words go to the log; the user reads ours.
        const QString text = L::t(QStringLiteral("%1에서 PDF를 만들지 못했습니다."),
            QStringLiteral("%1 did not produce a PDF file."), QStringLiteral("%1 មិនបានបង្កើតឯកសារ PDF ទេ។"))
                                 .arg(converterName());
        quorlinLog(QStringLiteral("Quorlin: SlideDeckLoader.convertToPDF converter failed converter=%1 error=%2 message=%3")
                       .arg(converterName(), text, result.message));
        return { nullptr, SlideDeckError::conversionFailed(text) };
    }
    }
    Outcome opened = openPdf(output->path(), QFileInfo(path).fileName(), output);
    // Offered to other loads only when the deck did not change while it was converted.
    if (opened.first && digest && ConvertedDecks::contentDigest(path) == digest)
        plan.running->finish(*digest, output);
    return opened;
}

} // namespace

SlideDeckLoader::SlideDeckLoader(QObject* parent)
    : QObject(parent)
    , renderCache_(std::make_unique<SlidePageCache>())
    , renderGeneration_(newUuidText())
    , shuttingDown_(std::make_shared<std::atomic<bool>>(false))
    , loadPool_(new QThreadPool(this))
    , renderPool_(new QThreadPool(this))
{
    loadPool_->setMaxThreadCount(1);
    renderPool_->setMaxThreadCount(2);
}

SlideDeckLoader::~SlideDeckLoader()
{
    shuttingDown_->store(true);
    ++loadTicket_;
    abortAllRenders();
    loadPool_->clear();
    renderPool_->clear();
    loadPool_->waitForDone();
    renderPool_->waitForDone();
    document_.reset();
    cleanupTempDir();
}

QStringList SlideDeckLoader::allowedContentTypes()
{
    return SlideDeckKinds::allowedContentTypes();
}

QStringList SlideDeckLoader::allowedNameFilters()
{
    return SlideDeckKinds::openPanelNameFilters(
        L::t(QStringLiteral("발표 자료"), QStringLiteral("Presentation content")));
}

// MARK: Loading

void SlideDeckLoader::load(const QUrl& url, const std::optional<QByteArray>& bookmarkData)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    quorlinLog(QStringLiteral("Quorlin: SlideDeckLoader.load start url=%1").arg(quorlinQuoted(path)));
    loadingName_ = QFileInfo(path).fileName();
    setIsLoading(true);
    setLoadError(std::nullopt);
    reset();
    const quint64 ticket = ++loadTicket_;

    const QString extension = QFileInfo(path).suffix().toLower();
    // Plain names, not a structured binding: lambdas below capture them (clang 14 cannot).
    const auto resolved = resolveSourceURL(url, bookmarkData);
    const QUrl source = resolved.first;
    std::optional<QByteArray> bookmark = resolved.second;
    const std::optional<SlideDeckKind> kind = SlideDeckKinds::fromExtension(extension);
    if (!kind) {
        failLoad(url, SlideDeckError::unsupportedFormat());
        return;
    }
    if (!bookmark)
        bookmark = makeBookmark(source);

    const QString sourcePath = source.toLocalFile();
    QString folder;
    ConvertedDecks::Plan conversion;
    if (*kind == SlideDeckKind::powerPoint || *kind == SlideDeckKind::keynote) {
        folder = ensureTempDir();
        if (folder.isEmpty()) {
            failLoad(url, SlideDeckError::conversionFailed(PlainReasons::ofErrno(errno)));
            return;
        }
        conversion = ConvertedDecks::plan(sourcePath, folder);
    }

    const std::chrono::milliseconds conversionLimit = conversionTimeLimit_;
    const std::chrono::milliseconds posterLimit = posterTimeLimit_;
    const std::shared_ptr<std::atomic<bool>> shuttingDown = shuttingDown_;
    auto outcome = std::make_shared<LoadOutcome>();
    QPointer<SlideDeckLoader> self(this);
    loadPool_->start([self, ticket, url, extension, source, bookmark, kind, folder, sourcePath, conversionLimit,
                         posterLimit, shuttingDown, outcome, conversion]() mutable {
        const std::function<bool()> cancelled = [shuttingDown] { return shuttingDown->load(); };
        Outcome result;
        if (const std::optional<SlideDeckError> unreadable = unreadableFileError(sourcePath)) {
            result.second = unreadable;
        } else {
            switch (*kind) {
            case SlideDeckKind::pdf:
                result = openPdf(sourcePath, QFileInfo(sourcePath).fileName(), nullptr);
                break;
            case SlideDeckKind::powerPoint:
            case SlideDeckKind::keynote:
                result = convertAndOpen(sourcePath, folder, conversionLimit, cancelled, std::move(conversion));
                break;
            case SlideDeckKind::image:
                result = openImage(sourcePath, extension);
                break;
            case SlideDeckKind::video:
                result = openVideo(sourcePath, posterLimit, cancelled);
                break;
            }
        }
        outcome->document = std::move(result.first);
        outcome->error = result.second;
        if (shuttingDown->load())
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, ticket, url, extension, source, bookmark, outcome] {
                if (self)
                    self->publishLoadOutcome(ticket, url, extension, source, bookmark, outcome);
            },
            Qt::QueuedConnection);
    });
}

void SlideDeckLoader::publishLoadOutcome(quint64 ticket, const QUrl& url, const QString& extension, const QUrl& source,
    const std::optional<QByteArray>& bookmark, std::shared_ptr<LoadOutcome> outcome)
{
    // A load that clear() or a newer load abandoned publishes nothing.
    if (ticket != loadTicket_)
        return;
    if (outcome->error || !outcome->document) {
        failLoad(url, outcome->error.value_or(SlideDeckError::corruptFile(QFileInfo(source.toLocalFile()).fileName())));
        return;
    }
    publishDocument(std::move(outcome->document), source, bookmark);
    setPageNotes({});
    if (extension != QLatin1String("pptx")) {
        finishLoad();
        return;
    }
    // The pages show while the notes are read.
    const QString path = source.toLocalFile();
    const std::shared_ptr<std::atomic<bool>> shuttingDown = shuttingDown_;
    QPointer<SlideDeckLoader> self(this);
    loadPool_->start([self, ticket, path, shuttingDown] {
        const QMap<int, QString> notes = PresenterNotesReader::extractPPTXNotes(path);
        if (shuttingDown->load())
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, ticket, notes] {
                if (!self || ticket != self->loadTicket_)
                    return;
                self->setPageNotes(notes);
                self->finishLoad();
            },
            Qt::QueuedConnection);
    });
}

void SlideDeckLoader::publishDocument(std::shared_ptr<const SlideDeckDocument> document, const QUrl& originalURL,
    const std::optional<QByteArray>& bookmark)
{
    document_ = std::move(document);
    setSourceURLValue(originalURL);
    setSourceBookmarkData(bookmark);
    setDisplayName(QFileInfo(originalURL.toLocalFile()).fileName());
    setPageCountValue(document_->pageCount());
    quorlinLog(QStringLiteral("Quorlin: SlideDeckLoader.load success url=%1 pages=%2")
                   .arg(quorlinQuoted(originalURL.toLocalFile()))
                   .arg(document_->pageCount()));
}

void SlideDeckLoader::failLoad(const QUrl& url, const SlideDeckError& error)
{
    quorlinLog(QStringLiteral("Quorlin: SlideDeckLoader.load failure url=%1 error=%2")
                   .arg(quorlinQuoted(url.isLocalFile() ? url.toLocalFile() : url.path()),
                       quorlinQuoted(error.userMessage())));
    setLoadError(error);
    // Only this load's own converted file goes (with its outcome); the conversion folder stays,
    // since a deck restored after this failure may read a PDF in it.
    reset();
    finishLoad();
}

void SlideDeckLoader::finishLoad()
{
    loadingName_.clear();
    setIsLoading(false);
    emit loadFinished();
}

void SlideDeckLoader::reset()
{
    document_.reset();
    setSourceURLValue(std::nullopt);
    setSourceBookmarkData(std::nullopt);
    setDisplayName(std::nullopt);
    setPageCountValue(0);
    setPageNotes({});
    renderGeneration_ = newUuidText();
    renderCache_->clear();
    renderedPageSizes_.clear();
    testPageSizes_.clear();
    abortAllRenders();
}

void SlideDeckLoader::clear()
{
    ++loadTicket_;
    const bool wasLoading = isLoading_;
    reset();
    cleanupTempDir();
    setLoadError(std::nullopt);
    if (wasLoading)
        finishLoad();
}

std::optional<SlideDeckLoader::LoadedDeckState> SlideDeckLoader::snapshotLoadedState() const
{
    if (pageCount_ < 1)
        return std::nullopt;
    LoadedDeckState state;
    state.pdfDocument = document_;
    state.renderedPageSizes = renderedPageSizes_;
    state.sourceURL = sourceURL_;
    state.sourceBookmarkData = sourceBookmarkData_;
    state.displayName = displayName_;
    state.pageCount = pageCount_;
    state.pageNotes = pageNotes_;
    return state;
}

void SlideDeckLoader::restoreLoadedState(const LoadedDeckState& state)
{
    ++loadTicket_;
    loadingName_.clear();
    setLoadError(std::nullopt);
    setIsLoading(false);
    document_ = state.pdfDocument;
    renderedPageSizes_ = state.renderedPageSizes;
    if (!state.sourceURL) {
        setSourceURLValue(std::nullopt);
        setSourceBookmarkData(std::nullopt);
    } else {
        auto [resolved, bookmark] = resolveSourceURL(*state.sourceURL, state.sourceBookmarkData);
        setSourceURLValue(resolved);
        if (!bookmark)
            bookmark = makeBookmark(resolved);
        setSourceBookmarkData(bookmark);
    }
    setDisplayName(state.displayName);
    setPageCountValue(state.pageCount);
    setPageNotes(state.pageNotes);
    renderGeneration_ = newUuidText();
    renderCache_->clear();
    abortAllRenders();
}

std::optional<QString> SlideDeckLoader::loadingDisplayName() const
{
    if (!isLoading_ || pageCount_ > 0 || loadingName_.isEmpty())
        return std::nullopt;
    return loadingName_;
}

std::optional<QString> SlideDeckLoader::notes(int page) const
{
    const auto found = pageNotes_.constFind(page);
    if (found == pageNotes_.constEnd() || found.value().trimmed().isEmpty())
        return std::nullopt;
    return found.value();
}

std::pair<QUrl, std::optional<QByteArray>> SlideDeckLoader::resolveSourceURL(
    const QUrl& url, const std::optional<QByteArray>& bookmarkData)
{
    if (!bookmarkData)
        return { standardizedFileURL(url), std::nullopt };
    // A bookmark is the canonical path the file had; it resolves while that path still exists.
    const QString stored = QString::fromUtf8(*bookmarkData);
    const QFileInfo info(stored);
    if (stored.isEmpty() || !info.isAbsolute() || !info.exists()) {
        quorlinLog(QStringLiteral("Quorlin: failed to resolve slide deck security-scoped bookmark: no file at %1")
                       .arg(quorlinQuoted(stored)));
        return { standardizedFileURL(url), bookmarkData };
    }
    const QString canonical = info.canonicalFilePath();
    const QUrl resolved = standardizedFileURL(QUrl::fromLocalFile(canonical));
    if (canonical != stored)
        return { resolved, makeBookmark(resolved) };
    return { resolved, bookmarkData };
}

std::optional<QByteArray> SlideDeckLoader::makeBookmark(const QUrl& url)
{
    const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (canonical.isEmpty()) {
        quorlinLog(QStringLiteral("Quorlin: failed to create slide deck security-scoped bookmark: no file at %1")
                       .arg(quorlinQuoted(url.toLocalFile())));
        return std::nullopt;
    }
    return canonical.toUtf8();
}

QString SlideDeckLoader::ensureTempDir()
{
    if (!tempDir_.isEmpty() && QFileInfo(tempDir_).isDir())
        return tempDir_;
    const QString path = QDir::temp().filePath(QStringLiteral("QuorlinSlideDeck-") + newUuidText());
    // Converted decks and the converter's profile are ours alone.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return {};
    tempDir_ = path;
    return tempDir_;
}

void SlideDeckLoader::cleanupTempDir()
{
    if (tempDir_.isEmpty())
        return;
    QDir(tempDir_).removeRecursively();
    tempDir_.clear();
}

// MARK: Pages

QString SlideDeckLoader::cacheKey(int index, const QSizeF& size, const QString& generation)
{
    return QStringLiteral("%1:%2@%3x%4")
        .arg(generation)
        .arg(index)
        .arg(static_cast<qint64>(size.width()))
        .arg(static_cast<qint64>(size.height()));
}

std::optional<QImage> SlideDeckLoader::image(int page, const QSizeF& targetSize)
{
    if (!document_ || page < 0 || page >= document_->pageCount() || !(targetSize.width() > 1)
        || !(targetSize.height() > 1))
        return std::nullopt;
    const QString key = cacheKey(page, targetSize, renderGeneration_);
    const QImage cached = renderCache_->object(key);
    if (!cached.isNull()) {
        prefetchNeighbors(page, targetSize);
        return cached;
    }
    abortSupersededRenders(page, targetSize);
    scheduleRender(page, targetSize, false);
    prefetchNeighbors(page, targetSize);
    return std::nullopt;
}

std::optional<QImage> SlideDeckLoader::renderedImage(int page, const QSizeF& targetSize) const
{
    if (!document_ || page < 0 || page >= document_->pageCount() || !(targetSize.width() > 1)
        || !(targetSize.height() > 1))
        return std::nullopt;
    const QImage cached = renderCache_->object(cacheKey(page, targetSize, renderGeneration_));
    if (!cached.isNull())
        return cached;
    const std::optional<QSize> size = document_->fittedRenderSize(page, targetSize);
    if (!size)
        return std::nullopt;
    const QImage image = document_->render(page, *size, [] { return false; });
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> SlideDeckLoader::standInImage(int page) const
{
    if (!document_ || page < 0 || page >= document_->pageCount())
        return std::nullopt;
    const QImage image
        = renderCache_->largestWithPrefix(QStringLiteral("%1:%2@").arg(renderGeneration_).arg(page));
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool SlideDeckLoader::isPagePending(int page) const
{
    for (const InFlight& job : inFlight_) {
        if (job.index == page)
            return true;
    }
    return false;
}

void SlideDeckLoader::scheduleRender(int index, const QSizeF& targetSize, bool prefetch)
{
    const QString generation = renderGeneration_;
    const QString key = cacheKey(index, targetSize, generation);
    if (inFlight_.contains(key))
        return;
    auto abort = std::make_shared<std::atomic<bool>>(false);
    inFlight_.insert(key, InFlight { index, targetSize, prefetch, abort });
    emit renderScheduled(index, prefetch);

    const std::shared_ptr<const SlideDeckDocument> document = document_;
    QPointer<SlideDeckLoader> self(this);
    renderPool_->start(
        [self, document, index, targetSize, generation, key, abort] {
            QImage image;
            if (!abort->load()) {
                if (const std::optional<QSize> size = document->fittedRenderSize(index, targetSize))
                    image = document->render(index, *size, [abort] { return abort->load(); });
            }
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, key, index, targetSize, image, abort] {
                    if (!self)
                        return;
                    const auto found = self->inFlight_.constFind(key);
                    if (found != self->inFlight_.constEnd() && found->abort == abort)
                        self->inFlight_.remove(key);
                    if (!abort->load())
                        self->storeRender(generation, key, index, targetSize, image);
                },
                Qt::QueuedConnection);
        },
        prefetch ? 0 : 1);
}

void SlideDeckLoader::storeRender(
    const QString& generation, const QString& key, int index, const QSizeF& targetSize, const QImage& image)
{
    // A render of an earlier deck (or of this deck before a reload) is never stored.
    if (generation != renderGeneration_ || image.isNull() || !document_)
        return;
    renderedPageSizes_.insert(index, QSizeF(image.size()));
    const qint64 cost = static_cast<qint64>(targetSize.width()) * static_cast<qint64>(targetSize.height()) * 4;
    renderCache_->insert(key, image, cost);
    emit pageImageReady(index);
}

void SlideDeckLoader::prefetchNeighbors(int index, const QSizeF& targetSize)
{
    if (!document_)
        return;
    for (const int neighbor : { index - 1, index + 1 }) {
        if (neighbor < 0 || neighbor >= document_->pageCount())
            continue;
        const QString key = cacheKey(neighbor, targetSize, renderGeneration_);
        if (renderCache_->contains(key) || inFlight_.contains(key))
            continue;
        scheduleRender(neighbor, targetSize, true);
    }
}

void SlideDeckLoader::abortSupersededRenders(int index, const QSizeF& targetSize)
{
    // Only large renders are worth stopping: a surface paging on leaves its old pages behind,
    // while thumbnails of many pages at once are cheap and all wanted.
    if (targetSize.width() * targetSize.height() < supersedableRenderArea)
        return;
    const QSize size(static_cast<int>(targetSize.width()), static_cast<int>(targetSize.height()));
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        const QSize other(static_cast<int>(it->targetSize.width()), static_cast<int>(it->targetSize.height()));
        if (other == size && std::abs(it->index - index) > 1) {
            it->abort->store(true);
            it = inFlight_.erase(it);
        } else {
            ++it;
        }
    }
}

void SlideDeckLoader::abortAllRenders()
{
    for (const InFlight& job : std::as_const(inFlight_))
        job.abort->store(true);
    inFlight_.clear();
}

int SlideDeckLoader::cachedImageCount() const
{
    return renderCache_->count();
}

qint64 SlideDeckLoader::cachedImageCost() const
{
    return renderCache_->totalCost();
}

std::optional<QSizeF> SlideDeckLoader::aspectRatio(int page) const
{
    if (const auto found = renderedPageSizes_.constFind(page); found != renderedPageSizes_.constEnd()) {
        if (found->width() > 1 && found->height() > 1)
            return *found;
    }
    if (document_) {
        const std::optional<PdfPageGeometry> geometry = document_->pageGeometry(page);
        if (!geometry)
            return std::nullopt;
        return geometry->displayedSize();
    }
    if (page < 0 || page >= pageCount_ || page >= testPageSizes_.size())
        return std::nullopt;
    const QSizeF size = testPageSizes_.at(page);
    if (!(size.width() > 0) || !(size.height() > 0))
        return std::nullopt;
    return size;
}

std::optional<QUrl> SlideDeckLoader::linkURL(int page, const QPointF& point) const
{
    if (!document_ || page < 0 || page >= document_->pageCount())
        return std::nullopt;
    const QList<PdfLinkArea> links = document_->links(page);
    for (auto it = links.crbegin(); it != links.crend(); ++it) {
        const QRectF& area = it->area;
        const bool inside = point.x() >= area.left() && point.x() <= area.right() && point.y() >= area.top()
            && point.y() <= area.bottom();
        if (!inside || !it->isURIAction)
            continue;
        return it->url;
    }
    return std::nullopt;
}

QList<QRectF> SlideDeckLoader::linkAreas(int page) const
{
    QList<QRectF> areas;
    if (!document_ || page < 0 || page >= document_->pageCount())
        return areas;
    for (const PdfLinkArea& link : document_->links(page)) {
        if (link.isURIAction && link.url)
            areas.append(link.area);
    }
    return areas;
}

// MARK: Published properties

void SlideDeckLoader::setPageCountValue(int count)
{
    emit objectWillChange();
    pageCount_ = count;
    emit pageCountChanged(pageCount_);
}

void SlideDeckLoader::setSourceURLValue(const std::optional<QUrl>& url)
{
    emit objectWillChange();
    sourceURL_ = url;
    emit sourceURLChanged(sourceURL_);
}

void SlideDeckLoader::setSourceBookmarkData(const std::optional<QByteArray>& data)
{
    emit objectWillChange();
    sourceBookmarkData_ = data;
    emit sourceBookmarkDataChanged();
}

void SlideDeckLoader::setDisplayName(const std::optional<QString>& name)
{
    emit objectWillChange();
    displayName_ = name;
    emit displayNameChanged();
}

void SlideDeckLoader::setLoadError(const std::optional<SlideDeckError>& error)
{
    emit objectWillChange();
    loadError_ = error;
    emit loadErrorChanged();
}

void SlideDeckLoader::setIsLoading(bool loading)
{
    emit objectWillChange();
    isLoading_ = loading;
    emit isLoadingChanged(isLoading_);
}

void SlideDeckLoader::setPageNotes(const QMap<int, QString>& notes)
{
    emit objectWillChange();
    pageNotes_ = notes;
    emit pageNotesChanged();
}

void SlideDeckLoader::setPageCount(int count)
{
    setPageCountValue(count);
}

void SlideDeckLoader::setSourceURL(const std::optional<QUrl>& url)
{
    setSourceURLValue(url);
}

void SlideDeckLoader::setPageSizes(const QList<QSizeF>& sizes)
{
    emit objectWillChange();
    testPageSizes_ = sizes;
    emit pageSizesChanged();
}
