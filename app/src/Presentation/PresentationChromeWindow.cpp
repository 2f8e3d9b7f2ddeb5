#include "Presentation/PresentationChromeWindow.h"

#include "Settings/AppSettings.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeAnchorStore.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinPlatform/Input/KeyPositionTable.h>
#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

bool sameFrame(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) <= 0.5 && std::abs(a.y() - b.y()) <= 0.5 && a.size() == b.size();
}

std::optional<int> virtualKeyCode(const QKeyEvent* event)
{
    const quint32 scan = event->nativeScanCode();
    if (scan > 0 && scan <= 0xff) {
        if (const auto code = KeyPositionTable::virtualKeyCodeForXKeycode(quint8(scan)))
            return *code;
    }
    // Key events made inside the process carry no scan code.
    switch (event->key()) {
    case Qt::Key_E:
        return 14;
    case Qt::Key_R:
        return 15;
    case Qt::Key_W:
        return 13;
    case Qt::Key_T:
        return 17;
    case Qt::Key_M:
        return 46;
    case Qt::Key_Escape:
        return 53;
    default:
        return std::nullopt;
    }
}

QList<QPointer<PresentationChromeWindow>>& liveWindows()
{
    static QList<QPointer<PresentationChromeWindow>> windows;
    return windows;
}

} // namespace

PresentationChromeWindow::PresentationChromeWindow(
    PresentationChromeSlot slot, QScreen* screen, AppSettings* settings, PresentationModeView::Callbacks callbacks)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::NoDropShadowWindowHint)
    , slot_(slot)
    , displayID_(DisplayIdentity::displayID(screen))
    , settings_(settings)
    , targetScreen_(screen)
    , callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("presentationChrome.") + PresentationChromeSlots::rawValue(slot));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::ClickFocus);
    liveWindows().append(this);

    // 1-3. First size and place.
    const QRectF visible = visibleFrame();
    const bool showsTray = slot == PresentationChromeSlot::toolCapsule && settings
        && PresentationChromeLayout::toolCapsuleShouldShowTray(*settings);
    std::optional<QPointF> savedAnchor;
    std::optional<QPointF> savedOrigin;
    if (slot == PresentationChromeSlot::toolCapsule) {
        savedAnchor = PresentationChromeAnchorStore::savedToolCapsuleAnchor(displayID_);
        savedOrigin = PresentationChromeAnchorStore::savedOrigin(slot, displayID_);
    } else if (slot == PresentationChromeSlot::rightCapsule) {
        savedOrigin = PresentationChromeAnchorStore::savedOrigin(slot, displayID_);
    }
    const Placement placement = initialPlacement(
        slot, visible, ScreenCoordinates::primaryScreenHeight(), showsTray, savedAnchor, savedOrigin);
    lastToolCapsuleAnchor_ = placement.toolCapsuleAnchor;
    lastRightCapsuleMaxX_ = placement.rightCapsuleMaxX;
    lastShowsTray_ = showsTray;

    // 8. The hosted view.
    PresentationModeView::Callbacks viewCallbacks = callbacks_;
    QPointer<PresentationChromeWindow> self(this);
    viewCallbacks.onChromeContentSize = [self](const QSizeF& size) {
        if (self)
            self->applyToolCapsuleContentSize(size, self->lastAppliedMode_);
    };
    view_ = new PresentationModeView(screen, settings, false, slot, std::move(viewCallbacks), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel takes the sizes it is given; a body's fixed size must not hold it wider.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(view_);

    if (screen)
        setScreen(screen);
    applyingFrame_ = true;
    setFrame(placement.frame);
    applyingFrame_ = false;
    winId();
    if (windowHandle() && screen)
        windowHandle()->setScreen(screen);

    // 7. Window settings.
    WindowStacker::shared().setLevel(this,
        slot == PresentationChromeSlot::rightCapsule ? WindowLevel::presentationRightCapsule
                                                     : WindowLevel::presentationChrome);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
    // The body-only shape follows a compositing manager that starts or stops.
    connect(&CompositingStatus::changes(), &CompositingStatusChanges::changed, this, [this] { refreshMask(); });
    // Presses anywhere in the panel are watched for the drag and the click gate.
    qApp->installEventFilter(this);

    if (!settings)
        return;
    // 10. The bottom panels follow the thumbnails switch.
    if (slot == PresentationChromeSlot::thumbnailStrip || slot == PresentationChromeSlot::bottomBar) {
        subscriptions_ << connect(settings, &AppSettings::blackboardOverlayOpenChanged, this, [this](bool open) {
            if (lastOverlayOpen_ == open)
                return;
            lastOverlayOpen_ = open;
            scheduleBottomChromeResize();
        });
        lastOverlayOpen_ = settings->blackboardOverlayOpen();
        scheduleBottomChromeResize();
    }
    // 11. The chrome theme.
    subscriptions_ << connect(settings, &AppSettings::lectureChromeThemeChanged, this, [this] { view_->update(); });
    // 12-13. Minimized tools.
    subscriptions_ << connect(settings, &AppSettings::lectureToolsMinimizedChanged, this, [this](bool minimized) {
        if (lastMinimized_ == minimized)
            return;
        lastMinimized_ = minimized;
        applyToolsMinimizedState(minimized);
        if (slot_ == PresentationChromeSlot::rightCapsule)
            applyRightCapsuleWidth(RightCapsuleAnchorMode::maxX);
    });
    lastMinimized_ = settings->lectureToolsMinimized();
    applyToolsMinimizedState(*lastMinimized_);
    // 14. Recording narrows the right capsule about its centre.
    subscriptions_ << connect(settings, &AppSettings::isRecordingChanged, this, [this](bool recording) {
        if (lastRecording_ == recording)
            return;
        lastRecording_ = recording;
        if (slot_ == PresentationChromeSlot::rightCapsule)
            applyRightCapsuleWidth(RightCapsuleAnchorMode::midX);
    });
    lastRecording_ = settings->isRecording();
    // 15. Screen control orders the tool capsule out.
    if (slot == PresentationChromeSlot::toolCapsule) {
        subscriptions_ << connect(settings, &AppSettings::mousePassThroughEnabledChanged, this, [this](bool on) {
            followTray();
            if (lastPassThrough_ == on)
                return;
            lastPassThrough_ = on;
            if (on)
                hide();
            else if (!settings_->lectureToolsMinimized())
                WindowStacker::shared().orderFront(this);
        });
        lastPassThrough_ = settings->mousePassThroughEnabled();
        // The panel takes the tray's height when the tray comes or goes.
        subscriptions_ << connect(settings, &AppSettings::drawToolChanged, this, [this] { followTray(); });
    }
}

