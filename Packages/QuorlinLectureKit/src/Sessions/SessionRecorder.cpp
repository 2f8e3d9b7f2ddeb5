#include "Sessions/SessionRecorder.h"

#include "Sessions/LectureSessionFileNames.h"
#include "Sessions/SessionRecorderSettingsProviding.h"
#include "Sessions/SessionSaving.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace {

QList<SerializedDrawnItem> serialized(const QList<DrawnItem>& items)
{
    QList<SerializedDrawnItem> out;
    out.reserve(items.size());
    for (const DrawnItem& item : items) {
        if (std::optional<SerializedDrawnItem> stored = SerializedDrawnItem::fromItem(item))
            out.append(std::move(*stored));
    }
    return out;
}

} // namespace

SessionRecorder::SessionRecorder(SessionRecorderSettingsProviding* settings, QObject* parent)
    : SessionRecorder(settings, SessionAudioRecorder::Environment {}, parent)
{
}

SessionRecorder::SessionRecorder(
    SessionRecorderSettingsProviding* settings, SessionAudioRecorder::Environment audio, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , audioRecorder_(std::move(audio))
{
    // The microphone's first sample arrives a moment after the start; its time goes into the
    // journal as soon as it is known.
    audioStartTimer_.setInterval(250);
    connect(&audioStartTimer_, &QTimer::timeout, this, &SessionRecorder::journalAudioStart);
    longestSessionTimer_.setSingleShot(true);
    connect(&longestSessionTimer_, &QTimer::timeout, this, &SessionRecorder::checkLongestSession);
}

SessionRecorder::~SessionRecorder()
{
    unhookObservers();
}

QDateTime SessionRecorder::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTimeUtc();
}

QString SessionRecorder::temporaryAudioFolder()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/quorlin/session-audio");
}

