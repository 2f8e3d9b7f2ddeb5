#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// The presenter's page memos of the loaded slide deck. The settings object rebinds it to every
// deck the loader opens. So far it tracks the bound deck and its (empty) memos; loading and
// saving the memos of each deck grow here. Main thread only.
class SessionMemoStore : public QObject {
    Q_OBJECT
public:
    // No memos, bound to no deck.
    explicit SessionMemoStore(QObject* parent = nullptr);

    // Page index to memo text of the bound deck.
    const QMap<int, QString>& memos() const { return memos_; }
    // Rebinds to the deck with the given source file (nothing: no deck) and shows its memos.
    void bind(const std::optional<QUrl>& deck);
    // The deck bound last; nothing while unbound.
    const std::optional<QUrl>& boundDeck() const { return boundDeck_; }

signals:
    // Fires before the memos change.
    void objectWillChange();
    void memosChanged(const QMap<int, QString>& memos);

private:
    void setMemos(const QMap<int, QString>& memos);

    QMap<int, QString> memos_;
    std::optional<QUrl> boundDeck_;
};