PresentationChromeWindow::~PresentationChromeWindow()
{
    dropSubscriptions();
    liveWindows().removeAll(QPointer<PresentationChromeWindow>(this));
    liveWindows().removeAll(QPointer<PresentationChromeWindow>());
}

void PresentationChromeWindow::dropSubscriptions()
{
    for (const QMetaObject::Connection& connection : std::as_const(subscriptions_))
        disconnect(connection);
    subscriptions_.clear();
}

QRectF PresentationChromeWindow::visibleFrame() const
{
    // The display the panel was built for: the window's own screen can be another one, or a
    // screen object Qt keeps from monitors set up earlier in the run, and a panel wider than its
    // display is counted on the neighbour that holds more of it.
    QScreen* screen = targetScreen_.data();
    if (!screen && windowHandle())
        screen = windowHandle()->screen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1920, 1080);
}

PresentationChromeWindow::Placement PresentationChromeWindow::initialPlacement(PresentationChromeSlot slot,
    const QRectF& visibleFrame, qreal primaryHeight, bool showsTray, std::optional<QPointF> savedToolCapsuleAnchor,
    std::optional<QPointF> savedOrigin)
{
    namespace Layout = PresentationChromeLayout;
    Placement placement;
    const QSizeF size = Layout::initialSize(slot, visibleFrame, showsTray);
    QPointF origin = Layout::defaultOrigin(slot, visibleFrame, size);
    switch (slot) {
    case PresentationChromeSlot::toolCapsule:
        if (savedToolCapsuleAnchor) {
            const QPointF anchor = ScreenCoordinates::toQt(*savedToolCapsuleAnchor, primaryHeight);
            origin = QPointF(anchor.x() - size.width() / 2, anchor.y());
        } else if (savedOrigin) {
            // The older key kept the frame's bottom-left corner (y-up).
            const QPointF bottomLeft = ScreenCoordinates::toQt(*savedOrigin, primaryHeight);
            origin = QPointF(bottomLeft.x(), bottomLeft.y() - size.height());
        }
        break;
    case PresentationChromeSlot::rightCapsule:
        if (savedOrigin) {
            const QPointF corner = ScreenCoordinates::toQt(*savedOrigin, primaryHeight);
            origin = QPointF(corner.x() - size.width(), corner.y());
            placement.rightCapsuleMaxX = corner.x();
        } else {
            placement.rightCapsuleMaxX = visibleFrame.right() - Layout::rightInset;
        }
        break;
    case PresentationChromeSlot::thumbnailStrip:
    case PresentationChromeSlot::bottomBar:
        break;
    }
    // Saved places may lie off every screen after the displays were rearranged.
    placement.frame = QRectF(Layout::clampOrigin(origin, visibleFrame, size), size);
    // The tool capsule keeps the top centre it is shown at when its tray comes or goes; the saved
    // value stays as it was until the presenter moves the panel.
    if (slot == PresentationChromeSlot::toolCapsule)
        placement.toolCapsuleAnchor = QPointF(placement.frame.center().x(), placement.frame.top());
    return placement;
}

