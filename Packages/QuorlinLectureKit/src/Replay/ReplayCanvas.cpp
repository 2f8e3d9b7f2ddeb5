#include "Replay/ReplayCanvas.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinCore/Localization/L.h>

#include <QPainter>
#include <QTimer>

ReplayCanvas::ReplayCanvas(SessionReplayModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The model announces before it changes; the repaint runs on a later turn, after the change.
    connect(&model_, &SessionReplayModel::objectWillChange, this, [this] {
        if (updateQueued_)
            return;
        updateQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            updateQueued_ = false;
            update();
        });
    });
    connect(&model_, &SessionReplayModel::deckChanged, this, &ReplayCanvas::watchDeck);
    watchDeck();
}

void ReplayCanvas::watchDeck()
{
    for (const QMetaObject::Connection& connection : std::as_const(deckConnections_))
        disconnect(connection);
    deckConnections_.clear();
    for (SlideDeckLoader* deck : model_.decks()) {
        deckConnections_.append(connect(deck, &SlideDeckLoader::pageImageReady, this, qOverload<>(&QWidget::update)));
        deckConnections_.append(connect(deck, &SlideDeckLoader::loadFinished, this, qOverload<>(&QWidget::update)));
    }
}

QString ReplayCanvas::placeholderText(qint64 pageIndex)
{
    const QString n = QString::number(pageIndex + 1);
    return L::t(QStringLiteral("슬라이드 %1 (원본 없음)").arg(n), QStringLiteral("Slide %1 (source missing)").arg(n));
}

QString ReplayCanvas::loadingText()
{
    return L::t(QStringLiteral("세션을 불러오는 중…"), QStringLiteral("Loading session…"));
}

void ReplayCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    // Nothing chosen yet: the header asks for a session. A session being read says so.
    if (!model_.sessionURL()) {
        if (model_.isLoading()) {
            painter.setFont(ReplayStyle::font(14));
            painter.setPen(ReplayStyle::white(0.5));
            painter.drawText(rect(), Qt::AlignCenter, loadingText());
        }
        return;
    }

    const SessionReplayDrawingSnapshot snapshot = model_.currentDrawingSnapshot();
    const qint64 page = snapshot.slideIndex;
    const int pageIndex = page >= 0 && page <= INT_MAX ? static_cast<int>(page) : -1;
    const QRectF bounds = QRectF(rect());
    const QRectF slideRect = pageIndex >= 0 ? model_.slideContentRect(pageIndex, bounds) : bounds;

    SlideDeckLoader* deck = model_.deckForPage(page);
    const qint64 deckPage = model_.deckPageIndex(page);
    const bool deckHasPage = deck && pageIndex >= 0 && deckPage < deck->pageCount();
    if (deckHasPage) {
        const qreal ratio = devicePixelRatioF();
        const std::optional<QImage> image = model_.slideImage(pageIndex, slideRect.size() * ratio);
        if (image && !image->isNull())
            painter.drawImage(slideRect, *image);
        // Otherwise the page is still rendering: black until pageImageReady repaints.
    } else if (deck && deck->isLoading()) {
        // The deck is still opening: black until it can tell which pages it has.
    } else {
        painter.fillRect(slideRect, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
        painter.setFont(ReplayStyle::font(14));
        painter.setPen(ReplayStyle::white(0.4));
        painter.drawText(slideRect, Qt::AlignCenter, placeholderText(deckPage));
    }
    SlideComposer::drawDrawings(snapshot.currentPageDrawings(), slideRect, painter);
}
