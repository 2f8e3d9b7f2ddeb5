#pragma once

#include <QuorlinApp/CapturePanel/RecentDesignGridItem.h>

#include <QMap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;
class RecentCapturesStore;

// The recent card's body: a horizontally scrolling strip of one card per recent capture, newest
// first, or "No captures yet". It follows the store: a card keeps its picture and hover state
// while its file stays in the list; cards of files that left the list are removed.
class RecentCapturesContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 126;
    static constexpr int scrollBarHeight = 8;

    // Deleting through a card runs the panel's delete and then refreshes the store.
    RecentCapturesContent(RecentCapturesStore& store, RecentDesignGridItem::Actions actions, QWidget* parent = nullptr);

    // The cards shown, left to right.
    QList<RecentDesignGridItem*> cards() const;
    bool isShowingEmptyText() const;
    QString emptyText() const;
    QScrollArea* scrollArea() const { return scroll_; }

    // Looks up the texts again.
    void refreshTexts();

private:
    void rebuild();

    RecentCapturesStore& store_;
    RecentDesignGridItem::Actions actions_;
    QStackedLayout* stack_;
    QLabel* empty_;
    QScrollArea* scroll_;
    QWidget* strip_;
    QHBoxLayout* stripLayout_;
    QMap<QUrl, QPointer<RecentDesignGridItem>> cards_;
};
