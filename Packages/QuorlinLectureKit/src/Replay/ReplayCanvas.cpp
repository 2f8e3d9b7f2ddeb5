#include "Replay/ReplayCanvas.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Localization/L.h>

#include <QHash>
#include <QPainter>
#include <QTimer>

#include <climits>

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
    // Nothing chosen yet: the header asks for a session. A session being read says so.
    const std::shared_ptr<const SessionReplayIndex> index = model_.replayIndex();
    if (!model_.sessionURL() || !index) {
        frame_.clear();
        painter.fillRect(rect(), Qt::black);
        if (model_.isLoading()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(ReplayStyle::font(14));
            painter.setPen(ReplayStyle::white(0.5));
            painter.drawText(rect(), Qt::AlignCenter, loadingText());
        }
        return;
    }

    const double time = model_.currentTime();
    const qint64 page = index->slideIndexAt(time);
    const int pageIndex = page >= 0 && page <= INT_MAX ? static_cast<int>(page) : -1;
    const QRectF bounds = QRectF(rect());
    const QRectF slideRect = pageIndex >= 0 ? model_.slideContentRect(pageIndex, bounds) : bounds;
    const qreal ratio = devicePixelRatioF();

    // The page without its ink: the slide's picture, black while it renders or the deck opens,
    // or the placeholder of a page the deck cannot give.
    enum class Look : quint64 { picture, rendering, opening, missing };
    SlideDeckLoader* deck = model_.deckForPage(page);
    const qint64 deckPage = model_.deckPageIndex(page);
    std::optional<QImage> image;
    Look look = Look::missing;
    if (deck && pageIndex >= 0 && deckPage < deck->pageCount()) {
        image = model_.slideImage(pageIndex, slideRect.size() * ratio);
        look = image && !image->isNull() ? Look::picture : Look::rendering;
    } else if (deck && deck->isLoading()) {
        look = Look::opening;
    }
    ReplayPageFrame::Ground ground;
    ground.pixelSize = (bounds.size() * ratio).toSize();
    ground.devicePixelRatio = ratio;
    ground.slideRect = slideRect;
    ground.key = qHashMulti(0, page, quint64(look), look == Look::picture ? image->cacheKey() : 0);
    ground.paint = [&](QPainter& ground) {
        ground.setRenderHint(QPainter::Antialiasing);
        ground.fillRect(bounds, Qt::black);
        if (look == Look::picture) {
            ground.drawImage(slideRect, *image);
        } else if (look == Look::missing) {
            ground.fillRect(slideRect, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
            ground.setFont(ReplayStyle::font(14));
            ground.setPen(ReplayStyle::white(0.4));
            ground.drawText(slideRect, Qt::AlignCenter, placeholderText(deckPage));
        }
    };
    // A page of very many drawings is drawn over several turns of the event loop (the first of
    // its drawings shown meanwhile), so the window answers throughout.
    const bool complete = frame_.render(ground, index, index->inkAt(page, time), QDeadlineTimer(drawingSliceMs));
    painter.drawImage(QPointF(0, 0), frame_.image());
    if (!complete)
        QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
}
