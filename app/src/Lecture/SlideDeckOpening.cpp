#include "Lecture/SlideDeckOpening.h"

#include "Drawing/DrawingView.h"
#include "Lecture/SlideDeckSurfaces.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/TeacherDisplay.h>
#include <QuorlinLectureKit/Slides/SlideDeckKind.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {

QUrl standardized(const QUrl& url)
{
    if (!url.isLocalFile())
        return url;
    return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()));
}

QString pathOf(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

// A path in a log line: quoted, so that spaces and odd characters stay readable.
QString logged(const QUrl& url)
{
    return quorlinQuoted(pathOf(url));
}

} // namespace

SlideDeckOpening::SlideDeckOpening(AppSettings& settings, SlideDeckSurfaces& surfaces, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , surfaces_(surfaces)
{
}

void SlideDeckOpening::runFrontmostAlert(QMessageBox* alert, std::function<void()> done)
{
    if (hooks.runFrontmostAlert) {
        hooks.runFrontmostAlert(alert, std::move(done));
        return;
    }
    QuorlinModalRouter::exec(*alert);
    done();
}

SlideDeckOpening::~SlideDeckOpening()
{
    disconnect(loadConnection_);
}

void SlideDeckOpening::openSlideDeck(bool startDrawingMode, bool startPresentation)
{
    quorlinLog(QStringLiteral("Quorlin: openSlideDeck() entered"));
    auto* panel = new QFileDialog;
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilters(SlideDeckLoader::allowedNameFilters());
    panel->setLabelText(QFileDialog::Accept, L::t(QStringLiteral("열기"), QStringLiteral("Open")));
    panel->setWindowTitle(
        L::t(QStringLiteral("발표 자료를 선택하세요. PDF, PPT, PPTX, Keynote, 이미지, 동영상을 열 수 있습니다."),
            QStringLiteral("Choose presentation content. PDF, PPT, PPTX, Keynote, images, and videos are supported.")));
    panel->setDirectory(startFolder(settings_.slideDeckLoader()->sourceURL()));
    panel->adjustSize();
    TeacherDisplay::centre(panel);
    QPointer<SlideDeckOpening> self(this);
    QPointer<QFileDialog> guard(panel);
    QTimer::singleShot(0, this, [self, guard, startDrawingMode, startPresentation] {
        if (!self || !guard)
            return;
        auto completion = [self, guard, startDrawingMode, startPresentation](int result) {
            if (!guard)
                return;
            const QStringList chosen = guard->selectedFiles();
            guard->deleteLater();
            if (!self || result != QDialog::Accepted || chosen.isEmpty())
                return;
            self->loadSlideDeck(QUrl::fromLocalFile(chosen.first()), startDrawingMode, startPresentation);
        };
        if (self->hooks.openPanel)
            self->hooks.openPanel(*guard, std::move(completion));
        else
            QuorlinModalRouter::open(*guard, std::move(completion));
    });
}

QString SlideDeckOpening::startFolder(const std::optional<QUrl>& currentDeck)
{
    if (currentDeck && currentDeck->isLocalFile()) {
        const QFileInfo folder(QFileInfo(currentDeck->toLocalFile()).absolutePath());
        if (folder.isDir())
            return folder.absoluteFilePath();
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void SlideDeckOpening::openFiles(const QStringList& paths)
{
    QStringList quoted;
    for (const QString& path : paths)
        quoted.append(quorlinQuoted(path));
    quorlinLog(QStringLiteral("Quorlin: application(_:openFiles:) called with %1 files: %2")
                   .arg(paths.size())
                   .arg(quoted.join(QStringLiteral(", "))));
    for (const QString& path : paths)
        loadSlideDeck(QUrl::fromLocalFile(path), true, false);
}

void SlideDeckOpening::loadSlideDeck(const QUrl& url, bool startDrawingMode, bool startPresentation)
{
    Request request;
    request.url = url;
    request.startDrawingMode = startDrawingMode;
    request.startPresentation = startPresentation;
    queue_.push_back(std::move(request));
    if (!current_)
        startNext();
}

void SlideDeckOpening::startNext()
{
    if (current_ || queue_.empty())
        return;
    current_ = std::move(queue_.front());
    queue_.pop_front();

    SlideDeckLoader* loader = settings_.slideDeckLoader();
    const std::optional<QUrl> currentURL
        = loader->sourceURL() ? std::optional<QUrl>(standardized(*loader->sourceURL())) : std::nullopt;
    const QUrl newURL = standardized(current_->url);
    // A file of a kind that does not open is refused before any question about the deck it
    // would replace; the loaded deck stays as it is.
    if (!SlideDeckKinds::fromExtension(QFileInfo(pathOf(newURL)).suffix().toLower())) {
        refuseUnsupported();
        return;
    }
    const bool replacement = loader->pageCount() >= 1 && currentURL != newURL;
    if (replacement)
        current_->snapshot = loader->snapshotLoadedState();
    current_->rememberedPageIndex = settings_.blackboardPageIndex();

    if (!replacement || !currentURL) {
        beginLoad();
        return;
    }
    QPointer<SlideDeckOpening> self(this);
    askReplacement(*currentURL, newURL, [self, currentURL, newURL](bool replace) {
        if (!self)
            return;
        if (!replace) {
            quorlinLog(QStringLiteral("Quorlin: loadSlideDeck cancelled replacement current=%1 new=%2")
                           .arg(logged(*currentURL), logged(newURL)));
            self->finishCurrent();
            return;
        }
        self->beginLoad();
    });
}

void SlideDeckOpening::askReplacement(const QUrl& currentURL, const QUrl& newURL, std::function<void(bool)> answer)
{
    const QString currentName = QFileInfo(pathOf(currentURL)).fileName();
    const QString newName = QFileInfo(pathOf(newURL)).fileName();
    auto* alert = new QMessageBox;
    alert->setIcon(QMessageBox::Information);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(L::t(
        QStringLiteral("현재 슬라이드 덱을 새 파일로 교체할까요?"), QStringLiteral("Replace the current slide deck?")));
    alert->setInformativeText(L::t(
        QStringLiteral(
            "\"%1\" 대신 \"%2\"을(를) 불러옵니다.\n기존 슬라이드 위치와 페이지별 드로잉은 새 덱 기준으로 초기화됩니다.")
            .arg(currentName, newName),
        QStringLiteral("Load \"%1\" instead of \"%2\".\nThe current slide position and per-page drawings will be reset "
                       "for the new deck.")
            .arg(newName, currentName)));
    QPushButton* replace
        = alert->addButton(L::t(QStringLiteral("교체"), QStringLiteral("Replace")), QMessageBox::AcceptRole);
    alert->addButton(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")), QMessageBox::RejectRole);
    alert->setDefaultButton(replace);
    QPointer<QMessageBox> guard(alert);
    runFrontmostAlert(alert, [guard, replace, answer] {
        const bool accepted = guard && guard->clickedButton() == replace;
        if (guard)
            guard->deleteLater();
        answer(accepted);
    });
}

void SlideDeckOpening::beginLoad()
{
    const QString path = pathOf(current_->url);
    quorlinLog(QStringLiteral("Quorlin: loadSlideDeck begin url=%1").arg(logged(current_->url)));
    if (hooks.beginExternalConverterPassthrough)
        current_->endPassthrough = hooks.beginExternalConverterPassthrough(path);
    SlideDeckLoader* loader = settings_.slideDeckLoader();
    // Connected before the load starts: a file of an unknown kind fails at once.
    loadConnection_ = connect(loader, &SlideDeckLoader::loadFinished, this, [this] {
        disconnect(loadConnection_);
        loadEnded();
    });
    loader->load(current_->url);
}

void SlideDeckOpening::loadEnded()
{
    if (!current_)
        return;
    SlideDeckLoader* loader = settings_.slideDeckLoader();
    const std::optional<SlideDeckError> error = loader->loadError();
    if (!error) {
        applyLoadedDeck();
        if (current_->endPassthrough)
            current_->endPassthrough();
        finishCurrent();
        return;
    }
    if (current_->snapshot) {
        loader->restoreLoadedState(*current_->snapshot);
        const int restoredLast = std::max(0, loader->pageCount() - 1);
        settings_.setBlackboardPageIndex(std::max(0, std::min(current_->rememberedPageIndex, restoredLast)));
        const std::optional<QUrl> restored = loader->sourceURL();
        quorlinLog(QStringLiteral("Quorlin: loadSlideDeck restored previous deck after failure current=%1")
                       .arg(restored ? logged(*restored) : QStringLiteral("nil")));
    }
    quorlinLog(QStringLiteral("Quorlin: loadSlideDeck presenting error url=%1 error=%2")
                   .arg(logged(current_->url), quorlinQuoted(error->userMessage())));
    QPointer<SlideDeckOpening> self(this);
    presentError(*error, [self] {
        if (!self || !self->current_)
            return;
        if (self->current_->endPassthrough)
            self->current_->endPassthrough();
        self->finishCurrent();
    });
}

void SlideDeckOpening::refuseUnsupported()
{
    const SlideDeckError error = SlideDeckError::unsupportedFormat();
    quorlinLog(QStringLiteral("Quorlin: loadSlideDeck presenting error url=%1 error=%2")
                   .arg(logged(current_->url), quorlinQuoted(error.userMessage())));
    QPointer<SlideDeckOpening> self(this);
    presentError(error, [self] {
        if (self && self->current_)
            self->finishCurrent();
    });
}

void SlideDeckOpening::applyLoadedDeck()
{
    if (current_->snapshot)
        resetDeckStateForReplacement();
    settings_.setLecturePresentationActive(false);
    settings_.setLectureTheme(LectureTheme::slideDeck);
    settings_.setBlackboardPageIndex(0);
    if (current_->startDrawingMode) {
        surfaces_.moveDrawingToolsToMouseScreen();
        if (settings_.mode() == OverlayMode::draw)
            surfaces_.applyMode(OverlayMode::draw);
        else
            settings_.setMode(OverlayMode::draw);
    } else {
        surfaces_.refreshPresentationOutputState();
    }
    quorlinLog(QStringLiteral("Quorlin: loadSlideDeck applied url=%1 pageCount=%2 mode=%3")
                   .arg(logged(current_->url))
                   .arg(settings_.slideDeckLoader()->pageCount())
                   .arg(rawValue(settings_.mode())));
}

void SlideDeckOpening::presentError(const SlideDeckError& error, std::function<void()> done)
{
    auto* alert = new QMessageBox;
    alert->setIcon(QMessageBox::Warning);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(L::t(QStringLiteral("슬라이드 덱을 열 수 없습니다"), QStringLiteral("Couldn't open slide deck")));
    alert->setInformativeText(error.userMessage());
    alert->setDefaultButton(
        alert->addButton(L::t(QStringLiteral("확인"), QStringLiteral("OK")), QMessageBox::AcceptRole));
    QPointer<QMessageBox> guard(alert);
    runFrontmostAlert(alert, [guard, done] {
        if (guard)
            guard->deleteLater();
        done();
    });
}

void SlideDeckOpening::finishCurrent()
{
    current_.reset();
    emit loadRequestFinished();
    // The next request starts on a fresh turn of the event loop, after this one's alerts are gone.
    QPointer<SlideDeckOpening> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->startNext();
    });
}

void SlideDeckOpening::resetDeckStateForReplacement()
{
    settings_.blackboardPagesStore()->resetAllPages();
    for (DrawingView* view : surfaces_.drawingViews())
        view->resetForDeckReplacement(0);
    settings_.setBlackboardOverlayOpen(false);
    settings_.setBlackboardPageIndex(0);
}

void SlideDeckOpening::clearSlideDeck()
{
    settings_.setLecturePresentationActive(false);
    settings_.slideDeckLoader()->clear();
    if (settings_.lectureTheme() == LectureTheme::slideDeck)
        settings_.setLectureTheme(LectureTheme::transparent);
    settings_.setBlackboardPageIndex(0);
    settings_.setBlackboardPageCount(std::max(1, settings_.blackboardPagesStore()->pageCount()));
    surfaces_.applyMode(settings_.mode());
}
