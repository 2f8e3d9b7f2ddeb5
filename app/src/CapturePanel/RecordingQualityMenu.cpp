#include "CapturePanel/RecordingQualityMenu.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/FittedText.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal qualityMenuCapsuleHeight = 26;
constexpr qreal qualityMenuHorizontalPadding = 10;
constexpr qreal qualityMenuSpacing = 6;

QFont qualityMenuLabelFont()
{
    return CapturePanelDesign::font(11, QFont::Bold);
}

} // namespace

RecordingQualityMenu::RecordingQualityMenu(
    Binding<RecordingResolutionCap> resolution, Binding<RecordingFrameRate> frameRate, QWidget* parent)
    : QAbstractButton(parent)
    , resolution_(std::move(resolution))
    , frameRate_(std::move(frameRate))
{
    setObjectName(QStringLiteral("RecordingQualityMenu"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &RecordingQualityMenu::openMenu);
    // Watches every press of the application while the capsule exists.
    qApp->installEventFilter(this);
}

RecordingQualityMenu::~RecordingQualityMenu()
{
    qApp->removeEventFilter(this);
}

void RecordingQualityMenu::setLabel(const QString& label)
{
    if (label_ == label)
        return;
    label_ = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

std::unique_ptr<QMenu> RecordingQualityMenu::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("RecordingQualityMenuItems"));
    const auto header = [&menu](const QString& text) {
        QAction* item = menu->addAction(text);
        item->setEnabled(false);
    };
    header(L::t(QStringLiteral("최대 해상도"), QStringLiteral("Max Resolution")));
    const RecordingResolutionCap cap = resolution_.get ? resolution_.get() : RecordingResolutionCap::native;
    for (const RecordingResolutionCap row : allCases<RecordingResolutionCap>()) {
        QAction* item = menu->addAction(displayName(row));
        item->setCheckable(true);
        item->setChecked(row == cap);
        item->setData(rawValue(row));
        connect(item, &QAction::triggered, this, [this, row] {
            if (resolution_.set)
                resolution_.set(row);
        });
    }
    menu->addSeparator();
    header(L::t(QStringLiteral("최대 FPS"), QStringLiteral("Max FPS")));
    const RecordingFrameRate fps = frameRate_.get ? frameRate_.get() : RecordingFrameRate::fps60;
    for (const RecordingFrameRate row : allCases<RecordingFrameRate>()) {
        QAction* item = menu->addAction(displayName(row));
        item->setCheckable(true);
        item->setChecked(row == fps);
        item->setData(rawValue(row));
        connect(item, &QAction::triggered, this, [this, row] {
            if (frameRate_.set)
                frameRate_.set(row);
        });
    }
    return menu;
}

void RecordingQualityMenu::openMenu()
{
    std::unique_ptr<QMenu> menu = makeMenu();
    if (menuPresenter_) {
        menuPresenter_(*menu);
        return;
    }
    menu->exec(mapToGlobal(QPoint(0, height() + 4)));
}

bool RecordingQualityMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* press = static_cast<QMouseEvent*>(event);
        auto* target = static_cast<QWidget*>(watched);
        if ((press->button() == Qt::LeftButton || press->button() == Qt::RightButton) && isVisible()
            && target->window() == window() && rect().contains(mapFromGlobal(press->globalPosition().toPoint())))
            CapturePanelHoverCard::suppressBriefly(3.0);
    }
    return false;
}

QSize RecordingQualityMenu::sizeHint() const
{
    const qreal text = QFontMetricsF(qualityMenuLabelFont()).horizontalAdvance(label_);
    const qreal width = qualityMenuHorizontalPadding * 2 + SymbolIcon::sizeForFontSize(11) + qualityMenuSpacing + text + qualityMenuSpacing
        + SymbolIcon::sizeForFontSize(8);
    return { static_cast<int>(std::ceil(width)), static_cast<int>(qualityMenuCapsuleHeight) };
}

void RecordingQualityMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(CapturePanelDesign::line(), 1));
    painter.setBrush(CapturePanelDesign::panel2());
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QColor foreground = CapturePanelDesign::textDim();
    const qreal midY = height() / 2.0;
    qreal x = qualityMenuHorizontalPadding;
    const int play = SymbolIcon::sizeForFontSize(11);
    SymbolIcon::paint(
        painter, QStringLiteral("play.rectangle.fill"), QRectF(x, midY - play / 2.0, play, play), foreground);
    x += play + qualityMenuSpacing;
    const int chevron = SymbolIcon::sizeForFontSize(8);
    const qreal textWidth = width() - qualityMenuHorizontalPadding - chevron - qualityMenuSpacing - x;
    FittedText::draw(painter, QRectF(x, 0, textWidth, height()), label_, qualityMenuLabelFont(), foreground, 0.78,
        Qt::AlignLeft | Qt::AlignVCenter);
    x += textWidth + qualityMenuSpacing;
    SymbolIcon::paint(painter, QStringLiteral("chevron.down"), QRectF(x, midY - chevron / 2.0, chevron, chevron),
        CapturePanelDesign::withOpacity(foreground, 0.7));
}

void RecordingQualityMenu::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecordingQualityMenu::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
