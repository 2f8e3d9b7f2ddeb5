#include "Replay/SessionReplayExportController.h"

#include "Export/SessionBookFilmExport.h"
#include "Export/SessionExportSettings.h"
#include "Export/SessionReplayExports.h"
#include "Library/SessionLibrary.h"
#include "Replay/SessionReplayIndex.h"
#include "Replay/SessionReplayModel.h"
#include "Sessions/SessionDeckParts.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/FolderReveal.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

SessionReplayExportController::SessionReplayExportController(
    SessionReplayModel& model, SessionLibrary& library, QWidget* window, Hooks hooks)
    : QObject(window)
    , model_(model)
    , library_(library)
    , window_(window)
    , hooks_(std::move(hooks))
{
}

SessionReplayExportController::~SessionReplayExportController()
{
    // A running render stops here, before the model it reads goes.
    exporter_.reset();
    bookExport_.reset();
}

void SessionReplayExportController::attachVideoButton(QAbstractButton* button)
{
    videoButton_ = button;
    connect(button, &QAbstractButton::clicked, this, &SessionReplayExportController::exportVideo);
    button->setEnabled(!isExporting_);
}

void SessionReplayExportController::attachAnnotationsButton(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, &SessionReplayExportController::exportCurrentAnnotationsPNG);
}

void SessionReplayExportController::attachLibraryCSVButton(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, &SessionReplayExportController::exportLibraryCSV);
}

std::optional<QString> SessionReplayExportController::askDestination(
    const QString& caption, const QString& proposedName, const QString& filter, const QString& suffix)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const std::optional<QString> chosen
        = QuorlinModalRouter::runSavePanel(caption, folder + QLatin1Char('/') + proposedName, proposedName, { filter });
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // The dialog confirmed a replacement only for the name it showed: a name given without the
    // type's extension gets it only when no other file would be replaced by that.
    QString path = *chosen;
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
        const QString withSuffix = path + QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(withSuffix))
            path = withSuffix;
    }
    return path;
}

void SessionReplayExportController::setExporting(bool exporting)
{
    if (isExporting_ == exporting)
        return;
    isExporting_ = exporting;
    if (videoButton_)
        videoButton_->setEnabled(!exporting);
    emit exportingChanged(exporting);
}

void SessionReplayExportController::setProgress(double fraction)
{
    exportProgress_ = fraction;
    emit progressChanged(fraction);
}

void SessionReplayExportController::succeeded(const QString& path)
{
    emit exported(path);
    // The file manager is asked from a later turn: the D-Bus call may take a moment. The user is
    // told where the file went either way (an alert of its own, not of the window's dark look).
    QTimer::singleShot(0, this, [path] { FolderReveal::revealSaved(path); });
}

bool SessionReplayExportController::stopAndWait(std::chrono::milliseconds budget)
{
    bool ended = true;
    if (exporter_)
        ended = exporter_->stopAndWait(budget);
    if (bookExport_)
        ended = bookExport_->stopAndWait(budget) && ended;
    return ended;
}

void SessionReplayExportController::fail(const QString& text)
{
    if (hooks_.showError)
        hooks_.showError(text);
    else
        quorlinLog(QStringLiteral("Quorlin: export failed: %1").arg(text));
}

// MARK: Film of the loaded session

void SessionReplayExportController::exportVideo()
{
    if (isExporting_)
        return;
    const QDateTime now = hooks_.now ? hooks_.now() : QDateTime::currentDateTimeUtc();
    const std::optional<QString> destination = askDestination(
        L::t(QStringLiteral("MP4로 내보내기"), QStringLiteral("Export MP4"), QStringLiteral("នាំចេញ MP4")),
        SessionReplayExports::proposedVideoFileName(now), QStringLiteral("MPEG-4 (*.mp4)"), QStringLiteral("mp4"));
    if (!destination)
        return;
    const SessionExportSettings settings = SessionExportSettings::read(UserDefaults::standard());
    exporter_ = std::make_unique<SessionVideoExporter>(model_);
    exporter_->onProgress = [this](double fraction) { setProgress(fraction); };
    setProgress(0);
    setExporting(true);
    const QString path = *destination;
    exporter_->exportTo(
        path, settings.exporterConfig(), [this, path](std::optional<SessionVideoExporter::ExportError> error) {
            // The exporter is inside its own callback: it goes from a later turn.
            if (exporter_) {
                SessionVideoExporter* finished = exporter_.release();
                finished->setParent(this);
                finished->deleteLater();
            }
            setExporting(false);
            if (!error) {
                setProgress(1);
                succeeded(path);
            } else if (error->kind != SessionVideoExporter::ExportError::Kind::cancelled) {
                fail(error->description());
            }
        });
}

void SessionReplayExportController::cancelExport()
{
    if (exporter_) {
        exporter_->cancel();
        return;
    }
    if (bookExport_) {
        // The book's film stops wherever it is (joining the sound or rendering) and its scratch
        // files go; nothing is written to the session folder.
        SessionBookFilmExport* stopped = bookExport_.release();
        stopped->setParent(this);
        stopped->deleteLater();
        pendingBookModel_.reset();
        setExporting(false);
    }
}

// MARK: Ink of the current slide

