#include "Replay/SessionReplayWindow.h"

#include "Replay/SessionReplayView.h"

#include <QuorlinCore/Localization/L.h>

#include <QVBoxLayout>

SessionReplayWindow::SessionReplayWindow(SessionReplayStorageProviding& storage, std::optional<QUrl> initialURL,
    QWidget* parent, SessionReplayModel::PlayerFactory playerFactory)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("sessionReplayWindow"));
    setWindowTitle(L::t(QStringLiteral("Quorlin — 세션 리플레이"), QStringLiteral("Quorlin — Session Replay")));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SessionReplayView(storage, std::move(initialURL), this, std::move(playerFactory));
    layout->addWidget(view_);
    setMinimumSize(minimumContentSize);
    resize(initialSize);
}
