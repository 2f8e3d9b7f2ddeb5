#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

class UserDefaults;

// The presenter's page memos of the loaded slide deck, kept per deck in the user defaults under
// "sessionMemo." + the stable hash of the deck's path, as compact JSON of page number to text.
// The settings object rebinds it to every deck the loader opens. Edits are saved 0.5 s after the
// last one; rebinding saves at once. Main thread only.
class SessionMemoStore : public QObject {
    Q_OBJECT
public:
    static constexpr int saveDelayMs = 500;

    // No memos, bound to no deck. `defaults`: the store to keep memos in (the standard one when
    // null); it outlives this object.
    explicit SessionMemoStore(QObject* parent = nullptr, UserDefaults* defaults = nullptr);
    ~SessionMemoStore() override;

    // Page index to memo text of the bound deck; a page without a memo has no entry.
    const QMap<qint64, QString>& memos() const { return memos_; }
    // Saves pending edits under the deck bound so far, then loads the memos of the given deck
    // (nothing: no deck).
    void bind(const std::optional<QUrl>& deck);
    // The deck bound last; nothing while unbound.
    const std::optional<QUrl>& boundDeck() const { return boundDeck_; }
    // The page's memo, or the empty text.
    QString memo(qint64 page) const { return memos_.value(page); }
    // Sets the page's memo (an empty text removes it) and schedules a save.
    void setMemo(const QString& text, qint64 page);

    // "sessionMemo." + the stable hash of the path text.
    static QString key(const QString& deckPath);

signals:
    // Fires before the memos change.
    void objectWillChange();
    void memosChanged(const QMap<qint64, QString>& memos);

private:
    void setMemos(const QMap<qint64, QString>& memos);
    void flushPending();

    UserDefaults* defaults_;
    QMap<qint64, QString> memos_;
    std::optional<QUrl> boundDeck_;
    std::optional<QString> currentKey_;
    QTimer saveTimer_;
};
