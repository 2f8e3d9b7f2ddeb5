#include "Preferences/Kit/PBanner.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include "Preferences/Kit/PButtons.h"
#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int bannerSpaceBelow = 10;
constexpr int iconSize = 16;
} // namespace

PBanner::PBanner(Tone tone, const QString& icon, const QString& message, const QString& actionLabel,
    std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , tone_(tone)
    , icon_(icon)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10 + bannerSpaceBelow);
    row->setSpacing(10);
    // A spacer takes no layout spacing after it: leave room for the icon and the gap.
    row->addSpacing(iconSize + 10);
    message_ = PPaint::label(message, PFont::system(12), PC::ink2(), this);
    message_->setObjectName(QStringLiteral("PBannerMessage"));
    message_->setWordWrap(true);
    row->addWidget(message_, 1);
    if (!actionLabel.isEmpty() && action) {
        actionButton_ = new PGhostButton(actionLabel, QString(), std::move(action), this);
        row->addWidget(actionButton_);
    }
}

void PBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF strip(0, 0, width(), height() - bannerSpaceBelow);
    const bool warn = tone_ == Tone::warn;
    PPaint::fillRounded(painter, strip, 10, warn ? PC::warnBg() : PC::infoBg());
    PPaint::strokeInside(painter, strip, 10, warn ? PC::warnBorder() : PC::infoBorder(), 1.0);
    SymbolIcon::paint(painter, icon_, QRectF(12, strip.center().y() - iconSize / 2.0, iconSize, iconSize),
        warn ? PC::warn() : PC::info());
}
