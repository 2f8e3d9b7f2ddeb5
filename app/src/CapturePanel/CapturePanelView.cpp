#include "CapturePanel/CapturePanelView.h"

#include "CapturePanel/CapturePanelCardShell.h"
#include "CapturePanel/CapturePanelDeck.h"
#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHeader.h"
#include "CapturePanel/CapturePanelSettings.h"
#include "CapturePanel/CaptureToolContent.h"
#include "CapturePanel/LectureOverlayToolsMenu.h"
#include "CapturePanel/LectureToolContent.h"
#include "CapturePanel/PopoverShape.h"
#include "CapturePanel/RecentCapturesContent.h"
#include "CapturePanel/RecentFolderButton.h"
#include "CapturePanel/RecordingQuickContent.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Keeps the sheet at the panel's width and at least its height, taller when its layout needs more.
class PanelSheetFit : public QObject {
public:
    PanelSheetFit(QWidget* sheet, QWidget* panel)
        : QObject(panel)
        , sheet_(sheet)
        , panel_(panel)
    {
        sheet->installEventFilter(this);
        panel->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((watched == panel_ && event->type() == QEvent::Resize)
            || (watched == sheet_ && event->type() == QEvent::LayoutRequest))
            QMetaObject::invokeMethod(this, &PanelSheetFit::fit, Qt::QueuedConnection);
        return false;
    }

    void fit()
    {
        const int needed = sheet_->layout() ? sheet_->layout()->minimumSize().height() : 0;
        const QRect wanted(0, 0, panel_->width(), std::max(panel_->height(), needed));
        if (sheet_->geometry() != wanted)
            sheet_->setGeometry(wanted);
    }

private:
    QWidget* sheet_;
    QWidget* panel_;
};

} // namespace

