#include "StatusItem/FloatingStatusHandle.h"

#include "CapturePanel/QuorlinHeaderLogo.h"

#include <QuorlinCore/Defaults/UserDefaults.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The time code: 12-pixel semibold, with digits of one width.
QFont handleTitleFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    return font;
}

// The controls are glyphs: "Ⅱ" pause, "▶" resume, "■" stop, bold 11 pixels.
QFont controlFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

constexpr qreal controlWidth = 11;
const QColor handleRecordingRed(255, 59, 48);
const QColor pausedOrange(255, 149, 0);
const QColor resumeGreen(52, 199, 89);

} // namespace

class FloatingStatusHandleWidget : public QWidget {
public:
    explicit FloatingStatusHandleWidget(FloatingStatusHandle* owner)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
        , owner_(owner)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("QuorlinStatusHandle"));
        setWindowTitle(QStringLiteral("Quorlin"));
        setFixedSize(FloatingStatusHandle::side, FloatingStatusHandle::side);
    }

    QIcon icon;
    QPointer<QuorlinHeaderLogo> logo;
    std::optional<StatusHandle::RecordingTitle> title;
    // Painted since it was last shown: the server has mapped it at least once.
    bool paintedSinceShow = false;

protected:
    void showEvent(QShowEvent*) override { paintedSinceShow = false; }

    void paintEvent(QPaintEvent*) override
    {
        paintedSinceShow = true;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 24, 28, 220));
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 7, 7);
        const QRect square(0, 0, FloatingStatusHandle::side, FloatingStatusHandle::side);
        if (!logo)
            icon.paint(&painter, square.adjusted(3, 3, -3, -3));
        if (!title)
            return;
        // The time code after the logo, then pause/resume and stop centred in their click areas.
        painter.setFont(handleTitleFont());
        painter.setPen(title->paused ? pausedOrange : handleRecordingRed);
        const QRectF text(square.right() + 1, 0, width() - 42 - square.width(), height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title->timeCode);
        painter.setFont(controlFont());
        const auto control = [&](qreal centreX, const QString& glyph, const QColor& colour) {
            painter.setPen(colour);
            painter.drawText(QRectF(centreX - 9, 0, 18, height()), Qt::AlignCenter, glyph);
        };
        control(width() - 33, title->paused ? QStringLiteral("\u25B6") : QStringLiteral("\u2161"),
            title->paused ? resumeGreen : pausedOrange);
        control(width() - 12, QStringLiteral("\u25A0"), handleRecordingRed);
    }

public:
    void setShowsLogo(bool shows)
    {
        if (shows && !logo) {
            // 22 points, white, still body, its eyes aimed from the top of the pointer's screen.
            logo = new QuorlinHeaderLogo(22, QColor(Qt::white), true, CursorReferenceMode::cursorScreenMenuBar, this);
            logo->move((width() - logo->width()) / 2, (height() - logo->height()) / 2);
            logo->show();
        } else if (!shows && logo) {
            delete logo.data();
        }
        update();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            pressOffset_ = event->globalPosition().toPoint() - pos();
        dragging_ = false;
    }

    // A left drag moves the handle (kept inside the work area); it is no click.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || !pressOffset_)
            return;
        const QPoint wanted = event->globalPosition().toPoint() - *pressOffset_;
        if (!dragging_ && (wanted - pos()).manhattanLength() < dragThreshold)
            return;
        dragging_ = true;
        move(FloatingStatusHandle::keptInWorkArea(wanted, size()));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool dragged = std::exchange(dragging_, false);
        if (event->button() == Qt::LeftButton)
            pressOffset_.reset();
        if (dragged) {
            FloatingStatusHandle::rememberPosition(pos() + QPoint(width() - FloatingStatusHandle::side, 0));
            return;
        }
        if (!rect().contains(event->position().toPoint()))
            return;
        if (event->button() == Qt::LeftButton && title) {
            if (const auto control = FloatingStatusHandle::recordingControlAt(event->position(), width())) {
                emit owner_->recordingControlClicked(*control);
                return;
            }
        }
        if (event->button() == Qt::LeftButton)
            emit owner_->leftClicked();
        else if (event->button() == Qt::RightButton)
            emit owner_->rightClicked();
    }

private:
    static constexpr int dragThreshold = 4;
    FloatingStatusHandle* owner_;
    std::optional<QPoint> pressOffset_;
    bool dragging_ = false;
};

FloatingStatusHandle::FloatingStatusHandle(QObject* parent)
    : StatusHandle(parent)
{
}

FloatingStatusHandle::~FloatingStatusHandle()
{
    delete widget_.data();
}

QWidget* FloatingStatusHandle::widget() const
{
    return widget_.data();
}

