#include "Presentation/BottomChrome/BottomBarView.h"

#include "Drawing/Toolbar/ChromePainting.h"
#include "Presentation/BottomChrome/PresentationStandbyEditor.h"
#include "Presentation/PresentationPageModel.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>

#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace CP = ChromePainting;

namespace {

constexpr qreal panelHeight = 60;
constexpr qreal buttonHeight = 32;

// A symbol and a text on a rounded face (the strip switch, Load, the present button).
ChromeItem labelButton(const QString& id, const QString& symbol, const QString& text, const QColor& fill,
    const QColor& content, qreal opacity)
{
    const QFont font = CP::systemFont(12, QFont::DemiBold);
    const qreal textWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    ChromeItem item;
    item.id = id;
    item.rect = QRectF(0, 0, 11 + 14 + 6 + textWidth + 11, buttonHeight);
    item.paint = [symbol, text, fill, content, opacity, font, textWidth](QPainter& painter, const QRectF& rect, bool) {
        painter.save();
        painter.setOpacity(opacity);
        CP::roundedRect(painter, rect, 9, fill);
        CP::symbol(painter, symbol, QPointF(rect.left() + 11 + 7, rect.center().y()), 12, content);
        CP::text(painter, QRectF(rect.left() + 11 + 14 + 6, rect.top(), textWidth + 1, rect.height()), text, font,
            content, Qt::AlignLeft | Qt::AlignVCenter);
        painter.restore();
    };
    return item;
}

} // namespace

BottomBarView::BottomBarView(AppSettings& settings, qreal width, Actions actions, QWidget* parent)
    : ChromeItemSurface(parent)
    , settings_(settings)
    , width_(width)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("presentationBottomBar"));
    connect(this, &ChromeItemSurface::rebuilt, this, &BottomBarView::contentOutlineChanged);
    connect(&settings_, &AppSettings::objectWillChange, this, &BottomBarView::scheduleRebuild);
    rebuild();
}

BottomBarView::~BottomBarView()
{
    delete standbyPopup_.data();
}

void BottomBarView::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

void BottomBarView::setBarWidth(qreal width)
{
    if (qFuzzyCompare(width, width_))
        return;
    width_ = width;
    rebuild();
}

PresentationOutputControlState BottomBarView::presentControlState() const
{
    return PresentationOutputControlState::forDisplays(
        settings_.lecturePresentationActive(), settings_.presenterDisplayID(), settings_.controlDisplayID());
}

QString BottomBarView::pagesLeftText(int pagesLeft)
{
    return L::t(QStringLiteral("%d장 남음"), QStringLiteral("%d pages left"))
        .replace(QStringLiteral("%d"), QString::number(pagesLeft));
}

PresentationStandbyEditor* BottomBarView::standbyEditor() const
{
    return standbyPopup_ ? standbyPopup_->findChild<PresentationStandbyEditor*>() : nullptr;
}

