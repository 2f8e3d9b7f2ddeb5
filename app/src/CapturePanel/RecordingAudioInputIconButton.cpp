#include "CapturePanel/RecordingAudioInputIconButton.h"

#include "CapturePanel/AudioLevelMeterStrip.h"
#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/ChipMenu.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>

#include <QCursor>
#include <QMenu>
#include <QPainter>

RecordingAudioInputIconButton::RecordingAudioInputIconButton(
    Binding selection, Devices devices, QColor tint, AudioLevelMonitor::Environment meter, QWidget* parent)
    : QAbstractButton(parent)
    , selection_(std::move(selection))
    , devices_(std::move(devices))
    , tint_(std::move(tint))
    , monitor_(std::make_unique<AudioLevelMonitor>(std::move(meter)))
{
    setObjectName(QStringLiteral("RecordingAudioInputIconButton"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(monitor_.get(), &AudioLevelMonitor::levelChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        CapturePanelHoverCard::suppressBriefly(3.0);
        showMenu();
    });
    refresh();
}

RecordingAudioInputIconButton::~RecordingAudioInputIconButton()
{
    monitor_->stop();
}

std::optional<QString> RecordingAudioInputIconButton::selection() const
{
    return selection_.get ? selection_.get() : std::nullopt;
}

QString RecordingAudioInputIconButton::labelText() const
{
    const std::optional<QString> chosen = selection();
    if (!chosen)
        return L::t(QStringLiteral("끔"), QStringLiteral("Off"));
    const QString defaultMic = L::t(QStringLiteral("기본 마이크"), QStringLiteral("Default Mic"));
    if (*chosen == QLatin1String("default"))
        return defaultMic;
    if (devices_) {
        for (const DeviceDiscoveryCache::Device& device : devices_()) {
            if (device.uniqueID == *chosen)
                return device.localizedName;
        }
    }
    // Unplugged, or not listed: the selection stays and reads as the default microphone.
    return defaultMic;
}

QString RecordingAudioInputIconButton::iconSymbol() const
{
    const std::optional<QString> chosen = selection();
    if (!chosen)
        return QStringLiteral("mic.slash.fill");
    if (*chosen == QLatin1String("default"))
        return QStringLiteral("mic.fill");
    const QString label = labelText().toLower();
    if (label.contains(QLatin1String("iphone")) || label.contains(QStringLiteral("아이폰")))
        return QStringLiteral("iphone");
    if (label.contains(QLatin1String("macbook")) || label.contains(QLatin1String("built-in"))
        || label.contains(QStringLiteral("내장")))
        return QStringLiteral("macbook");
    return QStringLiteral("cable.connector.horizontal");
}

QColor RecordingAudioInputIconButton::effectiveTint() const
{
    const std::optional<QString> chosen = selection();
    if (!chosen)
        return CapturePanelDesign::textMute();
    if (*chosen == QLatin1String("default"))
        return tint_;
    return CapturePanelDesign::accentViolet();
}

std::unique_ptr<QMenu> RecordingAudioInputIconButton::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("RecordingAudioInputMenu"));
    const std::optional<QString> chosen = selection();
    const auto choose = [this](std::optional<QString> value) {
        return [this, value = std::move(value)] {
            if (selection_.set)
                selection_.set(value);
            refresh();
        };
    };
    ChipMenu::addItem(*menu, L::t(QStringLiteral("끔 (비디오만)"), QStringLiteral("Off (Video Only)")), !chosen,
        choose(std::nullopt));
    ChipMenu::addItem(*menu, L::t(QStringLiteral("시스템 기본"), QStringLiteral("System Default")),
        chosen == QStringLiteral("default"), choose(QStringLiteral("default")));
    const QList<DeviceDiscoveryCache::Device> devices = devices_ ? devices_() : QList<DeviceDiscoveryCache::Device> {};
    if (!devices.isEmpty()) {
        menu->addSeparator();
        for (const DeviceDiscoveryCache::Device& device : devices)
            ChipMenu::addItem(*menu, device.localizedName, chosen == device.uniqueID, choose(device.uniqueID));
    }
    return menu;
}

void RecordingAudioInputIconButton::showMenu()
{
    std::unique_ptr<QMenu> menu = makeMenu();
    if (menuPresenter_) {
        menuPresenter_(*menu);
        return;
    }
    // Opens at the pointer, as a context menu of the press.
    menu->exec(QCursor::pos());
}

void RecordingAudioInputIconButton::refresh()
{
    const QString title = L::t(QStringLiteral("마이크 입력"), QStringLiteral("Microphone Input"));
    const QString label = labelText();
    setToolTip(L::t(QStringLiteral("마이크 입력 선택"), QStringLiteral("Choose microphone input")));
    setAccessibleName(title);
    CapturePanelHoverCard::attach(this, title,
        L::t(QStringLiteral("현재: ") + label + QStringLiteral(". 선택한 입력 종류에 맞춰 아이콘이 바뀝니다."),
            QStringLiteral("Current: ") + label + QStringLiteral(". The icon updates for the selected input.")));
    const std::optional<QString> chosen = selection();
    if (isVisible() && chosen != meteredSelection_) {
        meteredSelection_ = chosen;
        monitor_->start(chosen);
    }
    update();
}

QRectF RecordingAudioInputIconButton::levelStripRect() const
{
    const int side = SymbolIcon::sizeForFontSize(14);
    const qreal top = (height() - (side + 3 + 5)) / 2.0;
    return { 6, top + side + 3, width() - 12.0, 5 };
}

void RecordingAudioInputIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = selection().has_value();
    const QColor accent = effectiveTint();
    if (on) {
        painter.setPen(QPen(CapturePanelDesign::withOpacity(accent, hovering_ ? 0.62 : 0.42), 1));
        painter.setBrush(CapturePanelDesign::withOpacity(accent, hovering_ ? 0.2 : 0.14));
    } else {
        painter.setPen(QPen(CapturePanelDesign::line(), 1));
        painter.setBrush(hovering_ ? CapturePanelDesign::panel3() : CapturePanelDesign::panel2());
    }
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const int side = SymbolIcon::sizeForFontSize(14);
    const qreal stack = on ? side + 3 + 5 : side;
    const qreal top = (height() - stack) / 2.0;
    SymbolIcon::paint(painter, iconSymbol(), QRectF(width() / 2.0 - side / 2.0, top, side, side), accent);
    if (on)
        AudioLevelMeterStrip::paint(painter, levelStripRect(), monitor_->level(), accent, 4);
}

void RecordingAudioInputIconButton::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecordingAudioInputIconButton::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RecordingAudioInputIconButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    meteredSelection_ = selection();
    monitor_->start(meteredSelection_);
}

void RecordingAudioInputIconButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    monitor_->stop();
    meteredSelection_.reset();
}