void FloatingStatusHandle::show()
{
    if (!widget_) {
        widget_ = new FloatingStatusHandleWidget(this);
        widget_->icon = icon_;
        widget_->setShowsLogo(showsLogo_);
        widget_->setToolTip(toolTip_);
    }
    place();
    applyTitle();
    if (!widget_->isVisible())
        shownAt_.start();
    widget_->show();
    widget_->raise();
    // An unmap by someone else reaches us as the window's loss of exposure, while the widget
    // still counts as shown.
    if (QWindow* window = widget_->windowHandle()) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

bool FloatingStatusHandle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && widget_ && watched == widget_->windowHandle() && widget_->isVisible()
        && !widget_->windowHandle()->isExposed())
        emit mayHaveDetached();
    return StatusHandle::eventFilter(watched, event);
}

void FloatingStatusHandle::remove()
{
    if (widget_)
        widget_->hide();
}

bool FloatingStatusHandle::isAttached() const
{
    // A handle unmapped behind Qt's back still counts as visible to Qt, but is no longer exposed.
    // One just shown and not yet mapped by the server is on its way, not gone.
    if (!widget_ || !widget_->isVisible() || !widget_->windowHandle())
        return false;
    if (widget_->windowHandle()->isExposed())
        return true;
    return !widget_->paintedSinceShow && shownAt_.isValid() && shownAt_.elapsed() < firstExposeGraceMs;
}

QRect FloatingStatusHandle::anchorRect() const
{
    return widget_ ? widget_->frameGeometry() : QRect();
}

void FloatingStatusHandle::setIcon(const QIcon& icon)
{
    icon_ = icon;
    showsLogo_ = false;
    if (widget_) {
        widget_->icon = icon;
        widget_->setShowsLogo(false);
    }
}

void FloatingStatusHandle::showLogo()
{
    showsLogo_ = true;
    if (widget_)
        widget_->setShowsLogo(true);
}

QuorlinHeaderLogo* FloatingStatusHandle::logo() const
{
    return widget_ ? widget_->logo.data() : nullptr;
}

void FloatingStatusHandle::setToolTip(const QString& text)
{
    toolTip_ = text;
    if (widget_)
        widget_->setToolTip(text);
}

std::optional<StatusHandle::RecordingControl> FloatingStatusHandle::recordingControlAt(const QPointF& point, int width)
{
    const auto within = [&](qreal from, qreal to) { return point.x() >= width - from && point.x() < width - to; };
    if (within(21, 3))
        return RecordingControl::stopRecording;
    if (within(42, 24))
        return RecordingControl::pauseOrResume;
    return std::nullopt;
}

int FloatingStatusHandle::titledWidth(const RecordingTitle& title)
{
    // " <time code>", two spaces, the pause/resume control, two spaces, the stop control.
    const QFontMetricsF text(handleTitleFont());
    const qreal runs = text.horizontalAdvance(QStringLiteral(" ") + title.timeCode)
        + 2 * text.horizontalAdvance(QStringLiteral("  ")) + 2 * controlWidth;
    return int(std::ceil(runs)) + 18 + 24;
}

void FloatingStatusHandle::setRecordingTitle(const std::optional<RecordingTitle>& title)
{
    title_ = title;
    applyTitle();
}

void FloatingStatusHandle::applyTitle()
{
    if (!widget_)
        return;
    const int width = title_ ? std::max(side, titledWidth(*title_)) : side;
    widget_->title = title_;
    if (width != widget_->width()) {
        // The right edge stays where it was, inside the work area.
        const int right = widget_->x() + widget_->width();
        widget_->setFixedSize(width, side);
        widget_->move(keptInWorkArea(QPoint(right - width, widget_->y()), widget_->size()));
    }
    widget_->update();
}

namespace {
const QString positionKey = QStringLiteral("quorlinStatusHandlePosition");
} // namespace

QPoint FloatingStatusHandle::keptInWorkArea(const QPoint& topLeft, const QSize& size)
{
    // The work area (the desktop without its panels) of the screen nearest to the point.
    const QRect wanted(topLeft, size);
    const QScreen* nearest = QGuiApplication::primaryScreen();
    int best = -1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(wanted);
        const int area = overlap.isValid() ? overlap.width() * overlap.height() : 0;
        if (area > best) {
            best = area;
            nearest = screen;
        }
    }
    if (!nearest)
        return topLeft;
    const QRect area = nearest->availableGeometry();
    return QPoint(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)),
        std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
}

void FloatingStatusHandle::rememberPosition(const QPoint& topLeft)
{
    UserDefaults::standard().setValue(positionKey, QVariantList { topLeft.x(), topLeft.y() });
}

std::optional<QPoint> FloatingStatusHandle::rememberedPosition()
{
    const QVariantList stored = UserDefaults::standard().value(positionKey).toList();
    if (stored.size() != 2)
        return std::nullopt;
    return QPoint(stored.at(0).toInt(), stored.at(1).toInt());
}

void FloatingStatusHandle::place()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !widget_)
        return;
    // Where the user left it, else the top right of the main screen's work area; always inside a
    // work area (a screen may have gone since).
    const QRect available = screen->availableGeometry();
    const QPoint fallback(available.right() - side - 6 + 1, available.top() + 4);
    // A handle widened for a recording's title grows to the left of that place.
    const QPoint square = keptInWorkArea(rememberedPosition().value_or(fallback));
    widget_->move(keptInWorkArea(square - QPoint(widget_->width() - side, 0), widget_->size()));
}