void BottomBarView::setStandbyEditorOpen(bool open)
{
    if (!open) {
        if (standbyPopup_)
            standbyPopup_->close();
        return;
    }
    if (standbyPopup_)
        return;
    // A focused panel of its own above the chrome (not a grabbing popup), so typing reaches it
    // like the chrome panels' keys; a click elsewhere or Escape closes it.
    auto* frame = new QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::NoDropShadowWindowHint);
    frame->setObjectName(QStringLiteral("standbyEditorPopover"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setPalette(appearancePalette(settings_.lectureChromeTheme()));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* editor = new PresentationStandbyEditor(settings_, frame);
    layout->addWidget(editor);
    frame->adjustSize();
    const QSize size = frame->sizeHint();
    frame->resize(size);
    // Shaped, so the corners never show black without a compositing manager.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 14, 14);
    frame->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    // The bar lies at the bottom of the display: the editor opens above its button.
    const QRectF anchor = itemRect(QStringLiteral("presentOptions")).value_or(QRectF());
    const QPoint anchorTop = mapToGlobal(QPoint(int(anchor.center().x()), int(anchor.top())));
    int x = anchorTop.x() - size.width() / 2;
    int y = anchorTop.y() - size.height() - 8;
    if (QScreen* screen = QGuiApplication::screenAt(anchorTop)) {
        const QRect visible = screen->availableGeometry();
        x = std::clamp(x, visible.left() + 8, std::max(visible.left() + 8, visible.right() - size.width() - 8));
        y = std::max(y, visible.top() + 8);
    }
    frame->move(x, y);
    standbyPopup_ = frame;
    // While it is open, letters are typed text, not tool keys.
    settings_.setDrawTextEditingActive(true);
    connect(frame, &QObject::destroyed, this, [this] {
        qApp->removeEventFilter(this);
        settings_.setDrawTextEditingActive(false);
        scheduleRebuild();
    });
    qApp->installEventFilter(this);
    WindowStacker::shared().setLevel(frame, WindowLevel::presentationRightCapsule);
    WindowStacker::shared().orderFront(frame);
    WindowStacker::shared().activate(frame);
    editor->titleField()->setFocus();
}

bool BottomBarView::eventFilter(QObject* watched, QEvent* event)
{
    if (!standbyPopup_ || !standbyPopup_->isVisible() || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && widget->window() == standbyPopup_
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        standbyPopup_->close();
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress || widget->window() == standbyPopup_)
        return false;
    // The options button closes it itself (its click toggles).
    if (widget == this) {
        const auto options = itemRect(QStringLiteral("presentOptions"));
        if (options && options->contains(static_cast<QMouseEvent*>(event)->position()))
            return false;
    }
    standbyPopup_->close();
    return false;
}

void BottomBarView::build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    const QColor ink = chrome.ink();
    const int pages = PresentationPageModel::pageCount(settings_);
    const int current = PresentationPageModel::currentPage(settings_);
    const int shown = PresentationPageModel::shownIndex(settings_);
    const bool deck = settings_.lectureTheme() == LectureTheme::slideDeck;
    size = QSizeF(width_, panelHeight);
    const QRectF bar(0, (panelHeight - barHeight) / 2, width_, barHeight);
    outline.addRoundedRect(bar, 14, 14);

    struct Placed {
        ChromeItem item;
        qreal spacingBefore;
    };
    QList<Placed> row;
    auto add = [&](ChromeItem item, qreal spacingBefore = 10) { row.append({ std::move(item), spacingBefore }); };
    auto divider = [&] {
        ChromeItem line;
        line.id = QStringLiteral("divider.%1").arg(row.size());
        line.rect = QRectF(0, 0, 1, 18);
        line.paint
            = [stroke = chrome.line()](QPainter& painter, const QRectF& rect, bool) { painter.fillRect(rect, stroke); };
        add(line);
    };
    auto navButton = [&](const QString& id, const QString& symbol, const QString& tooltip, int target, bool enabled) {
        ChromeItem item;
        item.id = id;
        item.rect = QRectF(0, 0, 32, 32);
        item.bubbleTooltip = tooltip;
        item.enabled = enabled;
        item.action = [this, target] {
            if (actions_.goToPage)
                actions_.goToPage(target);
        };
        item.paint = [symbol, ink, enabled](QPainter& painter, const QRectF& rect, bool) {
            painter.save();
            painter.setOpacity(enabled ? 1.0 : 0.35);
            CP::symbol(painter, symbol, rect.center(), 13, ink);
            painter.restore();
        };
        return item;
    };

    // 1. Page buttons and counter, from two pages on.
    if (pages >= 2) {
        add(navButton(QStringLiteral("previousPage"), QStringLiteral("chevron.left"),
                L::t(QStringLiteral("이전 페이지"), QStringLiteral("Previous page")), shown - 1, shown > 0),
            0);
        add(navButton(QStringLiteral("nextPage"), QStringLiteral("chevron.right"),
                L::t(QStringLiteral("다음 페이지"), QStringLiteral("Next page")), shown + 1,
                !(deck && shown >= pages - 1)),
            2);
        const QFont currentFont = CP::systemFont(13, QFont::Bold, true);
        const QFont slashFont = CP::systemFont(12, QFont::Medium, true);
        const QFont countFont = CP::systemFont(13, QFont::DemiBold, true);
        const QString currentText = QString::number(current);
        const QString countText = QString::number(pages);
        const qreal a = std::ceil(QFontMetricsF(currentFont).horizontalAdvance(currentText));
        const qreal b = std::ceil(QFontMetricsF(slashFont).horizontalAdvance(QStringLiteral("/")));
        const qreal c = std::ceil(QFontMetricsF(countFont).horizontalAdvance(countText));
        ChromeItem counter;
        counter.id = QStringLiteral("pageCounter");
        counter.rect = QRectF(0, 0, a + 3 + b + 3 + c, 32);
        counter.bubbleTooltip = pagesLeftText(std::max(pages - current, 0));
        counter.paint = [=, muted = chrome.muted()](QPainter& painter, const QRectF& rect, bool) {
            qreal x = rect.left();
            CP::text(painter, QRectF(x, rect.top(), a + 1, rect.height()), currentText, currentFont, ink,
                Qt::AlignLeft | Qt::AlignVCenter);
            x += a + 3;
            CP::text(painter, QRectF(x, rect.top(), b + 1, rect.height()), QStringLiteral("/"), slashFont, muted,
                Qt::AlignLeft | Qt::AlignVCenter);
            x += b + 3;
            CP::text(painter, QRectF(x, rect.top(), c + 1, rect.height()), countText, countFont, muted,
                Qt::AlignLeft | Qt::AlignVCenter);
        };
        add(counter);
        divider();
    }

    // 2. The strip switch.
    const bool open = settings_.blackboardOverlayOpen();
    ChromeItem strip = labelButton(QStringLiteral("thumbnails"), QStringLiteral("rectangle.grid.2x2"),
        L::t(QStringLiteral("슬라이드"), QStringLiteral("Slides")), open ? chrome.accent() : chrome.panel2(),
        open ? QColor(Qt::white) : ink, 1.0);
    strip.bubbleTooltip = open ? L::t(QStringLiteral("썸네일 닫기"), QStringLiteral("Close thumbnails"))
                               : L::t(QStringLiteral("슬라이드 썸네일 열기"), QStringLiteral("Open slide thumbnails"));
    strip.action = [this] {
        settings_.setBlackboardOverlayOpen(!settings_.blackboardOverlayOpen());
        if (actions_.scheduleBottomChromeResize)
            actions_.scheduleBottomChromeResize();
    };
    add(strip, row.isEmpty() ? 0 : 10);

    // 3. Load.
    ChromeItem load = labelButton(QStringLiteral("load"), QStringLiteral("square.and.arrow.down"),
        L::t(QStringLiteral("불러오기"), QStringLiteral("Load")), chrome.panel2(), ink, 1.0);
    load.bubbleTooltip = L::t(QStringLiteral("슬라이드 덱 불러오기"), QStringLiteral("Load slide deck"));
    load.action = [this] {
        if (actions_.onOpenDeck)
            actions_.onOpenDeck();
    };
    add(load);
    divider();

    // 5. The audience-screen button and the standby editor's button.
    const PresentationOutputControlState state = presentControlState();
    const bool active = state.isActive;
    ChromeItem present = labelButton(QStringLiteral("present"), state.iconSystemName(), state.title(),
        active ? chrome.accent() : chrome.panel2(),
        active ? QColor(Qt::white) : (state.canToggle() ? ink : chrome.muted()), state.canToggle() ? 1.0 : 0.72);
    present.bubbleTooltip = state.tooltip();
    // Disabled without a second display, yet its tooltip still says why.
    present.action = [this] {
        if (presentControlState().canToggle() && actions_.onToggleOutput)
            actions_.onToggleOutput();
    };
    add(present);
    ChromeItem options;
    options.id = QStringLiteral("presentOptions");
    options.rect = QRectF(0, 0, 32, 32);
    options.bubbleTooltip = L::t(QStringLiteral("발표 대기 화면 메시지"), QStringLiteral("Standby screen message"));
    options.action = [this] { setStandbyEditorOpen(!standbyPopup_); };
    options.paint = [chrome, ink](QPainter& painter, const QRectF& rect, bool) {
        CP::roundedRect(painter, rect.adjusted(0.5, 0.5, -0.5, -0.5), 9, chrome.panel2(), chrome.line());
        CP::symbol(painter, QStringLiteral("megaphone.fill"), rect.center(), 13, ink);
    };
    add(options, 6);
    divider();

    // 7. Exit.
    ChromeItem exit;
    exit.id = QStringLiteral("exit");
    exit.rect = QRectF(0, 0, 32, 32);
    exit.bubbleTooltip = L::t(QStringLiteral("발표 모드 종료"), QStringLiteral("Exit presentation mode"));
    exit.action = [this] {
        if (actions_.onClose)
            actions_.onClose();
    };
    exit.paint = [chrome, ink](QPainter& painter, const QRectF& rect, bool) {
        CP::roundedRect(painter, rect, 9, chrome.panel2());
        CP::symbol(painter, QStringLiteral("xmark"), rect.center(), 12, ink);
    };
    add(exit);

    qreal total = 0;
    for (qsizetype i = 0; i < row.size(); ++i)
        total += row[i].item.rect.width() + (i > 0 ? row[i].spacingBefore : 0);
    qreal x = std::max(qreal(12), (width_ - total) / 2);
    for (qsizetype i = 0; i < row.size(); ++i) {
        ChromeItem item = row[i].item;
        if (i > 0)
            x += row[i].spacingBefore;
        item.rect.moveTopLeft(QPointF(x, bar.center().y() - item.rect.height() / 2));
        x += item.rect.width();
        items.append(item);
    }
}

void BottomBarView::paintBackground(QPainter& painter)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    const QRectF bar(0.5, (height() - barHeight) / 2 + 0.5, width() - 1, barHeight - 1);
    CP::roundedRect(painter, bar, 14, chrome.panel(), chrome.line());
}
