#include "Preferences/Kit/PDisplayCard.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class Badge : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            PPaint::fillRounded(painter, rect(), 4, QColor::fromRgbF(1, 1, 1, 0.08f));
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

PDisplayCard::PDisplayCard(const QString& role, const QString& name, const QString& badge, bool accent, QWidget* parent)
    : QWidget(parent)
    , name_(name)
{
    QFont roleFont = PFont::system(10.5, QFont::Black);
    roleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    role_ = PPaint::label(role.toUpper(), roleFont, accent ? PC::accent() : PC::mint(), this);
    badge_ = new Badge(this);
    badge_->setTextFormat(Qt::PlainText);
    badge_->setText(badge);
    badge_->setFont(PFont::system(10.5));
    PPaint::setTextColor(badge_, PC::ink2());
    badge_->setContentsMargins(6, 1, 6, 1);
    auto* roleLine = new QHBoxLayout;
    roleLine->addWidget(role_);
    roleLine->addStretch(1);
    roleLine->addWidget(badge_);

    nameLabel_ = PPaint::label(name, PFont::system(12, QFont::DemiBold), PC::ink(), this);
    nameLabel_->setMinimumWidth(1);
    nameLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("display"), 13, PC::ink2(), devicePixelRatioF()));
    nameLine->addWidget(symbol);
    nameLine->addWidget(nameLabel_, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    column->addLayout(roleLine);
    column->addLayout(nameLine);
}

void PDisplayCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    nameLabel_->setText(
        QFontMetrics(nameLabel_->font()).elidedText(name_, Qt::ElideMiddle, std::max(1, nameLabel_->width())));
}

void PDisplayCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PPaint::fillRounded(painter, rect(), 9, PC::bgDn());
    PPaint::strokeInside(painter, rect(), 9, PC::lineHard(), 1);
}