CapturePanelView::CapturePanelView(
    CapturePanelSettings& settings, CapturePanelActions actions, Sources sources, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , actions_(std::move(actions))
    , sources_(std::move(sources))
    , deck_(new CapturePanelDeck(this))
{
    setObjectName(QStringLiteral("CapturePanelView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumSize(panelWidth, panelHeight);

    CapturePanelHeader::Actions headerActions;
    headerActions.showContextMenu = actions_.showContextMenu;
    headerActions.openPreferences = actions_.openPreferences;
    headerActions.quit = actions_.quit;
    headerActions.hasAvailableUpdate = sources_.hasAvailableUpdate;
    headerActions.openAvailableUpdateOrCheck = sources_.openAvailableUpdateOrCheck;
    header_ = new CapturePanelHeader(headerActions, this);

    deckLayout_ = new QVBoxLayout();
    deckLayout_->setContentsMargins(0, 0, 0, 0);
    deckLayout_->setSpacing(8);

    // The header and the deck sit on a sheet as tall as they need: when the record card's stages
    // make them taller than the panel, the cards keep their sizes and the bottom runs off the panel
    // instead of every card being squeezed over its neighbours.
    auto* sheet = new QWidget(this);
    sheet->setObjectName(QStringLiteral("CapturePanelSheet"));
    new PanelSheetFit(sheet, this);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(10, 22, 10, 15);
    column->setSpacing(8);
    column->addWidget(header_);
    column->addLayout(deckLayout_, 1);

    connect(deck_, &CapturePanelDeck::cardOrderChanged, this, &CapturePanelView::layOutCards);
    connect(deck_, &CapturePanelDeck::draggingCardChanged, this, qOverload<>(&QWidget::update));
    connect(&settings_, &CapturePanelSettings::languageChanged, this, &CapturePanelView::refreshTexts);
    connect(&settings_, &CapturePanelSettings::liveOverlayChanged, this, [this] {
        if (overlayMenu_)
            overlayMenu_->refresh();
    });
    layOutCards();
}

CapturePanelView::~CapturePanelView() = default;

CapturePanelCardShell* CapturePanelView::makeCard(CapturePanelCardID card)
{
    QWidget* accessory = nullptr;
    QWidget* content = nullptr;
    switch (card) {
    case CapturePanelCardID::lecture: {
        CapturePanelSettings* settings = &settings_;
        overlayMenu_ = new LectureOverlayToolsMenu({ [settings] { return settings->cursorHaloEnabled(); },
                                                       [settings](bool on) { settings->setHaloToggle(on); } },
            { [settings] { return settings->laserPointerEnabled(); },
                [settings](bool on) { settings->setLaserToggle(on); } },
            { [settings] { return settings->clickEffectsEnabled(); },
                [settings](bool on) { settings->setClickEffectsEnabled(on); } },
            { [settings] { return settings->keyDisplayEnabled(); },
                [settings](bool on) { settings->setKeyDisplayEnabled(on); } });
        accessory = overlayMenu_;
        lectureContent_ = new LectureToolContent(settings_, actions_);
        content = lectureContent_;
        break;
    }
    case CapturePanelCardID::capture:
        captureContent_ = new CaptureToolContent(actions_);
        content = captureContent_;
        break;
    case CapturePanelCardID::recent:
        if (sources_.recents) {
            RecentDesignGridItem::Actions recentActions;
            recentActions.runOCR = actions_.runOCR;
            recentActions.pinImage = actions_.pinImage;
            recentActions.openImageEditor = actions_.openImageEditor;
            recentActions.openTrim = actions_.openTrim;
            recentActions.deleteItem = actions_.deleteItem;
            recentContent_ = new RecentCapturesContent(*sources_.recents, recentActions);
            content = recentContent_;
            recentFolderButton_ = new RecentFolderButton(*sources_.recents);
            accessory = recentFolderButton_;
        }
        break;
    case CapturePanelCardID::record: {
        RecordingQuickContent::Sources recordSources;
        recordSources.deviceCache = sources_.deviceCache;
        const auto refreshRecents = sources_.refreshRecents;
        recordSources.webcamFileSaved = [refreshRecents](const QString&) {
            if (refreshRecents)
                refreshRecents();
        };
        recordContent_ = new RecordingQuickContent(settings_, actions_, recordSources);
        content = recordContent_;
        accessory = recordContent_->accessory();
        break;
    }
    }
    return new CapturePanelCardShell(card, *deck_, accessory, content, this);
}

void CapturePanelView::layOutCards()
{
    while (deckLayout_->count() > 0)
        delete deckLayout_->takeAt(0);
    for (CapturePanelCardShell* shell : std::as_const(cards_))
        shell->hide();
    bool growing = false;
    for (const CapturePanelCardID card : deck_->cardOrder()) {
        CapturePanelCardShell* shell = cards_.value(card);
        if (!shell) {
            shell = makeCard(card);
            cards_.insert(card, shell);
        }
        const bool grows = card == CapturePanelCardID::recent;
        growing = growing || grows;
        deckLayout_->addWidget(shell, grows ? 1 : 0);
        shell->show();
    }
    // Without a card that grows, the cards start at the top.
    if (!growing)
        deckLayout_->addStretch(1);
    update();
}

CapturePanelCardShell* CapturePanelView::dashboardCard(CapturePanelCardID card) const
{
    return deck_->cardOrder().contains(card) ? cards_.value(card) : nullptr;
}

QList<CapturePanelCardShell*> CapturePanelView::shownCards() const
{
    QList<CapturePanelCardShell*> shown;
    for (const CapturePanelCardID card : deck_->cardOrder())
        shown.append(cards_.value(card));
    return shown;
}

void CapturePanelView::appear()
{
    if (sources_.refreshRecents)
        sources_.refreshRecents();
    if (recordContent_)
        recordContent_->syncRecordingModeFromSettings();
    deck_->syncCardOrderWithCurrentEdition();
    refreshTexts();
}

void CapturePanelView::refreshTexts()
{
    header_->refreshTexts();
    header_->refreshUpdatePill();
    for (CapturePanelCardShell* shell : std::as_const(cards_))
        shell->refreshTitle();
    if (lectureContent_)
        lectureContent_->refresh();
    if (captureContent_)
        captureContent_->refreshTexts();
    if (overlayMenu_)
        overlayMenu_->refresh();
    if (recentContent_)
        recentContent_->refreshTexts();
    if (recentFolderButton_)
        recentFolderButton_->refreshTexts();
    if (recordContent_)
        recordContent_->refreshTexts();
}

void CapturePanelView::refreshUpdateState()
{
    header_->refreshUpdatePill();
}

QScreen* CapturePanelView::screenUnderMouse()
{
    const QPoint pointer = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(pointer))
            return screen;
    }
    return nullptr;
}

void CapturePanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    appear();
}

void CapturePanelView::setNotchX(std::optional<qreal> x)
{
    if (notchX_ == x)
        return;
    notchX_ = x;
    update();
}

void CapturePanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = PopoverShape::path(QRectF(rect()), notchX_);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, CapturePanelDesign::appBackgroundTop());
    background.setColorAt(1, CapturePanelDesign::appBackgroundBottom());
    painter.fillPath(outline, background);

    // The lifted card's blue shadow, 8 points down, fading out over 18 points.
    if (const auto dragged = deck_->draggingCard()) {
        if (const CapturePanelCardShell* shell = cards_.value(*dragged); shell && shell->isVisible()) {
            painter.save();
            painter.setClipPath(outline);
            painter.setPen(Qt::NoPen);
            const QRectF card = QRectF(shell->geometry()).translated(0, 8);
            constexpr int layers = 9;
            for (int i = layers; i >= 1; --i) {
                const qreal spread = 18.0 * i / layers;
                const qreal alpha = 0.18 * (1.0 - qreal(i - 1) / layers) / 3.0;
                painter.setBrush(CapturePanelDesign::withOpacity(CapturePanelDesign::accentBlue(), alpha));
                painter.drawRoundedRect(card.adjusted(-spread, -spread, spread, spread),
                    CapturePanelCardShell::cornerRadius + spread, CapturePanelCardShell::cornerRadius + spread);
            }
            painter.restore();
        }
    }

    painter.setPen(QPen(CapturePanelDesign::withOpacity(Qt::white, 0.08), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(PopoverShape::path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), notchX_));
}
