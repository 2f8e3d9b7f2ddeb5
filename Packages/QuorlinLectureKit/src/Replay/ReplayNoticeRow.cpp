#include "Replay/ReplayNoticeRow.h"

#include "Replay/ReplayStyle.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ReplayNoticeRow::ReplayNoticeRow(const QString& name, const QString& symbol, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-bottom: 1px solid %3; }")
                      .arg(name, ReplayStyle::css(QColor(255, 149, 0, 38)), ReplayStyle::css(QColor(255, 149, 0, 77))));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(ReplayStyle::symbolLabel(symbol, 11, QColor(255, 149, 0), this), 0, Qt::AlignVCenter);
    text_ = new WrappedTextLabel(this);
    text_->setObjectName(name + QStringLiteral("Text"));
    text_->setFont(ReplayStyle::font(11));
    row->addWidget(text_, 1, Qt::AlignVCenter);
    close_ = new QToolButton(this);
    close_->setObjectName(name + QStringLiteral("Close"));
    close_->setAutoRaise(true);
    close_->setText(L::t(QStringLiteral("닫기"), QStringLiteral("Close"), QStringLiteral("បិទ")));
    close_->setFont(ReplayStyle::font(11, QFont::DemiBold));
    close_->setStyleSheet(QStringLiteral("color: white;"));
    connect(close_, &QToolButton::clicked, this, &QWidget::hide);
    row->addWidget(close_, 0, Qt::AlignVCenter);
    hide();
}

void ReplayNoticeRow::tell(const QString& sentence)
{
    if (!sentence.isEmpty())
        text_->setText(sentence);
    setVisible(!sentence.isEmpty());
}