void SessionRecorder::start()
{
    if (!settings_ || isRecording_)
        return;
    SlideDeckLoader* loader = settings_->slideDeckLoader();
    LectureSession session;
    if (loader) {
        if (const std::optional<QUrl> url = loader->sourceURL())
            session.sourceURL = url->isLocalFile() ? url->toLocalFile() : url->toString();
        session.sourceBookmarkData = loader->sourceBookmarkData();
        session.sourceName = loader->displayName();
    }
    emit objectWillChange();
    session.startedAt = now();
    session_ = session;
    startTime_ = session.startedAt;
    audioClockStart_ = QDateTime::currentDateTimeUtc();
    audioStartJournaled_ = false;

    // The journal and the audio share a name in a folder only the user can read, in the user's
    // cache: whatever happens to the process, the next launch finds both there.
    const QString folder = temporaryAudioFolder();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString base = QDir(folder).filePath(
        QStringLiteral("quorlin-session-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    journal_.open(base + SessionJournal::fileSuffix(), session);

    lastPageIndex_ = settings_->blackboardPageIndex();
    lastSerializedPages_ = snapshotSerializedPages();
    setTimerRunning(false);
    isRecording_ = true;
    emit isRecordingChanged(true);
    setCurrentEventCount(0);
    // What is on screen as the session starts belongs to its start, not to the moment these
    // lines ran.
    if (lastPageIndex_ != 0)
        log(SessionEvent::slideChanged(lastPageIndex_), 0.0);
    for (qsizetype page = 0; page < lastSerializedPages_.size(); ++page) {
        if (!lastSerializedPages_[page].isEmpty())
            log(SessionEvent::pageReplaced(page, lastSerializedPages_[page]), 0.0);
    }
    hookObservers();
    armLongestSessionTimer();

    bool audio = false;
    if (recordAudio_) {
        const QString path = SessionJournal::audioPathFor(base + SessionJournal::fileSuffix());
        // Made empty and private before the encoder opens it (opening keeps the permissions).
        {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        audio = audioRecorder_.start(path);
        if (!audio)
            QFile::remove(path);
        else
            audioStartTimer_.start();
    }
    quorlinLog(QStringLiteral("Quorlin: session recording started audio=%1")
                   .arg(audio ? QStringLiteral("yes") : QStringLiteral("no")));
}

void SessionRecorder::journalAudioStart()
{
    if (audioStartJournaled_ || !isRecording_)
        return;
    if (const std::optional<QDateTime> audioStart = audioRecorder_.startDate()) {
        journal_.appendAudioStartOffset(audioClockStart_.msecsTo(*audioStart) / 1000.0);
        audioStartJournaled_ = true;
        audioStartTimer_.stop();
    }
}

double SessionRecorder::elapsedSeconds() const
{
    return startTime_.msecsTo(now()) / 1000.0;
}

void SessionRecorder::armLongestSessionTimer()
{
    // The rest of the session's time, in whole milliseconds and at least one.
    const double left = LectureSession::longestSeconds - elapsedSeconds();
    longestSessionTimer_.start(int(std::clamp(left * 1000.0, 1.0, LectureSession::longestSeconds * 1000.0)));
}

void SessionRecorder::checkLongestSession()
{
    if (!isRecording_ || stopping_)
        return;
    if (elapsedSeconds() < LectureSession::longestSeconds) {
        armLongestSessionTimer();
        return;
    }
    continueInNewSession();
}

void SessionRecorder::continueIfLongest()
{
    // Before the change is looked at: the new session starts with the state it brings (the ink
    // of a page that just changed, the page shown before a page change), and the change follows.
    if (isRecording_ && !stopping_ && elapsedSeconds() > LectureSession::longestSeconds)
        continueInNewSession();
}

void SessionRecorder::continueInNewSession()
{
    const bool timerWasRunning = timerRunning_;
    const std::optional<QString> saved = stopAndSave();
    quorlinLog(QStringLiteral("Quorlin: session reached its longest length saved=%1")
                   .arg(saved ? quorlinQuoted(*saved) : QStringLiteral("no")));
    start();
    if (timerWasRunning)
        logTimerStarted();
    emit longestSessionReached(saved);
}

QString SessionRecorder::longestSessionMessage(bool saved)
{
    const int hours = int(LectureSession::longestSeconds / 3600);
    if (saved) {
        return L::t(QStringLiteral("강의 세션이 %1시간에 이르러 저장했고, 녹화는 새 세션에서 이어집니다."),
            QStringLiteral("The lecture session reached %1 hours and was saved; recording goes on in a new session."),
            QStringLiteral("វគ្គបង្រៀនបានដល់ %1 ម៉ោង ហើយត្រូវបានរក្សាទុក ការថតបន្តក្នុងវគ្គថ្មី។"))
            .arg(hours);
    }
    return L::t(
        QStringLiteral("강의 세션이 %1시간에 이르렀지만 저장하지 못해 다음 실행 때 복구하며, 녹화는 새 세션에서 "
                       "이어집니다."),
        QStringLiteral("The lecture session reached %1 hours but could not be saved, so it will be recovered at the "
                       "next start; recording goes on in a new session."),
        QStringLiteral("វគ្គបង្រៀនបានដល់ %1 ម៉ោង តែមិនអាចរក្សាទុកបានទេ ដូច្នេះវានឹងត្រូវស្ដារនៅពេលបើកលើកក្រោយ "
                       "ការថតបន្តក្នុងវគ្គថ្មី។"))
        .arg(hours);
}

std::optional<QString> SessionRecorder::stopAndSave()
{
    if (!isRecording_)
        return std::nullopt;
    stopping_ = true;
    const auto stopped = qScopeGuard([this] { stopping_ = false; });
    longestSessionTimer_.stop();
    if (timerRunning_) {
        log(SessionEvent::timer(SessionEvent::Kind::timerPaused));
        setTimerRunning(false);
    }
    // The microphone's first sample may have arrived after start() returned.
    const std::optional<QDateTime> audioStart = audioRecorder_.startDate();
    audioStartTimer_.stop();
    emit objectWillChange();
    isRecording_ = false;
    emit isRecordingChanged(false);
    unhookObservers();
    std::optional<QString> audioPath = audioRecorder_.stop();
    // The file was made empty at start; a microphone that delivered nothing leaves it so.
    if (audioPath && QFileInfo(*audioPath).size() == 0) {
        QFile::remove(*audioPath);
        audioPath.reset();
    }
    if (!session_) {
        journal_.close();
        return std::nullopt;
    }
    if (audioStart)
        session_->audioStartOffset = audioClockStart_.msecsTo(*audioStart) / 1000.0;
    // A session ends at its longest length at the latest (a stop after the machine slept past it).
    session_->endedAt = std::min(now(), startTime_.addMSecs(qint64(LectureSession::longestSeconds * 1000.0)));
    std::optional<QString> saved = saveToDiskWithAudio(*session_, audioPath);
    // Saved, the journal has done its work; otherwise it stays for the next launch to recover.
    if (saved)
        journal_.remove();
    else
        journal_.close();
    return saved;
}

void SessionRecorder::logTimerStarted()
{
    continueIfLongest();
    if (!isRecording_ || timerRunning_)
        return;
    setTimerRunning(true);
    log(SessionEvent::timer(SessionEvent::Kind::timerStarted));
}

void SessionRecorder::logTimerPaused()
{
    continueIfLongest();
    if (!isRecording_ || !timerRunning_)
        return;
    setTimerRunning(false);
    log(SessionEvent::timer(SessionEvent::Kind::timerPaused));
}

void SessionRecorder::logTimerReset()
{
    continueIfLongest();
    if (!isRecording_)
        return;
    setTimerRunning(false);
    log(SessionEvent::timer(SessionEvent::Kind::timerReset));
}

void SessionRecorder::logBookmark(const QString& title, std::optional<SessionBookmarkCategory> category)
{
    continueIfLongest();
    log(SessionEvent::bookmark(title, category));
}

void SessionRecorder::log(const SessionEvent& event, std::optional<double> at)
{
    if (!isRecording_ || !session_)
        return;
    // Each caller went on in a new session first when the time was up (continueIfLongest); what is
    // logged while stopping past it is held at the end.
    const double elapsed = std::min(at ? *at : elapsedSeconds(), LectureSession::longestSeconds);
    emit objectWillChange();
    session_->events.append(SessionTimedEvent { elapsed, event });
    journalAudioStart();
    journal_.appendEvent(session_->events.last());
    setCurrentEventCount(int(session_->events.size()));
}

void SessionRecorder::setTimerRunning(bool running)
{
    if (timerRunning_ == running)
        return;
    emit objectWillChange();
    timerRunning_ = running;
    emit timerRunningChanged(running);
}

void SessionRecorder::setCurrentEventCount(int count)
{
    currentEventCount_ = count;
    emit currentEventCountChanged(count);
}

void SessionRecorder::hookObservers()
{
    unhookObservers();
    observerContext_ = new QObject(this);
    bool first = true;
    connections_.append(settings_->blackboardPageIndexPublisher(observerContext_, [this, first](int index) mutable {
        // The publisher hands over the current index at once; only later values are changes.
        if (std::exchange(first, false))
            return;
        pageIndexChanged(index);
    }));
    if (BlackboardPagesStore* store = settings_->blackboardPagesStore()) {
        // Only committed items count, and pagesChanged follows every change of them; the live
        // drafts announce themselves with other signals.
        connections_.append(
            connect(store, &BlackboardPagesStore::pagesChanged, observerContext_, [this] { captureDrawingDelta(); }));
    }
}

void SessionRecorder::unhookObservers()
{
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        QObject::disconnect(connection);
    connections_.clear();
    delete observerContext_;
    observerContext_ = nullptr;
}

void SessionRecorder::pageIndexChanged(int index)
{
    continueIfLongest();
    if (index == lastPageIndex_)
        return;
    log(SessionEvent::slideChanged(index));
    lastPageIndex_ = index;
}

QList<QList<SerializedDrawnItem>> SessionRecorder::snapshotSerializedPages()
{
    QList<QList<SerializedDrawnItem>> pages;
    lastPageItems_.clear();
    BlackboardPagesStore* store = settings_ ? settings_->blackboardPagesStore() : nullptr;
    if (!store)
        return pages;
    for (const BlackboardPageState& state : store->pages()) {
        pages.append(serialized(state.items));
        lastPageItems_.append(state.items);
    }
    return pages;
}

void SessionRecorder::captureDrawingDelta()
{
    if (!settings_)
        return;
    continueIfLongest();
    BlackboardPagesStore* store = settings_->blackboardPagesStore();
    const QList<BlackboardPageState> noPages;
    const QList<BlackboardPageState>& states = store ? store->pages() : noPages;
    const qsizetype count = std::max(states.size(), lastSerializedPages_.size());
    for (qsizetype page = 0; page < count; ++page) {
        const bool inStore = page < states.size();
        // A list still shared with the one serialized last is unchanged (any edit detaches it),
        // so only the pages an edit touched are serialized again.
        if (inStore && page < lastPageItems_.size() && states[page].items.isSharedWith(lastPageItems_[page]))
            continue;
        QList<SerializedDrawnItem> after = inStore ? serialized(states[page].items) : QList<SerializedDrawnItem> {};
        const QList<SerializedDrawnItem> before
            = page < lastSerializedPages_.size() ? lastSerializedPages_[page] : QList<SerializedDrawnItem> {};
        if (!(before == after)) {
            if (after.isEmpty()) {
                log(SessionEvent::pageCleared(page));
            } else if (before.size() < after.size() && std::equal(before.cbegin(), before.cend(), after.cbegin())) {
                for (qsizetype i = before.size(); i < after.size(); ++i)
                    log(SessionEvent::drawingAdded(page, after[i]));
            } else {
                log(SessionEvent::pageReplaced(page, after));
            }
        }
        if (inStore) {
            if (page >= lastSerializedPages_.size())
                lastSerializedPages_.resize(page + 1);
            if (page >= lastPageItems_.size())
                lastPageItems_.resize(page + 1);
            lastSerializedPages_[page] = std::move(after);
            lastPageItems_[page] = states[page].items;
        }
    }
    lastSerializedPages_.resize(states.size());
    lastPageItems_.resize(states.size());
}

std::optional<QString> SessionRecorder::generateThumbnail(const QString& folder, const QString& stem)
{
    SlideDeckLoader* loader = settings_ ? settings_->slideDeckLoader() : nullptr;
    if (!loader || loader->pageCount() < 1)
        return std::nullopt;
    const QSize canvasSize(240, 135);
    // The page cache answers a miss with nothing and renders later: render here instead.
    const std::optional<QImage> page = loader->renderedImage(0, QSizeF(canvasSize));
    if (!page || page->isNull())
        return std::nullopt;
    QImage canvas(canvasSize, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = QSizeF(page->size()).scaled(QSizeF(canvasSize), Qt::KeepAspectRatio);
        const QRectF target((canvasSize.width() - fitted.width()) / 2.0, (canvasSize.height() - fitted.height()) / 2.0,
            fitted.width(), fitted.height());
        painter.drawImage(target, *page);
    }
    const QString path = LectureSessionFileNames::thumbnailPath(folder, stem);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !canvas.save(&file, "PNG") || !file.commit())
        return std::nullopt;
    return path;
}

std::optional<QString> SessionRecorder::saveToDiskWithAudio(
    LectureSession session, const std::optional<QString>& audioPath)
{
    if (!settings_)
        return std::nullopt;
    const std::optional<QUrl> folderURL = settings_->sessionStorageURL();
    if (!folderURL)
        return std::nullopt;
    return SessionSaving::save(std::move(session), folderURL->toLocalFile(), audioPath,
        [this](const QString& folder, const QString& stem) { return generateThumbnail(folder, stem); });
}
