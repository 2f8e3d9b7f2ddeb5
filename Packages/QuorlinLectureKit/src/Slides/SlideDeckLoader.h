#pragma once

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QUrl>

#include <optional>

// The slide deck of lecture mode. So far it publishes only what the settings object follows:
// how many pages the loaded deck has and which file it came from; loading and rendering grow
// here. Main thread only.
//
// Every assignment announces (objectWillChange) and then publishes, also when the value is the
// one already held.
class SlideDeckLoader : public QObject {
    Q_OBJECT
public:
    // An empty loader: no deck, no pages, no source.
    explicit SlideDeckLoader(QObject* parent = nullptr);

    // Pages of the loaded deck; 0 without a deck.
    int pageCount() const { return pageCount_; }
    void setPageCount(int count);
    // The source file of the loaded deck; nothing without a deck.
    std::optional<QUrl> sourceURL() const { return sourceURL_; }
    void setSourceURL(const std::optional<QUrl>& url);
    // The size of a page (any unit; only its ratio counts), or nothing for a page outside the
    // deck or one whose size is unknown.
    std::optional<QSizeF> aspectRatio(int page) const;
    // The page sizes of the loaded deck, in page order.
    void setPageSizes(const QList<QSizeF>& sizes);

signals:
    // Fires before any published property changes.
    void objectWillChange();
    void pageCountChanged(int count);
    void sourceURLChanged(const std::optional<QUrl>& url);
    void pageSizesChanged();

private:
    int pageCount_ = 0;
    std::optional<QUrl> sourceURL_;
    QList<QSizeF> pageSizes_;
};
