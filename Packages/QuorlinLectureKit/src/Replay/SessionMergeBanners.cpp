#include "Replay/SessionMergeBanners.h"

#include "Replay/ReplayStyle.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>
#include <QVBoxLayout>

using ReplayStyle::css;

namespace {

// A banner row that is as wide as its content and gives way (its text wrapping) to a narrower
// column: centred between two stretches.
QHBoxLayout* centredRow(QVBoxLayout* column, QWidget* banner)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(banner, 0);
    row->addStretch(1);
    column->addLayout(row);
    return row;
}

} // namespace

SessionMergeBanners::SessionMergeBanners(QWidget* parent)
    : QObject(parent)
    , row_(new QWidget(parent))
{
    row_->setObjectName(QStringLiteral("replayBannerRow"));
    auto* column = new QVBoxLayout(row_);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);

    pending_ = new QFrame(row_);
    pending_->setObjectName(QStringLiteral("replayMergePending"));
    pending_->setAttribute(Qt::WA_StyledBackground);
    pending_->setStyleSheet(QStringLiteral("#replayMergePending { background: %1; border-bottom: 1px solid %2; }")
                                .arg(css(QColor(255, 214, 10, 38)), css(QColor(255, 214, 10, 77))));
    pending_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* pending = new QHBoxLayout(pending_);
    pending->setContentsMargins(12, 6, 12, 6);
    pending->setSpacing(8);
    auto* link = new QLabel(pending_);
    link->setPixmap(SymbolIcon::pixmap(QStringLiteral("link"), 13, Qt::white, parent->devicePixelRatioF()));
    pending->addWidget(link, 0, Qt::AlignVCenter);
    pendingText_ = new WrappedTextLabel(pending_);
    pendingText_->setObjectName(QStringLiteral("replayMergePendingText"));
    pendingText_->setFont(ReplayStyle::font(11));
    pending->addWidget(pendingText_, 1, Qt::AlignVCenter);
    auto* cancel = new QToolButton(pending_);
    cancel->setObjectName(QStringLiteral("replayMergeCancel"));
    cancel->setAutoRaise(true);
    cancel->setText(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")));
    cancel->setFont(ReplayStyle::font(11, QFont::DemiBold));
    cancel->setStyleSheet(QStringLiteral("color: white;"));
    connect(cancel, &QToolButton::clicked, this, &SessionMergeBanners::cancelClicked);
    pending->addWidget(cancel, 0, Qt::AlignVCenter);
    centredRow(column, pending_);

    merging_ = new QFrame(row_);
    merging_->setObjectName(QStringLiteral("replayMerging"));
    merging_->setAttribute(Qt::WA_StyledBackground);
    QColor accent = ReplayStyle::accent();
    accent.setAlphaF(0.15f);
    merging_->setStyleSheet(QStringLiteral("#replayMerging { background: %1; }").arg(css(accent)));
    merging_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* merging = new QHBoxLayout(merging_);
    merging->setContentsMargins(12, 6, 12, 6);
    merging->setSpacing(8);
    auto* busy = new QProgressBar(merging_);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(28, 6);
    merging->addWidget(busy, 0, Qt::AlignVCenter);
    mergingText_ = new WrappedTextLabel(
        L::t(QStringLiteral("세션 병합 중…"), QStringLiteral("Merging sessions…")), merging_);
    mergingText_->setObjectName(QStringLiteral("replayMergingText"));
    mergingText_->setFont(ReplayStyle::font(11));
    merging->addWidget(mergingText_, 1, Qt::AlignVCenter);
    centredRow(column, merging_);

    refresh(std::nullopt, false);
}

void SessionMergeBanners::refresh(
    const std::optional<QString>& pendingBaseTitle, bool merging, std::optional<double> progress)
{
    const QString percent
        = progress ? QStringLiteral(" %1%").arg(qint64(std::clamp(*progress, 0.0, 1.0) * 100)) : QString();
    if (pendingBaseTitle && merging) {
        pendingText_->setText(L::t(QStringLiteral("'%1' 뒤에 병합하는 중…"), QStringLiteral("Merging after '%1'…"),
                                  QStringLiteral("កំពុងបញ្ចូលបន្ទាប់ពី '%1'…"))
                                  .arg(*pendingBaseTitle)
            + percent);
    } else if (pendingBaseTitle) {
        const QString& title = *pendingBaseTitle;
        pendingText_->setText(
            L::t(QStringLiteral("병합 대기: '") + title + QStringLiteral("' 뒤에 다른 세션을 우클릭하세요"),
                QStringLiteral("Merge pending: right-click another session to append after '") + title
                    + QStringLiteral("'")));
    }
    mergingText_->setText(L::t(QStringLiteral("세션 병합 중…"), QStringLiteral("Merging sessions…")) + percent);
    pending_->setVisible(pendingBaseTitle.has_value());
    merging_->setVisible(!pendingBaseTitle && merging);
    row_->setVisible(pending_->isVisibleTo(row_) || merging_->isVisibleTo(row_));
}
