#include "CapturePanel/CapturePanelHeader.h"

#include "CapturePanel/QuorlinHeaderLogo.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/FittedText.h"
#include "CapturePanel/HeaderActionButton.h"
#include "CapturePanel/HeaderPillButton.h"

#include <QuorlinCore/Edition/QuorlinEdition.h>
#include <QuorlinCore/Localization/L.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QString updateTitle()
{
    return L::t(QStringLiteral("업데이트"), QStringLiteral("Update"));
}
QString updateHelp()
{
    return L::t(QStringLiteral("새 버전 다운로드"), QStringLiteral("Download New Version"));
}

} // namespace

CapturePanelHeader::CapturePanelHeader(Actions actions, QWidget* parent)
    : QWidget(parent)
    , actions_(std::move(actions))
    , logo_(new QuorlinHeaderLogo(40, std::nullopt, false, CursorReferenceMode::fixedToView, this))
{
    setObjectName(QStringLiteral("CapturePanelHeader"));

    // The mascot, 40 points in a 42-point frame.

    QFont titleFont = CapturePanelDesign::font(18, QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    title_ = new FittedText(QString(), titleFont, CapturePanelDesign::text(), 0.72, this);
    title_->setObjectName(QStringLiteral("CapturePanelHeaderTitle"));
    subtitle_ = new FittedText(QString(), CapturePanelDesign::font(11), CapturePanelDesign::textDim(), 1.0, this);
    subtitle_->setObjectName(QStringLiteral("CapturePanelHeaderSubtitle"));

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    HeaderPillButton::Style pillStyle;
    pillStyle.foreground = Qt::white;
    pillStyle.fill = CapturePanelDesign::accentBlue();
    pillStyle.stroke = CapturePanelDesign::withOpacity(Qt::white, 0.18);
    pillStyle.fontSize = 11.5;
    pillStyle.height = 30;
    pillStyle.horizontalPadding = 10;
    updatePill_ = new HeaderPillButton(
        updateTitle(), pillStyle, updateHelp(), std::nullopt,
        [this] {
            if (actions_.openAvailableUpdateOrCheck)
                actions_.openAvailableUpdateOrCheck();
        },
        this);
    updatePill_->setObjectName(QStringLiteral("CapturePanelUpdatePill"));

    const auto run = [](const std::function<void()>& action) {
        return [action] {
            if (action)
                action();
        };
    };
    moreButton_ = new HeaderActionButton(QStringLiteral("ellipsis"), QString(), run(actions_.showContextMenu), this);
    preferencesButton_
        = new HeaderActionButton(QStringLiteral("gearshape"), QString(), run(actions_.openPreferences), this);
    quitButton_ = new HeaderActionButton(QStringLiteral("power"), QString(), run(actions_.quit), this);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addWidget(updatePill_);
    buttons->addWidget(moreButton_);
    buttons->addWidget(preferencesButton_);
    buttons->addWidget(quitButton_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(logo_, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addLayout(buttons, 0);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshTexts();
    refreshUpdatePill();
}

void CapturePanelHeader::refreshTexts()
{
    const QuorlinEdition edition = currentQuorlinEdition();
    title_->setText(displayName(edition));
    subtitle_->setText(L::t(subtitleKO(edition), subtitleEN(edition)));
    updatePill_->setTexts(updateTitle(), updateHelp(), std::nullopt);
    moreButton_->setHelp(L::t(QStringLiteral("더 보기"), QStringLiteral("More")));
    preferencesButton_->setHelp(L::t(QStringLiteral("환경설정"), QStringLiteral("Preferences")));
    quitButton_->setHelp(L::t(QStringLiteral("Quorlin 종료"), QStringLiteral("Quit Quorlin")));
}

void CapturePanelHeader::refreshUpdatePill()
{
    updatePill_->setVisible(actions_.hasAvailableUpdate && actions_.hasAvailableUpdate());
}

QString CapturePanelHeader::titleText() const
{
    return title_->text();
}

QString CapturePanelHeader::subtitleText() const
{
    return subtitle_->text();
}

void CapturePanelHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CapturePanelDesign::panel());
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
}
