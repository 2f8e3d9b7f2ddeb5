#include "ScrollCapture/ScrollCaptureControlWindow.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Input/GlobalInputMonitor.h>

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

ScrollCaptureControlWindow::ScrollCaptureControlWindow(double, bool autoMode, std::function<void()> onStart,
    std::function<void()> onStop, std::function<void()> onCancel, std::function<void(bool)> onToggleAuto,
    GlobalInputMonitor* keys, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , onStart_(std::move(onStart))
    , onStop_(std::move(onStop))
    , onCancel_(std::move(onCancel))
    , onToggleAuto_(std::move(onToggleAuto))
    , keys_(keys)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(panelWidth, panelHeight);
    setWindowTitle(QStringLiteral("Quorlin Scroll Capture"));

    // Layout in y-down content coordinates (fitToStatus() places the parts for the status).
    statusLabel_ = new WrappedTextLabel(this);
    QFont statusFont = statusLabel_->font();
    statusFont.setPixelSize(12);
    statusFont.setWeight(QFont::Medium);
    statusLabel_->setFont(statusFont);
    statusLabel_->setColor(Qt::white);
    statusLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);

    countLabel_ = new QLabel(countMessage(0), this);
    QFont countFont = countLabel_->font();
    countFont.setPixelSize(10);
    countFont.setStyleHint(QFont::Monospace);
    countLabel_->setFont(countFont);
    countLabel_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); background: transparent;"));
    countLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);

    spinner_ = new Spinner(this);
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_->hide();

    stopButton_ = new QPushButton(L::t(QStringLiteral("완료"), QStringLiteral("Done"), QString()), this);
    stopButton_->setObjectName(QStringLiteral("scrollCaptureDone"));
    stopButton_->setFocusPolicy(Qt::NoFocus);
    stopButton_->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,40); border: 1px solid rgba(255,255,255,90);"
        " border-radius: 8px; }"
        "QPushButton:disabled { color: rgba(255,255,255,90); }"));
    connect(stopButton_, &QPushButton::clicked, this, [this] {
        if (onStop_)
            onStop_();
    });

    // Escape in any program comes from the input monitor's raw key presses; only when there is
    // no monitor does an application-wide shortcut catch it (the panel itself never has focus).
    if (keys_) {
        connect(keys_, &GlobalInputMonitor::keyPressed, this, [this](const GlobalKeyEvent& key) {
            if (key.keyCode == escapeKeyCode && !key.isRepeat)
                requestStop(QStringLiteral("Quorlin stitch: ESC(global) → onStop"));
        });
    }
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::ApplicationShortcut);
    escape_->setEnabled(!keys_ || !keys_->isRunning());
    connect(escape_, &QShortcut::activated, this,
        [this] { requestStop(QStringLiteral("Quorlin stitch: ESC(local) → onStop")); });

    WindowStacker::shared().setLevel(this, WindowLevel::scrollCaptureControl);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
    applyAutoMode(autoMode);
    fitToStatus();
}

void ScrollCaptureControlWindow::fitToStatus()
{
    // A one-line status keeps the panel at 340 × 72; each further line adds its height below.
    const int statusHeight = std::max(statusLineHeight, statusLabel_->textHeight(statusWidth));
    const int h = panelHeight + statusHeight - statusLineHeight;
    const int w = panelWidth;
    statusLabel_->setGeometry(16, 16, statusWidth, statusHeight);
    countLabel_->setGeometry(16, 16 + statusHeight + 8, statusWidth, 14);
    spinner_->setGeometry(w - 82 - 22, (h - 18) / 2, 18, 18);
    stopButton_->setGeometry(w - 82, (h - 32) / 2, 70, 32);
    if (height() == h && width() == w)
        return;
    setFixedSize(w, h);
    if (placedScreen_)
        positionOutside(placedRegion_, placedScreen_);
}

ScrollCaptureControlWindow::~ScrollCaptureControlWindow()
{
    WindowStacker::shared().forget(this);
}

void ScrollCaptureControlWindow::requestStop(const QString& logLine)
{
    // Only the Escape line is logged: the keys typed into other programs stay private.
    quorlinLog(logLine);
    QPointer<ScrollCaptureControlWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->onStop_)
            self->onStop_();
    });
}

void ScrollCaptureControlWindow::orderFrontRegardless()
{
    WindowStacker::shared().orderFront(this);
}

void ScrollCaptureControlWindow::orderOut()
{
    hide();
}