std::optional<QRectF> PresentationChromeWindow::toolCapsuleFrame(
    const QRectF& frame, const QSizeF& size, const QPointF& anchor, const QRectF& visibleFrame)
{
    const QPointF origin(anchor.x() - size.width() / 2, anchor.y());
    const QRectF next(PresentationChromeLayout::clampOrigin(origin, visibleFrame, size), size);
    if (sameFrame(next, frame))
        return std::nullopt;
    return next;
}

std::optional<QRectF> PresentationChromeWindow::rightCapsuleFrame(const QRectF& frame, const QSizeF& size,
    RightCapsuleAnchorMode mode, std::optional<qreal> lastMaxX, const QRectF& visibleFrame)
{
    qreal x = 0;
    const qreal top = frame.top();
    if (mode == RightCapsuleAnchorMode::maxX)
        x = lastMaxX.value_or(frame.right()) - size.width();
    else
        x = frame.center().x() - size.width() / 2;
    const QRectF next(PresentationChromeLayout::clampOrigin(QPointF(x, top), visibleFrame, size), size);
    if (sameFrame(next, frame))
        return std::nullopt;
    return next;
}

void PresentationChromeWindow::setFrame(const QRectF& frame)
{
    // Sub-point sizes (729.6 wide) round to whole pixels.
    setGeometry(QRect(int(std::round(frame.x())), int(std::round(frame.y())), int(std::round(frame.width())),
        int(std::round(frame.height()))));
    lastAppliedFrame_ = geometry();
}

void PresentationChromeWindow::applyToolCapsuleContentSize(const QSizeF& size, RightCapsuleAnchorMode mode)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QRectF frame(geometry());
    if (slot_ == PresentationChromeSlot::toolCapsule) {
        const QPointF anchor = lastToolCapsuleAnchor_.value_or(QPointF(frame.center().x(), frame.top()));
        const QRectF visible = visibleFrame();
        const QSizeF fitted = PresentationChromeLayout::fitToolCapsuleSize(size, visible);
        if (const auto next = toolCapsuleFrame(frame, fitted, anchor, visible)) {
            applyingFrame_ = true;
            setFrame(*next);
            applyingFrame_ = false;
        }
        lastToolCapsuleAnchor_ = anchor;
        return;
    }
    if (slot_ != PresentationChromeSlot::rightCapsule)
        return;
    const auto next = rightCapsuleFrame(frame, size, mode, lastRightCapsuleMaxX_, visibleFrame());
    if (!next)
        return;
    applyingFrame_ = true;
    setFrame(*next);
    applyingFrame_ = false;
    if (mode == RightCapsuleAnchorMode::maxX || !lastRightCapsuleMaxX_) {
        // The kept right edge is the wanted one, also when clamping moved the panel.
        if (!lastRightCapsuleMaxX_)
            lastRightCapsuleMaxX_ = next->right();
    } else {
        lastRightCapsuleMaxX_ = next->right();
    }
    lastAppliedMode_ = mode;
}

void PresentationChromeWindow::applyRightCapsuleWidth(RightCapsuleAnchorMode mode)
{
    if (!settings_)
        return;
    const qreal width = PresentationChromeLayout::rightCapsuleWidth(settings_->isRecording(),
        settings_->lectureToolsMinimized(), presentationChromeLabel(settings_->lectureTheme()));
    applyToolCapsuleContentSize(QSizeF(width, geometry().height()), mode);
    view_->update();
}

