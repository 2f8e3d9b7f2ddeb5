#include "Presentation/PresentationCompactBar.h"

#include "Presentation/PresentationPageModel.h"
#include "Presentation/PresentationStageGeometry.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>
#include <QuorlinLectureKit/Chrome/PresentationPointerEffectItem.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

CompactCircleButton::CompactCircleButton(const QString& symbol, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
{
    setToolTip(tooltip);
    setFixedSize(38, 38);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CompactCircleButton::setSelectedLook(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void CompactCircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? QColor(Qt::white) : QColor(255, 255, 255, int(0.06 * 255)));
    painter.drawEllipse(QRectF(rect()));
    QColor ink = selected_ ? QColor(Qt::black) : QColor(Qt::white);
    if (!isEnabled())
        ink.setAlphaF(0.3);
    const qreal side = SymbolIcon::sizeForFontSize(13);
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    if (symbol_ == QLatin1String("chevron.left") || symbol_ == QLatin1String("chevron.right")) {
        // Drawn here: the symbol set has no chevrons.
        const qreal dx = symbol_ == QLatin1String("chevron.left") ? 1 : -1;
        const QPointF c = box.center();
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QPointF points[] = { c + QPointF(dx * 3, -6), c + QPointF(-dx * 3, 0), c + QPointF(dx * 3, 6) };
        painter.drawPolyline(points, 3);
        return;
    }
    SymbolIcon::paint(painter, symbol_, box, ink);
}

PresentationCompactBar::PresentationCompactBar(AppSettings* settings, Actions actions, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("compactControlsBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(int(PresentationStageGeometry::compactBarHeight));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(6);

    const auto wake = [this] {
        if (actions_.wake)
            actions_.wake();
    };
    auto* previous = addButton(QStringLiteral("previousPage"), QStringLiteral("chevron.left"),
        L::t(QStringLiteral("이전 페이지"), QStringLiteral("Previous page")));
    connect(previous, &QAbstractButton::clicked, this, [this, wake] {
        wake();
        if (settings_ && actions_.goToPage)
            actions_.goToPage(PresentationPageModel::shownIndex(*settings_) - 1);
    });
    auto* next = addButton(QStringLiteral("nextPage"), QStringLiteral("chevron.right"),
        L::t(QStringLiteral("다음 페이지"), QStringLiteral("Next page")));
    connect(next, &QAbstractButton::clicked, this, [this, wake] {
        wake();
        if (settings_ && actions_.goToPage)
            actions_.goToPage(PresentationPageModel::shownIndex(*settings_) + 1);
    });
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    QFont font = pageLabel_->font();
    font.setPointSizeF(12);
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    pageLabel_->setFont(font);
    pageLabel_->setMinimumWidth(64 + 8);
    pageLabel_->setAlignment(Qt::AlignCenter);
    pageLabel_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 217); padding: 0 4px;"));
    layout->addWidget(pageLabel_);
    addSeparator();

    struct ToolButton {
        const char* name;
        const char* symbol;
        DrawingTool tool;
    };
    const auto addTool = [this, wake](const ToolButton& entry) {
        auto* button = addButton(QString::fromLatin1(entry.name), QString::fromLatin1(entry.symbol),
            displayNameWithPrimaryShortcut(entry.tool));
        connect(button, &QAbstractButton::clicked, this, [this, wake, tool = entry.tool] {
            if (settings_)
                settings_->setDrawTool(tool);
            wake();
        });
    };
    addTool({ "tool.select", "cursorarrow", DrawingTool::select });
    addTool({ "tool.brush", "pencil.tip", DrawingTool::brush });
    addTool({ "tool.highlighter", "highlighter", DrawingTool::highlighter });
    for (const PresentationPointerEffectItem& item : PresentationPointerEffectItem::items()) {
        auto* button = addButton(QStringLiteral("effect.") + item.icon, item.icon, item.displayNameWithShortcut());
        connect(button, &QAbstractButton::clicked, this, [this, wake, effect = item.effect] {
            if (settings_) {
                settings_->setPresentationPointerEffect(
                    settings_->presentationPointerEffect() == effect ? PresentationPointerEffect::none : effect);
            }
            wake();
        });
    }
    addTool({ "tool.eraser", "eraser", DrawingTool::eraser });
    auto* clear = addButton(QStringLiteral("clearAll"), QStringLiteral("trash"),
        L::t(QStringLiteral("전체 지우기"), QStringLiteral("Clear all")));
    connect(clear, &QAbstractButton::clicked, this, [wake] {
        wake();
        DrawingCanvasNotifications::shared().postClearAll();
    });
    addSeparator();
    auto* exit = addButton(QStringLiteral("exit"), QStringLiteral("xmark"),
        L::t(QStringLiteral("발표 모드 종료"), QStringLiteral("Exit presentation mode")));
    // Exit does not wake the bar.
    connect(exit, &QAbstractButton::clicked, this, [this] {
        if (actions_.close)
            actions_.close();
    });

    if (settings_) {
        connect(settings_, &AppSettings::objectWillChange, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { refresh(); }, Qt::QueuedConnection);
        });
    }
    refresh();
}

