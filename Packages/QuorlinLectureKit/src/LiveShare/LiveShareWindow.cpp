#include "LiveShare/LiveShareWindow.h"

#include "LiveShare/LiveShareSettingsProviding.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QPainter>
#include <QTimer>

LiveShareWindow::LiveShareWindow(LiveShareSettingsProviding& settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , settings_(settings)
{
    setObjectName(QStringLiteral("liveShareWindow"));
    setWindowTitle(L::t(QStringLiteral("Quorlin — 라이브 공유"), QStringLiteral("Quorlin — Live Share")));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(minimumContentSize);
    resize(initialSize);
    settings_.liveShareStateDidChange(this, [this] { scheduleRepaint(); });
    if (BlackboardPagesStore* store = settings_.blackboardPagesStore())
        connect(store, &BlackboardPagesStore::willChange, this, &LiveShareWindow::scheduleRepaint);
    if (SlideDeckLoader* deck = settings_.slideDeckLoader()) {
        connect(deck, &SlideDeckLoader::objectWillChange, this, &LiveShareWindow::scheduleRepaint);
        connect(deck, &SlideDeckLoader::pageImageReady, this, &LiveShareWindow::scheduleRepaint);
    }
}

void LiveShareWindow::scheduleRepaint()
{
    // Announcements come before the change: paint on a later turn, once it is made.
    if (repaintQueued_)
        return;
    repaintQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        repaintQueued_ = false;
        update();
    });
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

void LiveShareWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    const QRectF slide = slideRect(QRectF(rect()));
    const int page = settings_.blackboardPageIndex();
    SlideDeckLoader* deck = settings_.slideDeckLoader();
    std::optional<QImage> image;
    if (settings_.isSlideDeckTheme() && deck)
        image = deck->image(page, slide.size() * devicePixelRatioF());
    if (image && !image->isNull()) {
        painter.drawImage(slide, *image);
    } else {
        painter.fillRect(slide, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
        painter.setFont(SystemFont::ofSize(16, QFont::Medium));
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.4f));
        painter.drawText(slide, Qt::AlignCenter, L::t(QStringLiteral("슬라이드 없음"), QStringLiteral("No slide")));
    }
    if (BlackboardPagesStore* store = settings_.blackboardPagesStore()) {
        painter.save();
        SlideComposer::drawDrawings(store->snapshot(page).items, slide, painter);
        painter.restore();
    }
}