void PresentationChromeWindow::followTray()
{
    if (!settings_ || slot_ != PresentationChromeSlot::toolCapsule)
        return;
    const bool showsTray = PresentationChromeLayout::toolCapsuleShouldShowTray(*settings_);
    if (lastShowsTray_ == showsTray)
        return;
    lastShowsTray_ = showsTray;
    // A hosted capsule reports its own size; the plain body takes the panel size for the tray.
    if (view_->slotContent() && view_->slotContent()->metaObject()->indexOfSignal("preferredSizeChanged(QSize)") >= 0)
        return;
    applyToolCapsuleContentSize(PresentationChromeLayout::toolCapsuleWindowSize(showsTray), lastAppliedMode_);
}

void PresentationChromeWindow::setContentWidget(QWidget* content)
{
    view_->setSlotContent(content);
    if (!content)
        return;
    if (content->metaObject()->indexOfSignal("preferredSizeChanged(QSize)") >= 0) {
        connect(content, SIGNAL(preferredSizeChanged(QSize)), this, SLOT(followContentSize(QSize)));
    }
    if (content->metaObject()->indexOfSignal("contentOutlineChanged()") >= 0)
        connect(content, SIGNAL(contentOutlineChanged()), this, SLOT(refreshMask()));
    refreshMask();
}

void PresentationChromeWindow::followContentSize(const QSize& size)
{
    applyToolCapsuleContentSize(QSizeF(size), lastAppliedMode_);
}

void PresentationChromeWindow::applyToolsMinimizedState(bool minimized)
{
    switch (slot_) {
    case PresentationChromeSlot::toolCapsule:
        if (minimized) {
            hide();
        } else {
            if (!settings_ || !settings_->mousePassThroughEnabled())
                WindowStacker::shared().orderFront(this);
            applyToolCapsuleContentSize(QSizeF(geometry().size()), RightCapsuleAnchorMode::maxX);
        }
        break;
    case PresentationChromeSlot::rightCapsule:
        if (!minimized)
            WindowStacker::shared().orderFront(this);
        break;
    case PresentationChromeSlot::thumbnailStrip:
        if (minimized)
            hide();
        else if (settings_ && settings_->blackboardOverlayOpen())
            WindowStacker::shared().orderFront(this);
        break;
    case PresentationChromeSlot::bottomBar:
        if (minimized)
            hide();
        else
            WindowStacker::shared().orderFront(this);
        break;
    }
}

void PresentationChromeWindow::resizeBottomChromeToCurrentState()
{
    if (!settings_ || !targetScreen_)
        return;
    const QRectF visible(targetScreen_->availableGeometry());
    QSizeF size;
    qreal top = 0;
    if (slot_ == PresentationChromeSlot::thumbnailStrip) {
        size = PresentationChromeLayout::thumbnailStripSize(visible);
        top = PresentationChromeLayout::thumbnailStripTop(visible);
    } else if (slot_ == PresentationChromeSlot::bottomBar) {
        size = PresentationChromeLayout::bottomChromeSize(visible);
        top = PresentationChromeLayout::bottomChromeTop(visible);
    } else {
        return;
    }
    applyingFrame_ = true;
    setFrame(QRectF(QPointF(visible.center().x() - size.width() / 2, top), size));
    applyingFrame_ = false;
    if (slot_ == PresentationChromeSlot::thumbnailStrip) {
        if (settings_->blackboardOverlayOpen() && !settings_->lectureToolsMinimized())
            WindowStacker::shared().orderFront(this);
        else
            hide();
    }
}

void PresentationChromeWindow::scheduleBottomChromeResize()
{
    resizeBottomChromeToCurrentState();
    QPointer<PresentationChromeWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->resizeBottomChromeToCurrentState();
    });
    QTimer::singleShot(50, this, [self] {
        if (self)
            self->resizeBottomChromeToCurrentState();
    });
}

void PresentationChromeWindow::scheduleVisibleBottomChromeResize()
{
    for (const QPointer<PresentationChromeWindow>& window : std::as_const(liveWindows())) {
        if (window
            && (window->slot() == PresentationChromeSlot::thumbnailStrip
                || window->slot() == PresentationChromeSlot::bottomBar))
            window->scheduleBottomChromeResize();
    }
}

void PresentationChromeWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    handleDidMove();
}

void PresentationChromeWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshMask();
}