CompactCircleButton* PresentationCompactBar::addButton(
    const QString& name, const QString& symbol, const QString& tooltip)
{
    auto* button = new CompactCircleButton(symbol, tooltip, this);
    button->setObjectName(name);
    layout()->addWidget(button);
    return button;
}

void PresentationCompactBar::addSeparator()
{
    auto* holder = new QWidget(this);
    holder->setFixedSize(9, 22);
    auto* line = new QWidget(holder);
    line->setGeometry(4, 0, 1, 22);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 41);"));
    layout()->addWidget(holder);
}

CompactCircleButton* PresentationCompactBar::button(const QString& objectName) const
{
    return findChild<CompactCircleButton*>(objectName);
}

QString PresentationCompactBar::pageLabelText() const
{
    return pageLabel_->text();
}

void PresentationCompactBar::refresh()
{
    if (!settings_)
        return;
    const int count = PresentationPageModel::pageCount(*settings_);
    const int shown = PresentationPageModel::shownIndex(*settings_);
    pageLabel_->setText(
        PresentationStageGeometry::compactPageLabel(PresentationPageModel::currentPage(*settings_), count));
    const auto tips = [](CompactCircleButton* button, const QString& text) {
        // The page buttons show their tooltip only while enabled.
        button->setToolTip(button->isEnabled() ? text : QString());
    };
    CompactCircleButton* previous = button(QStringLiteral("previousPage"));
    previous->setEnabled(count > 0 && shown > 0);
    tips(previous, L::t(QStringLiteral("이전 페이지"), QStringLiteral("Previous page")));
    CompactCircleButton* next = button(QStringLiteral("nextPage"));
    next->setEnabled(!PresentationStageGeometry::compactNextDisabled(settings_->lectureTheme(), shown, count));
    tips(next, L::t(QStringLiteral("다음 페이지"), QStringLiteral("Next page")));
    const DrawingTool tool = settings_->drawTool();
    button(QStringLiteral("tool.select"))->setSelectedLook(tool == DrawingTool::select);
    button(QStringLiteral("tool.brush"))->setSelectedLook(tool == DrawingTool::brush);
    button(QStringLiteral("tool.highlighter"))->setSelectedLook(tool == DrawingTool::highlighter);
    button(QStringLiteral("tool.eraser"))->setSelectedLook(tool == DrawingTool::eraser);
    for (const PresentationPointerEffectItem& item : PresentationPointerEffectItem::items())
        button(QStringLiteral("effect.") + item.icon)
            ->setSelectedLook(settings_->presentationPointerEffect() == item.effect);
}

void PresentationCompactBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    // A dark fill stands in for the blur material, which the desktop does not offer.
    painter.setPen(QPen(QColor(255, 255, 255, int(0.1 * 255)), 1));
    painter.setBrush(QColor(0, 0, 0, int(0.55 * 255)));
    painter.drawRoundedRect(capsule, radius, radius);
}
