#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// The two banners of a merge over the top edge of the replay window: "Merge pending: right-click
// another session…" with its Cancel while a merge base is marked, and "Merging sessions…" while
// a merge runs. Each is as wide as its content (never wider than the window) and centred.
class SessionMergeBanners : public QObject {
    Q_OBJECT
public:
    // The banners are children of `view`, over its other children.
    explicit SessionMergeBanners(QWidget* view);

    // Shows the pending banner for the base titled `pendingBaseTitle`, else the running banner
    // while `merging`, else neither; placed for the view's width. While a merge runs from a marked
    // base, the pending banner says so with `progress` (0..1) and its Cancel stops the merge.
    void refresh(const std::optional<QString>& pendingBaseTitle, bool merging,
        std::optional<double> progress = std::nullopt);

    QWidget* pendingBanner() const { return pending_; }
    QWidget* mergingBanner() const { return merging_; }

signals:
    // The pending banner's Cancel.
    void cancelClicked();

private:
    QWidget* view_;
    QWidget* pending_;
    QLabel* pendingText_;
    QWidget* merging_;
    QLabel* mergingText_;
};