QPointF ScrollCaptureControlWindow::placement(const QRectF& r, const QRectF& v, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    auto centredX = [&] {
        double x = r.center().x() - w / 2;
        x = std::min(x, v.right() - w - margin);
        return std::max(x, v.left() + margin);
    };
    const double below = r.bottom() + margin;
    if (below + h <= v.bottom())
        return { centredX(), below };
    const double above = r.top() - margin - h;
    if (above >= v.top())
        return { centredX(), above };
    const double right = r.right() + margin;
    if (right + w <= v.right()) {
        double y = r.center().y() - h / 2;
        y = std::max(y, v.top() + margin);
        y = std::min(y, v.bottom() - h - margin);
        return { right, y };
    }
    return { v.right() - w - margin, v.bottom() - h - margin };
}

void ScrollCaptureControlWindow::positionOutside(const QRectF& region, QScreen* screen)
{
    if (!screen)
        return;
    placedRegion_ = region;
    placedScreen_ = screen;
    const QPointF origin = placement(region, QRectF(screen->availableGeometry()), QSizeF(size()));
    move(origin.toPoint());
}

void ScrollCaptureControlWindow::setStatus(const QString& text)
{
    statusLabel_->setText(text);
    fitToStatus();
}

QString ScrollCaptureControlWindow::status() const
{
    return statusLabel_->text();
}

QString ScrollCaptureControlWindow::countMessage(int frames)
{
    const QString n = QString::number(frames);
    return L::t(QStringLiteral("프레임 ") + n + QStringLiteral(" · ESC 또는 완료 클릭"),
        QStringLiteral("Frame ") + n + QStringLiteral(" · ESC or click Done"), QString());
}

void ScrollCaptureControlWindow::setCount(int frames)
{
    countLabel_->setText(countMessage(frames));
}

QString ScrollCaptureControlWindow::countText() const
{
    return countLabel_->text();
}

ScrollCaptureControlWindow::Spinner::Spinner(QWidget* parent)
    : QWidget(parent)
{
    // About twelve steps a second while shown; each repaints only the spinner's own box.
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % 12;
        update();
    });
}

void ScrollCaptureControlWindow::Spinner::showEvent(QShowEvent*)
{
    timer_.start();
}

void ScrollCaptureControlWindow::Spinner::hideEvent(QHideEvent*)
{
    timer_.stop();
}

void ScrollCaptureControlWindow::Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(QPen(QColor(255, 255, 255, 70), 2));
    painter.drawEllipse(box);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // A quarter arc going round clockwise (Qt's angles are in sixteenths, counter-clockwise).
    painter.drawArc(box, (90 - phase_ * 30) * 16, -90 * 16);
}

int ScrollCaptureControlWindow::spinnerPhase() const
{
    return spinner_->phase();
}

void ScrollCaptureControlWindow::setBusy(bool busy)
{
    busy_ = busy;
    spinner_->setVisible(busy);
    if (!busy)
        return;
    setStatus(L::t(QStringLiteral("스티칭 중…"), QStringLiteral("Stitching…"), QString()));
    stopButton_->setEnabled(false);
}

bool ScrollCaptureControlWindow::isBusy() const
{
    return busy_;
}

void ScrollCaptureControlWindow::flashMessage(const QString& text)
{
    const QString saved = status();
    setStatus(text);
    QPointer<ScrollCaptureControlWindow> self(this);
    auto restore = [self, text, saved] {
        if (self && self->status() == text)
            self->setStatus(saved);
    };
    if (schedule)
        schedule(flashSeconds, this, restore);
    else
        QTimer::singleShot(int(flashSeconds * 1000), this, restore);
}

void ScrollCaptureControlWindow::applyAutoMode(bool autoMode)
{
    stopButton_->setVisible(true);
    if (autoMode) {
        setStatus(L::t(QStringLiteral("자동 스크롤 시도 중… 작동 안 하면 토글을 끄고 직접 스크롤하세요."),
            QStringLiteral("Auto-scroll attempting… if it doesn't work, disable toggle and scroll yourself."),
            QString()));
    } else {
        setStatus(L::t(QStringLiteral("스크롤하세요 · 3초 동안 멈추면 자동 종료"),
            QStringLiteral("Scroll now · auto-stops after 3s idle"), QString()));
    }
}

void ScrollCaptureControlWindow::close()
{
    suppressDelegateClose_ = true;
    QWidget::close();
}

void ScrollCaptureControlWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!suppressDelegateClose_ && onCancel_) {
        suppressDelegateClose_ = true;
        onCancel_();
    }
}

void ScrollCaptureControlWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Black at 0.82 over a light desktop, drawn opaque: the panel looks the same with and
    // without a compositing manager.
    painter.setBrush(QColor(30, 30, 30));
    painter.drawRoundedRect(rect(), 12, 12);
}

void ScrollCaptureControlWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
