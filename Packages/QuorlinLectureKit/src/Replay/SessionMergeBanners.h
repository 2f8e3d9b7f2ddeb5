#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QWidget;
class WrappedTextLabel;

// The two banners of a merge at the top of the replay window's stage, under its tool bar: "Merge
// pending: right-click another session…" with its Cancel while a merge base is marked, and
// "Merging sessions…" while a merge runs. They take their own row in the stage column (they never
// lie over the tool bar); each is as wide as its content, centred, and where the column is
// narrower its text wraps onto more lines, so it is read whole in every language.
class SessionMergeBanners : public QObject {
    Q_OBJECT
public:
    // The banners' row is made as a child of `parent`; its owner lays it out (row()).
    explicit SessionMergeBanners(QWidget* parent);

    // Shows the pending banner for the base titled `pendingBaseTitle`, else the running banner
    // while `merging`, else neither (the row then takes no room). While a merge runs from a marked
    // base, the pending banner says so with `progress` (0..1) and its Cancel stops the merge.
    void refresh(const std::optional<QString>& pendingBaseTitle, bool merging,
        std::optional<double> progress = std::nullopt);

    QWidget* row() const { return row_; }
    QWidget* pendingBanner() const { return pending_; }
    QWidget* mergingBanner() const { return merging_; }
    WrappedTextLabel* pendingText() const { return pendingText_; }

signals:
    // The pending banner's Cancel.
    void cancelClicked();

private:
    QWidget* row_;
    QWidget* pending_;
    WrappedTextLabel* pendingText_;
    QWidget* merging_;
    WrappedTextLabel* mergingText_;
};