void SessionReplayExportController::exportCurrentAnnotationsPNG()
{
    // The page's ink is looked up here and made into drawings on the worker: a page may hold a
    // great many.
    const std::shared_ptr<const SessionReplayIndex> index = model_.replayIndex();
    const double time = model_.currentTime();
    const qint64 page = index ? index->slideIndexAt(time) : 0;
    if (!index || index->inkAt(page, time).size() == 0) {
        fail(SessionReplayExports::noAnnotationsMessage());
        return;
    }
    const std::optional<QString> destination = askDestination(
        L::t(QStringLiteral("주석 PNG 내보내기"), QStringLiteral("Export Annotations PNG")),
        SessionReplayExports::proposedAnnotationFileName(model_.sessionFileName(),
            model_.deckPageIndex(page),
            model_.hasDeckParts() ? std::optional(SessionDeckParts::partOfPage(page)) : std::nullopt),
        QStringLiteral("PNG (*.png)"), QStringLiteral("png"));
    if (!destination)
        return;
    const SessionExportSettings settings = SessionExportSettings::read(UserDefaults::standard());
    // A large slide takes a while to draw and compress: on a worker, so the window goes on.
    const QString path = *destination;
    QPointer<SessionReplayExportController> self(this);
    QtConcurrent::run([index, time, settings, path] {
        const QList<DrawnItem> items = index->composeShownPage(time).currentPageDrawings();
        const QImage image
            = SessionReplayExports::renderAnnotations(items, settings.annotationWidth, settings.annotationHeight);
        QString error;
        return SessionReplayExports::writePNG(image, path, &error) ? QString() : error;
    }).then(this, [self, path](const QString& error) {
        if (!self)
            return;
        if (!error.isEmpty())
            self->fail(error);
        else
            self->succeeded(path);
    });
}

// MARK: Session list

void SessionReplayExportController::exportLibraryCSV()
{
    const std::optional<QString> destination
        = askDestination(L::t(QStringLiteral("라이브러리 CSV 내보내기"), QStringLiteral("Export Library CSV")),
            QString::fromLatin1(SessionReplayExports::proposedCSVFileName), QStringLiteral("CSV (*.csv)"),
            QStringLiteral("csv"));
    if (!destination)
        return;
    // Every session file is read for its counts: on a worker, so a large library never holds the
    // window.
    QPointer<SessionReplayExportController> self(this);
    const QString path = *destination;
    library_.exportCSVInBackground(path, [self, path](bool written) {
        if (!self)
            return;
        if (!written) {
            self->fail(L::t(QStringLiteral("세션 목록을 저장하지 못했습니다."),
                QStringLiteral("The session list could not be saved.")));
            return;
        }
        self->succeeded(path);
    });
}

// MARK: Combined film of a book

void SessionReplayExportController::exportBookAsVideo(const SessionBookStore::Book& book)
{
    if (isExporting_)
        return;
    const std::optional<QString> folder = hooks_.sessionFolder ? hooks_.sessionFolder() : std::nullopt;
    if (!folder)
        return;
    const QStringList paths = SessionBookFilmExport::existingSessionPaths(*folder, book.sessionFiles);
    if (paths.size() < 2) {
        fail(SessionReplayExports::notEnoughSessionsMessage());
        return;
    }
    const std::optional<QString> destination
        = askDestination(L::t(QStringLiteral("MP4로 결합 내보내기"), QStringLiteral("Export as Combined MP4")),
            SessionBookFilmExport::proposedFileName(book.displayTitle()), QStringLiteral("MPEG-4 (*.mp4)"),
            QStringLiteral("mp4"));
    if (!destination)
        return;

    SessionBookFilmExport::Hooks hooks;
    hooks.loadModel = [this](const QString& sessionPath, SessionBookFilmExport::Hooks::ModelReady ready) {
        // A model of its own, without a player: the film reads its audio file directly.
        auto model
            = std::make_shared<SessionReplayModel>(nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
        model->load(QUrl::fromLocalFile(sessionPath));
        if (!model->session()) {
            ready(nullptr);
            return;
        }
        if (!model->isDeckLoading()) {
            ready(model);
            return;
        }
        // The render begins once the deck has opened or failed to, never on a guess of how long
        // that takes.
        pendingBookModel_ = model;
        const std::weak_ptr<SessionReplayModel> weak = model;
        connect(model.get(), &SessionReplayModel::deckLoadEnded, this, [this, weak, ready] {
            std::shared_ptr<SessionReplayModel> loaded = weak.lock();
            if (!loaded || loaded != pendingBookModel_)
                return;
            pendingBookModel_.reset();
            loaded->disconnect(this);
            ready(loaded);
        });
    };

    bookExport_ = std::make_unique<SessionBookFilmExport>(std::move(hooks));
    bookExport_->onProgress = [this](double fraction) { setProgress(fraction); };
    setProgress(0);
    setExporting(true);
    const QString path = *destination;
    bookExport_->start(paths, path, SessionExportSettings::read(UserDefaults::standard()).exporterConfig(),
        [this, path](std::optional<QString> error) {
            if (bookExport_) {
                SessionBookFilmExport* finished = bookExport_.release();
                finished->setParent(this);
                finished->deleteLater();
            }
            setExporting(false);
            library_.refresh();
            if (error) {
                fail(*error);
                return;
            }
            setProgress(1);
            succeeded(path);
        });
}
