#include "CapturePanel/RecentCapturesContent.h"

#include "CapturePanel/CapturePanelDesign.h"

#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>
#include <QuorlinCore/Localization/L.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

RecentCapturesContent::RecentCapturesContent(
    RecentCapturesStore& store, RecentDesignGridItem::Actions actions, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("RecentCapturesContent"));
    // A delete runs the panel's delete, then rescans, so that the card leaves at once.
    RecentCapturesStore* storePointer = &store_;
    auto remove = actions_.deleteItem;
    actions_.deleteItem = [remove, storePointer](const QString& path) {
        if (remove)
            remove(path);
        storePointer->refresh();
    };

    stack_ = new QStackedLayout(this);
    empty_ = new QLabel();
    empty_->setObjectName(QStringLiteral("RecentCapturesEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(CapturePanelDesign::font(10));
    QPalette palette = empty_->palette();
    palette.setColor(QPalette::WindowText, CapturePanelDesign::textDim());
    empty_->setPalette(palette);
    stack_->addWidget(empty_);

    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll_ = new QScrollArea();
    scroll_->setObjectName(QStringLiteral("RecentCapturesStrip"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The strip keeps its 126 points; the scroll bar, when there is one, goes below it.
    scroll_->setFixedHeight(stripHeight + scrollBarHeight);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0 11px; }"
        "QScrollBar::handle:horizontal { background: rgba(255, 255, 255, 46); border-radius: 4px; min-width: 24px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
    strip_ = new QWidget();
    strip_->setAutoFillBackground(false);
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 4, 0, 10);
    stripLayout_->setSpacing(8);
    stripLayout_->setSizeConstraint(QLayout::SetFixedSize);
    scroll_->setWidget(strip_);
    column->addWidget(scroll_);
    column->addStretch(1);
    stack_->addWidget(page);

    connect(&store_, &RecentCapturesStore::itemsChanged, this, &RecentCapturesContent::rebuild);
    refreshTexts();
    rebuild();
}

void RecentCapturesContent::refreshTexts()
{
    empty_->setText(emptyText());
}

QString RecentCapturesContent::emptyText() const
{
    return L::t(QStringLiteral("아직 캡처가 없습니다"), QStringLiteral("No captures yet"));
}

bool RecentCapturesContent::isShowingEmptyText() const
{
    return stack_->currentWidget() == empty_;
}

QList<RecentDesignGridItem*> RecentCapturesContent::cards() const
{
    QList<RecentDesignGridItem*> shown;
    for (int i = 0; i < stripLayout_->count(); ++i) {
        if (auto* card = qobject_cast<RecentDesignGridItem*>(stripLayout_->itemAt(i)->widget()))
            shown << card;
    }
    return shown;
}

void RecentCapturesContent::rebuild()
{
    const QList<RecentCaptureItem>& items = store_.items();
    QMap<QUrl, QPointer<RecentDesignGridItem>> kept;
    while (stripLayout_->count() > 0)
        delete stripLayout_->takeAt(0);
    for (const RecentCaptureItem& item : items) {
        QPointer<RecentDesignGridItem> card = cards_.take(item.url);
        // A card whose file changed kind or date is made anew.
        if (card && !(card->item() == item)) {
            card->hide();
            card->deleteLater();
            card = nullptr;
        }
        if (!card)
            card = new RecentDesignGridItem(item, actions_, strip_);
        stripLayout_->addWidget(card);
        card->show();
        kept.insert(item.url, card);
    }
    // Cards of files that left: a card may be the one whose button is being handled right now,
    // so it goes once that has returned.
    for (const QPointer<RecentDesignGridItem>& gone : std::as_const(cards_)) {
        if (gone) {
            gone->hide();
            gone->deleteLater();
        }
    }
    cards_ = std::move(kept);
    stack_->setCurrentIndex(items.isEmpty() ? 0 : 1);
    strip_->adjustSize();
}
