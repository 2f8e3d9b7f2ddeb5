#include <QuorlinRecordingKit/HUD/RecordingHUDWindow.h>

#include <cmath>

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/FloatingPanelDragActionGate.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

RecordingHUDWindow::RecordingHUDWindow(RecordingHUDStateProviding& state, std::function<void()> onTogglePause)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus)
    , state_(state)
    , onTogglePause_(std::move(onTogglePause))
    , gate_(new FloatingPanelDragActionGate(clickDragThreshold, this))
    , clock_([] { return QDateTime::currentDateTime(); })
{
    setWindowTitle(QStringLiteral("Quorlin Recording"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // The panel is never the active window; its buttons still explain themselves.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    WindowStacker::shared().setLevel(this, WindowLevel::drawingToolPalette);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
    resize(panelWidth, compactHeight);
    // Rounded corners without a compositing manager: the window is shaped to its panel.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, panelWidth, compactHeight), 10, 10);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &RecordingHUDWindow::refresh);
    timer_.start();
    // About 30 pictures a second of the pulse alone.
    pulseTimer_.setInterval(33);
    connect(&pulseTimer_, &QTimer::timeout, this, [this] { update(pulseRect()); });
    refresh();
}

RecordingHUDWindow::Pulse RecordingHUDWindow::pulseAt(double seconds, bool paused)
{
    if (paused)
        return { 0.5, 1.0, 0.0 };
    // Forth and back: 0 → 1 in one half period, 1 → 0 in the next, eased in and out.
    const double half = pulseHalfPeriodSeconds;
    const double cycle = std::fmod(std::max(0.0, seconds), 2 * half);
    const double x = cycle < half ? cycle / half : 2.0 - cycle / half;
    const double p = x < 0.5 ? 2 * x * x : 1 - (-2 * x + 2) * (-2 * x + 2) / 2;
    return { 0.55 + 0.45 * p, 1.0 + 0.35 * p, 0.8 * (1 - p) };
}

QRect RecordingHUDWindow::pulseRect()
{
    // The ring at its largest (16 × 1.35 with its 3-point stroke) about the dot's centre.
    const QPoint centre(10 + 8, compactHeight / 2);
    const int reach = int(std::ceil(8 * 1.35 + 2.5)) + 1;
    return QRect(centre - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1));
}

void RecordingHUDWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    pulseClock_.start();
    pulseTimer_.start();
}

void RecordingHUDWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    pulseTimer_.stop();
}

RecordingHUDWindow::~RecordingHUDWindow() = default;

QString RecordingHUDWindow::elapsedString(const std::optional<QDateTime>& start, const QDateTime& now)
{
    if (!start || !start->isValid())
        return QStringLiteral("00:00:00");
    const qint64 seconds = std::max<qint64>(0, start->secsTo(now));
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

void RecordingHUDWindow::refresh()
{
    elapsed_ = elapsedString(state_.recordingStartDate(), clock_());
    const int height = state_.recordingSessionIsRecording() ? sessionHeight : compactHeight;
    if (size() != QSize(panelWidth, height)) {
        resize(panelWidth, height);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0, 0, panelWidth, height), 10, 10);
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }
    update();
}

void RecordingHUDWindow::setWebcamControl(WebcamControl control)
{
    webcam_ = std::move(control);
    update();
}

QRect RecordingHUDWindow::webcamButtonRect() const
{
    if (!hasWebcamControl())
        return {};
    const QRect pause = pauseButtonRect();
    return QRect(pause.left() - 18 - pause.width(), pause.top(), pause.width(), pause.height());
}

QString RecordingHUDWindow::toolTipAt(const QPoint& point) const
{
    if (webcamButtonRect().contains(point) && webcam_.help)
        return webcam_.help();
    return state_.isRecordingPaused() ? L::t(QStringLiteral("녹화 재개"), QStringLiteral("Resume recording"))
                                      : L::t(QStringLiteral("녹화 일시정지"), QStringLiteral("Pause recording"));
}

bool RecordingHUDWindow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), toolTipAt(help->pos()), this);
        return true;
    }
    return QWidget::event(event);
}

void RecordingHUDWindow::positionAtTopRight(QScreen* screen)
{
    if (screen)
        positionAtTopRight(screen->availableGeometry());
}

void RecordingHUDWindow::positionAtTopRight(const QRect& available)
{
    const int height = state_.recordingSessionIsRecording() ? sessionHeight : compactHeight;
    if (size() != QSize(panelWidth, height))
        resize(panelWidth, height);
    move(available.x() + available.width() - panelWidth - 20, available.y() + 20);
    refresh();
}

QRect RecordingHUDWindow::pauseButtonRect() const
{
    return QRect(panelWidth - 10 - 22, (compactHeight - 22) / 2, 22, 22);
}

qreal RecordingHUDWindow::markX(const QList<RecordingHUDTimelineEvent>& events, qsizetype index, qreal width)
{
    const double duration = events.isEmpty() ? 1.0 : std::max(1.0, events.constLast().elapsedSeconds);
    if (index < 0 || index >= events.size())
        return 0;
    return events.at(index).elapsedSeconds / duration * width;
}

void RecordingHUDWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel(0.5, 0.5, width() - 1, height() - 1);
    painter.setPen(QPen(QColor(255, 255, 255, 15), 1));
    painter.setBrush(QuorlinPalette::toolbarPanel());
    painter.drawRoundedRect(panel, 10, 10);

    const bool paused = state_.isRecordingPaused();
    const QPointF dot(10 + 8, compactHeight / 2.0);
    const Pulse pulse = pulseAt(pulseClock_.isValid() ? pulseClock_.elapsed() / 1000.0 : 0.0, paused);
    QColor red = QuorlinPalette::hotRed();
    red.setAlphaF(pulse.dotOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(dot, 5, 5);
    if (pulse.ringOpacity > 0.0) {
        QColor ring = QuorlinPalette::hotRed();
        ring.setAlphaF(0.3 * pulse.ringOpacity);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 3 * pulse.ringScale));
        painter.drawEllipse(dot, 8 * pulse.ringScale, 8 * pulse.ringScale);
    }

    QFont font = painter.font();
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(34, 0, 100, compactHeight), Qt::AlignVCenter | Qt::AlignLeft, elapsed_);

    const QRect button = pauseButtonRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 25));
    painter.drawRect(QRectF(button.left() - 9, compactHeight / 2.0 - 7, 1, 14));
    painter.setBrush(QColor(255, 255, 255, 20));
    painter.drawRoundedRect(button, 5, 5);
    painter.setBrush(Qt::white);
    const QPointF c = QRectF(button).center();
    if (paused) {
        const QPointF play[] = { c + QPointF(-3.5, -5), c + QPointF(5, 0), c + QPointF(-3.5, 5) };
        painter.drawPolygon(play, 3);
    } else {
        painter.drawRect(QRectF(c.x() - 4, c.y() - 5, 3, 10));
        painter.drawRect(QRectF(c.x() + 1, c.y() - 5, 3, 10));
    }

    if (hasWebcamControl()) {
        const QRect camera = webcamButtonRect();
        const bool on = webcam_.isOn && webcam_.isOn();
        const bool enabled = !webcam_.isEnabled || webcam_.isEnabled();
        painter.save();
        painter.setOpacity(enabled ? 1.0 : 0.42);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, on ? 45 : 20));
        painter.drawRoundedRect(camera, 5, 5);
        SymbolIcon::paint(painter, on ? QStringLiteral("video.fill") : QStringLiteral("video"),
            QRectF(camera).adjusted(4, 4, -4, -4), Qt::white);
        painter.restore();
    }

    if (state_.recordingSessionIsRecording()) {
        const QList<RecordingHUDTimelineEvent> events = state_.recordingHUDTimelineEvents();
        const QRectF track(10, compactHeight + 4, width() - 20, 10);
        painter.setBrush(QColor(255, 255, 255, 20));
        painter.drawRoundedRect(QRectF(track.left(), track.center().y() - 1.5, track.width(), 3), 1.5, 1.5);
        for (qsizetype i = 0; i < events.size(); ++i) {
            const qreal x = track.left() + markX(events, i, track.width());
            const RecordingHUDTimelineEvent& event = events.at(i);
            if (event.kind.type == RecordingHUDTimelineEventKind::Type::slideChanged) {
                painter.setBrush(QColor(255, 255, 255, 128));
                painter.drawEllipse(QPointF(x, track.center().y()), 1.5, 1.5);
            } else {
                QColor color(Qt::yellow);
                if (event.kind.category) {
                    switch (*event.kind.category) {
                    case RecordingHUDBookmarkCategory::note:
                        color = Qt::yellow;
                        break;
                    case RecordingHUDBookmarkCategory::important:
                        color = Qt::red;
                        break;
                    case RecordingHUDBookmarkCategory::question:
                        color = Qt::blue;
                        break;
                    case RecordingHUDBookmarkCategory::conclusion:
                        color = Qt::green;
                        break;
                    case RecordingHUDBookmarkCategory::chapter:
                        color = QColor(175, 82, 222);
                        break;
                    }
                }
                color.setAlphaF(0.9);
                painter.setBrush(color);
                painter.drawRoundedRect(QRectF(x - 1, track.top() + 1, 2, track.height() - 2), 1, 1);
            }
        }
        QColor end(Qt::red);
        end.setAlphaF(0.8);
        painter.setBrush(end);
        painter.drawRoundedRect(QRectF(track.right() - 1, track.top(), 2, track.height()), 1, 1);
    }
}

void RecordingHUDWindow::mousePressEvent(QMouseEvent* event)
{
    gate_->shouldSuppress(FloatingPanelDragActionGate::Kind::leftDown, event->globalPosition());
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        pressOffset_ = event->globalPosition().toPoint() - pos();
    }
}

void RecordingHUDWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    gate_->shouldSuppress(FloatingPanelDragActionGate::Kind::leftDragged, event->globalPosition());
    if (gate_->didDragBeyondClickThreshold())
        move(event->globalPosition().toPoint() - pressOffset_);
}

void RecordingHUDWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    const bool dragged = gate_->shouldSuppress(FloatingPanelDragActionGate::Kind::leftUp, event->globalPosition());
    if (dragged)
        return;
    const QPoint at = event->position().toPoint();
    if (pauseButtonRect().contains(at) && onTogglePause_) {
        onTogglePause_();
    } else if (webcamButtonRect().contains(at) && (!webcam_.isEnabled || webcam_.isEnabled())) {
        webcam_.toggle();
        update();
    }
}
