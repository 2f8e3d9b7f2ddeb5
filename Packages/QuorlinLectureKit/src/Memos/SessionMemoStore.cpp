#include "Memos/SessionMemoStore.h"

SessionMemoStore::SessionMemoStore(QObject* parent)
    : QObject(parent)
{
}

void SessionMemoStore::bind(const std::optional<QUrl>& deck)
{
    boundDeck_ = deck;
    setMemos({});
}

void SessionMemoStore::setMemos(const QMap<int, QString>& memos)
{
    emit objectWillChange();
    memos_ = memos;
    emit memosChanged(memos_);
}