void PresentationChromeWindow::handleDidMove()
{
    const QRectF frame(geometry());
    // The move that shows a frame we set ourselves is ours too.
    const bool own = applyingFrame_ || geometry() == lastAppliedFrame_;
    const bool applying = applyingFrame_;
    applyingFrame_ = own;
    if (slot_ == PresentationChromeSlot::toolCapsule) {
        if (applyingFrame_) {
            applyingFrame_ = applying;
            return;
        }
        const QPointF anchor(frame.center().x(), frame.top());
        lastToolCapsuleAnchor_ = anchor;
        PresentationChromeAnchorStore::saveToolCapsuleAnchor(ScreenCoordinates::fromQt(anchor), displayID_);
    } else if (slot_ == PresentationChromeSlot::rightCapsule) {
        // Our own re-anchoring keeps the new right edge in memory; only the presenter's drags are
        // saved, so a clamped placement never overwrites where the panel was left.
        if (!applyingFrame_) {
            lastRightCapsuleMaxX_ = frame.right();
            PresentationChromeAnchorStore::saveOrigin(
                ScreenCoordinates::fromQt(QPointF(frame.right(), frame.top())), slot_, displayID_);
        }
    }
    applyingFrame_ = applying;
}

void PresentationChromeWindow::refreshMask()
{
    const QPainterPath body = view_->slotBodyShape(QRectF(rect())).united(QPainterPath());
    const QRegion bodyRegion(body.toFillPolygon().toPolygon());
    // The clear parts of the panel never take the pointer: a wide panel's empty ends lie over the
    // stage and over the other panels.
    if (windowHandle() && !bodyRegion.isEmpty())
        WindowStackingService::shared().setInputRegion(windowHandle(), bodyRegion);
    // Without a compositing manager the clear parts would show black: keep only the body.
    if (CompositingStatus::shared().isCompositingManagerRunning()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    setMask(bodyRegion);
}

void PresentationChromeWindow::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers flags
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const std::optional<int> code = virtualKeyCode(event);
    if (code == 53 && flags == Qt::NoModifier) {
        if (callbacks_.onClose)
            callbacks_.onClose();
        return;
    }
    if (flags != Qt::ControlModifier || !code) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto shortcut = PresentationRightCapsuleShortcuts::shortcut(*code);
    if (!shortcut) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (*shortcut) {
    case PresentationRightCapsuleShortcut::backdropTheme:
        if (settings_)
            settings_->advanceLectureTheme(0.12);
        break;
    case PresentationRightCapsuleShortcut::recording:
        if (callbacks_.onToggleRecording)
            callbacks_.onToggleRecording();
        break;
    case PresentationRightCapsuleShortcut::webcamPIP:
        if (settings_)
            settings_->setWebcamPIPEnabled(!settings_->webcamPIPEnabled());
        break;
    case PresentationRightCapsuleShortcut::chromeTheme:
        if (settings_) {
            settings_->setLectureChromeTheme(settings_->lectureChromeTheme() == LectureChromeTheme::dark
                    ? LectureChromeTheme::light
                    : LectureChromeTheme::dark);
        }
        break;
    case PresentationRightCapsuleShortcut::toolMinimized:
        if (callbacks_.onToggleToolMinimized)
            callbacks_.onToggleToolMinimized();
        break;
    }
    event->accept();
}

bool PresentationChromeWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The body's shape follows the hosted content as it is placed and sized.
    if ((type == QEvent::Move || type == QEvent::Resize) && view_ && watched == view_->slotContent()) {
        refreshMask();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // An ignored event climbs from the widget under the pointer to the window: act on it once.
    const QPointF global = mouse->globalPosition();
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        if (clickGate_.dragStartLocation && *clickGate_.dragStartLocation == global)
            return false;
        clickGate_.noteMouseDown(global);
        dragWindowStart_ = pos();
        // A click focuses the panel, so Escape and the Ctrl shortcuts reach it.
        WindowStacker::shared().activate(this);
        return false;
    }
    if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && clickGate_.dragStartLocation) {
        clickGate_.noteMouseDragged(global);
        if (clickGate_.didDragWindow) {
            // Any part of the panel drags it.
            move(dragWindowStart_ + (global - *clickGate_.dragStartLocation).toPoint());
            return true;
        }
        return false;
    }
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        if (!clickGate_.dragStartLocation)
            return false;
        // A drag of the panel does not also press the button under the pointer.
        return clickGate_.consumeMouseUpIfDragged();
    }
    return false;
}
