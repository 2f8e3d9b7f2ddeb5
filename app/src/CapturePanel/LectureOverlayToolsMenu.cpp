#include "CapturePanel/LectureOverlayToolsMenu.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/FittedText.h"
#include <QuorlinCore/Design/SymbolIcon.h>

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/L.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal toolsMenuCapsuleHeight = 26;
constexpr qreal toolsMenuHorizontalPadding = 9;
constexpr qreal toolsMenuSpacing = 6;

QFont toolsMenuLabelFont()
{
    return CapturePanelDesign::font(11, QFont::Bold);
}

int sparklesSide()
{
    return SymbolIcon::sizeForFontSize(10.5);
}
int chevronSide()
{
    return SymbolIcon::sizeForFontSize(8);
}

bool isOn(const LectureOverlayToolsMenu::Switch& s)
{
    return s.get && s.get();
}

} // namespace

LectureOverlayToolsMenu::LectureOverlayToolsMenu(
    Switch cursorOn, Switch laserOn, Switch clickOn, Switch keyOn, QWidget* parent)
    : QAbstractButton(parent)
    , cursorOn_(std::move(cursorOn))
    , laserOn_(std::move(laserOn))
    , clickOn_(std::move(clickOn))
    , keyOn_(std::move(keyOn))
{
    setObjectName(QStringLiteral("LectureOverlayToolsMenu"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
    connect(this, &QAbstractButton::clicked, this, &LectureOverlayToolsMenu::openMenu);
}

LectureOverlayToolsMenu::~LectureOverlayToolsMenu() = default;

int LectureOverlayToolsMenu::activeCount() const
{
    return int(isOn(cursorOn_)) + int(isOn(laserOn_)) + int(isOn(clickOn_)) + int(isOn(keyOn_));
}

QColor LectureOverlayToolsMenu::foregroundColor() const
{
    return activeCount() > 0 ? QuorlinPalette::subToolKeyClick() : CapturePanelDesign::textDim();
}

QColor LectureOverlayToolsMenu::outlineColor() const
{
    return activeCount() > 0 ? CapturePanelDesign::withOpacity(QuorlinPalette::subToolKeyClick(), 0.38)
                             : CapturePanelDesign::line();
}

QString LectureOverlayToolsMenu::labelText() const
{
    return L::t(QStringLiteral("커서/키 효과"), QStringLiteral("Cursor/Key Effects"));
}

std::unique_ptr<QMenu> LectureOverlayToolsMenu::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("LectureOverlayToolsMenuItems"));
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
                                       "QMenu::item { padding: 5px 14px 5px 8px; border-radius: 5px; }"
                                       "QMenu::item:selected { background: %4; }"
                                       "QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
                            .arg(CapturePanelDesign::panel().name(), CapturePanelDesign::text().name(),
                                CapturePanelDesign::line().name(), CapturePanelDesign::panel3().name()));
    const auto add = [this, &menu](const QString& text, const QString& symbol, const Switch& binding) {
        // A styled menu draws no check box beside an icon: an effect that is on carries a check
        // mark ahead of its name.
        const QString shown = (isOn(binding) ? QStringLiteral("✓ ") : QStringLiteral("    ")) + text;
        QAction* item = menu->addAction(
            QIcon(SymbolIcon::pixmap(symbol, 14, CapturePanelDesign::text(), devicePixelRatioF())), shown);
        item->setCheckable(true);
        item->setChecked(isOn(binding));
        connect(item, &QAction::triggered, this, [this, binding](bool) {
            if (binding.set)
                binding.set(!isOn(binding));
            refresh();
        });
    };
    add(L::t(QStringLiteral("커서 헤일로"), QStringLiteral("Cursor Halo")), QStringLiteral("cursorarrow.rays"),
        cursorOn_);
    add(L::t(QStringLiteral("레이저 포인터"), QStringLiteral("Laser Pointer")), QStringLiteral("scope"), laserOn_);
    menu->addSeparator();
    add(L::t(QStringLiteral("클릭 표시"), QStringLiteral("Click Display")), QStringLiteral("cursorarrow.click.2"),
        clickOn_);
    add(L::t(QStringLiteral("키 표시"), QStringLiteral("Key Display")), QStringLiteral("keyboard"), keyOn_);
    return menu;
}

void LectureOverlayToolsMenu::openMenu()
{
    std::unique_ptr<QMenu> menu = makeMenu();
    if (menuPresenter_) {
        menuPresenter_(*menu);
        return;
    }
    menu->exec(mapToGlobal(QPoint(0, height() + 4)));
}

void LectureOverlayToolsMenu::refresh()
{
    setToolTip(
        L::t(QStringLiteral("포인터·클릭·키 표시 효과"), QStringLiteral("Pointer, click, and key display effects")));
    CapturePanelHoverCard::attach(this, L::t(QStringLiteral("강의 효과"), QStringLiteral("Lecture Effects")),
        L::t(QStringLiteral("커서 헤일로, 레이저 포인터, 클릭 표시, 키 표시를 드롭다운에서 켜고 끕니다."),
            QStringLiteral(
                "Turn cursor halo, laser pointer, click display, and key display on or off from this menu.")));
    setAccessibleName(labelText());
    updateGeometry();
    update();
}

QSize LectureOverlayToolsMenu::sizeHint() const
{
    const qreal text = QFontMetricsF(toolsMenuLabelFont()).horizontalAdvance(labelText());
    const qreal width = toolsMenuHorizontalPadding * 2 + sparklesSide() + toolsMenuSpacing + text + toolsMenuSpacing + chevronSide();
    return { static_cast<int>(std::ceil(width)), static_cast<int>(toolsMenuCapsuleHeight) };
}

void LectureOverlayToolsMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(outlineColor(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(hovering_ ? CapturePanelDesign::panel3() : CapturePanelDesign::panel2());
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QColor foreground = foregroundColor();
    const qreal midY = rect().height() / 2.0;
    qreal x = toolsMenuHorizontalPadding;
    const int sparkles = sparklesSide();
    SymbolIcon::paint(
        painter, QStringLiteral("sparkles"), QRectF(x, midY - sparkles / 2.0, sparkles, sparkles), foreground);
    x += sparkles + toolsMenuSpacing;
    const int chevron = chevronSide();
    const qreal textWidth = rect().width() - toolsMenuHorizontalPadding - chevron - toolsMenuSpacing - x;
    FittedText::draw(painter, QRectF(x, 0, textWidth, rect().height()), labelText(), toolsMenuLabelFont(), foreground, 0.82,
        Qt::AlignLeft | Qt::AlignVCenter);
    x += textWidth + toolsMenuSpacing;
    SymbolIcon::paint(painter, QStringLiteral("chevron.down"), QRectF(x, midY - chevron / 2.0, chevron, chevron),
        CapturePanelDesign::withOpacity(foreground, 0.68));
}

void LectureOverlayToolsMenu::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LectureOverlayToolsMenu::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void LectureOverlayToolsMenu::mousePressEvent(QMouseEvent* event)
{
    // A press on the capsule keeps hover cards from covering the menu that is about to open.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        CapturePanelHoverCard::suppressBriefly(3.0);
    QAbstractButton::mousePressEvent(event);
}
