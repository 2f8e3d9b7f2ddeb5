#include "LiveShare/LiveShareWindow.h"

#include "LiveShare/LiveShareSettingsProviding.h"
#include "Slides/SlideDeckLoader.h"
#include "Slides/SlideLoadingState.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QPainter>
#include <QResizeEvent>

namespace {

QString noSlideText()
{
    return L::t(QStringLiteral("슬라이드 없음"), QStringLiteral("No slide"));
}

} // namespace

LiveShareWindow::LiveShareWindow(LiveShareSettingsProviding& settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , settings_(settings)
{
    setObjectName(QStringLiteral("liveShareWindow"));
    setWindowTitle(L::t(QStringLiteral("Quorlin — 라이브 공유"), QStringLiteral("Quorlin — Live Share")));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(minimumContentSize);
    resize(initialSize);
    resizeSettle_.setSingleShot(true);
    resizeSettle_.setInterval(resizeSettleMs);
    connect(&resizeSettle_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    shown_ = currentState();
    settings_.liveShareStateDidChange(this, [this] { scheduleCheck(); });
    if (BlackboardPagesStore* store = settings_.blackboardPagesStore())
        connect(store, &BlackboardPagesStore::willChange, this, &LiveShareWindow::scheduleCheck);
    if (SlideDeckLoader* deck = settings_.slideDeckLoader()) {
        connect(deck, &SlideDeckLoader::objectWillChange, this, &LiveShareWindow::scheduleCheck);
        connect(deck, &SlideDeckLoader::pageImageReady, this, [this](int page) {
            if (settings_.isSlideDeckTheme() && page == settings_.blackboardPageIndex())
                update();
        });
    }
}

LiveShareWindow::Shown LiveShareWindow::currentState() const
{
    Shown state;
    state.slideDeckTheme = settings_.isSlideDeckTheme();
    state.page = settings_.blackboardPageIndex();
    if (SlideDeckLoader* deck = settings_.slideDeckLoader()) {
        state.deck = deck->renderGeneration();
        state.pageCount = deck->pageCount();
        state.loading = deck->loadingDisplayName().value_or(QString());
    }
    if (BlackboardPagesStore* store = settings_.blackboardPagesStore())
        state.items = store->snapshot(state.page).items;
    return state;
}

void LiveShareWindow::scheduleCheck()
{
    // Announcements come before the change: look on a later turn, once it is made.
    if (checkQueued_)
        return;
    checkQueued_ = true;
    QMetaObject::invokeMethod(this, &LiveShareWindow::checkForChange, Qt::QueuedConnection);
}

void LiveShareWindow::checkForChange()
{
    checkQueued_ = false;
    Shown now = currentState();
    // A list shared with the one shown holds the same items: an edit of the page detaches it.
    const bool same = now.slideDeckTheme == shown_.slideDeckTheme && now.page == shown_.page
        && now.deck == shown_.deck && now.pageCount == shown_.pageCount && now.loading == shown_.loading
        && now.items.isSharedWith(shown_.items);
    shown_ = std::move(now);
    if (!same)
        update();
}

QRectF LiveShareWindow::slideRect(const QRectF& bounds) const
{
    SlideDeckLoader* deck = settings_.slideDeckLoader();
    if (!settings_.isSlideDeckTheme() || !deck || deck->pageCount() < 1)
        return bounds;
    const std::optional<QSizeF> aspect = deck->aspectRatio(settings_.blackboardPageIndex());
    if (!aspect || aspect->isEmpty())
        return bounds;
    const QSizeF fitted = aspect->scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRectF(bounds.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

QString LiveShareWindow::statusText() const
{
    SlideDeckLoader* deck = settings_.slideDeckLoader();
    if (!settings_.isSlideDeckTheme() || !deck)
        return noSlideText();
    if (SlideLoadingState::loadingDeckName(deck))
        return SlideLoadingState::loadingText();
    if (deck->pageCount() < 1)
        return noSlideText();
    return {};
}

void LiveShareWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first size is the one the window shows with: nothing to wait for.
    if (isVisible() && event->oldSize().isValid() && event->oldSize() != event->size())
        resizeSettle_.start();
}

void LiveShareWindow::paintEvent(QPaintEvent*)
{
    ++paintCount_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    const QRectF slide = slideRect(QRectF(rect()));
    const int page = settings_.blackboardPageIndex();
    SlideDeckLoader* deck = settings_.slideDeckLoader();
    const QString status = statusText();
    if (status.isEmpty()) {
        // While the size settles, the page as rendered so far; then the page at this size.
        std::optional<QImage> image;
        if (!resizeSettle_.isActive())
            image = deck->image(page, slide.size() * devicePixelRatioF());
        if (image && !image->isNull())
            painter.drawImage(slide, *image);
        else
            SlideLoadingState::paintPendingPage(painter, *deck, page, slide);
    } else {
        painter.fillRect(slide, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
        if (const std::optional<QString> loading = SlideLoadingState::loadingDeckName(deck)) {
            SlideLoadingState::paintLoading(
                painter, slide, *loading, QColor::fromRgbF(1, 1, 1, 0.6f), SystemFont::ofSize(16, QFont::Medium));
            return;
        }
        painter.setFont(SystemFont::ofSize(16, QFont::Medium));
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.4f));
        painter.drawText(slide, Qt::AlignCenter, status);
    }
    if (BlackboardPagesStore* store = settings_.blackboardPagesStore()) {
        painter.save();
        SlideComposer::drawDrawings(store->snapshot(page).items, slide, painter);
        painter.restore();
    }
}
