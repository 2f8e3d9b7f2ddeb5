#include "Webcam/WebcamPIPWindow.h"

#include "Webcam/WebcamCameraAccess.h"
#include "Webcam/WebcamCapturePreview.h"
#include "Webcam/WebcamPIPSettingsProviding.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Camera/CameraSource.h>

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace {

QPainterPath outlinePath(const QRectF& bounds, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(bounds, radius, radius);
    return path;
}

} // namespace

WebcamPIPWindow::WebcamPIPWindow(WebcamPIPSettingsProviding* settings, std::unique_ptr<CameraSource> camera)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus)
    , settings_(settings)
    , camera_(camera ? std::move(camera) : CameraSource::create())
{
    if (auto* object = dynamic_cast<QObject*>(settings)) {
        settingsObject_ = object;
        settingsIsObject_ = true;
    }
    setObjectName(QStringLiteral("WebcamPIPWindow"));
    setWindowTitle(QStringLiteral("Quorlin Webcam"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Above the drawing window and the presenter's stage and panels (the face is shown while
    // presenting), below the capture panel, toasts and dialogs.
    WindowStacker::shared().setLevel(this, WindowLevel::presentationChrome + 1);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
    resize(mediumSide, mediumSide);
    connect(camera_.get(), &CameraSource::frameArrived, this, [this](const QImage& frame) {
        frame_ = frame;
        update();
    });
    applyShape(currentShape());
    const WebcamPIPSettingsProviding* provider = this->provider();
    moveToCorner(provider ? provider->webcamPIPCorner() : Corner::bottomRight);
}

WebcamPIPWindow::~WebcamPIPWindow()
{
    prepareForClose();
}

WebcamPIPSettingsProviding* WebcamPIPWindow::provider() const
{
    if (settingsIsObject_ && !settingsObject_)
        return nullptr;
    return settings_;
}

WebcamPIPWindow::Shape WebcamPIPWindow::currentShape() const
{
    const WebcamPIPSettingsProviding* provider = this->provider();
    return provider ? provider->webcamPIPShape() : Shape::circle;
}

bool WebcamPIPWindow::startPreview(const std::optional<QString>& deviceUID)
{
    if (hasPreparedForClose_)
        return false;
    std::optional<QString> device;
    if (deviceUID && !deviceUID->isEmpty() && *deviceUID != QLatin1String("default"))
        device = deviceUID;
    QString error;
    if (!camera_->start(device, &error)) {
        quorlinLog(QStringLiteral("Quorlin Webcam: no capture device available"));
        return camera_->isRunning();
    }
    frame_ = camera_->currentFrame();
    update();
    return true;
}

void WebcamPIPWindow::stopPreview()
{
    if (hasPreparedForClose_)
        return;
    camera_->stop();
    frame_ = QImage();
    update();
}

void WebcamPIPWindow::prepareForClose()
{
    if (hasPreparedForClose_)
        return;
    hasPreparedForClose_ = true;
    camera_->stop();
    frame_ = QImage();
}

void WebcamPIPWindow::closeEvent(QCloseEvent* event)
{
    prepareForClose();
    QWidget::closeEvent(event);
}

qreal WebcamPIPWindow::cornerRadius(Shape shape, const QSize& size)
{
    if (shape == Shape::rounded)
        return roundedRadius;
    return std::min(size.width(), size.height()) / 2.0;
}

QRegion WebcamPIPWindow::shapeRegion(Shape shape, const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    const QPainterPath path = outlinePath(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius(shape, size));
    return QRegion(path.toFillPolygon().toPolygon());
}

void WebcamPIPWindow::applyShape(Shape shape)
{
    if (width() <= 0 || height() <= 0)
        return;
    setMask(shapeRegion(shape, size()));
    update();
}

void WebcamPIPWindow::refreshAppearance(std::optional<Shape> shape)
{
    applyShape(shape.value_or(currentShape()));
}

QPoint WebcamPIPWindow::cornerOrigin(Corner corner, const QRect& available, const QSize& size)
{
    const int left = available.left() + margin;
    const int right = available.left() + available.width() - size.width() - margin;
    const int top = available.top() + margin;
    const int bottom = available.top() + available.height() - size.height() - margin;
    switch (corner) {
    case Corner::topLeft:
        return { left, top };
    case Corner::topRight:
        return { right, top };
    case Corner::bottomLeft:
        return { left, bottom };
    case Corner::bottomRight:
        return { right, bottom };
    }
    return { right, bottom };
}

void WebcamPIPWindow::moveToCorner(Corner corner, QScreen* screen)
{
    if (!screen && isVisible())
        screen = this->screen();
    if (!screen) {
        for (QScreen* candidate : QGuiApplication::screens()) {
            if (candidate->geometry().intersects(frameGeometry())) {
                screen = candidate;
                break;
            }
        }
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(cornerOrigin(corner, screen->availableGeometry(), size()));
}

void WebcamPIPWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRectF bounds(rect());
    const qreal radius = cornerRadius(currentShape(), size());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!frame_.isNull()) {
        painter.save();
        painter.setClipPath(outlinePath(bounds, radius));
        painter.drawImage(bounds, frame_, WebcamCapturePreview::sourceRect(frame_.size(), bounds.size()));
        painter.restore();
    }
    // The outline stays inside the cut.
    const qreal half = borderWidth / 2;
    QPen pen(QColor(255, 255, 255, int(0.45 * 255)));
    pen.setWidthF(borderWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outlinePath(bounds.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half)));
}

void WebcamPIPWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragStart_ = event->globalPosition().toPoint();
    windowStart_ = pos();
}

void WebcamPIPWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !dragStart_ || !windowStart_)
        return;
    move(*windowStart_ + (event->globalPosition().toPoint() - *dragStart_));
}

void WebcamPIPWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* WebcamPIPWindow::makeContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("WebcamPIPMenu"));
    for (Corner corner : allCases<Corner>()) {
        QAction* action = menu->addAction(displayName(corner));
        action->setData(rawValue(corner));
        connect(action, &QAction::triggered, this, [this, raw = rawValue(corner)] { cornerAction(raw); });
    }
    menu->addSeparator();
    const Shape current = currentShape();
    for (Shape shape : allCases<Shape>()) {
        QAction* action = menu->addAction(displayName(shape));
        action->setData(rawValue(shape));
        action->setCheckable(true);
        action->setChecked(shape == current);
        connect(action, &QAction::triggered, this, [this, raw = rawValue(shape)] { shapeAction(raw); });
    }
    menu->addSeparator();
    const struct {
        const char* korean;
        const char* english;
        int side;
    } sizes[] = { { "작게 (160)", "Small (160)", smallSide }, { "보통 (220)", "Medium (220)", mediumSide },
        { "크게 (300)", "Large (300)", largeSide } };
    for (const auto& entry : sizes) {
        QAction* action = menu->addAction(L::t(QString::fromUtf8(entry.korean), QString::fromUtf8(entry.english)));
        action->setData(entry.side);
        connect(action, &QAction::triggered, this, [this, side = entry.side] { resizeAction(side); });
    }
    menu->addSeparator();
    QAction* hide = menu->addAction(L::t(QStringLiteral("웹캠 숨기기"), QStringLiteral("Hide Webcam")));
    connect(hide, &QAction::triggered, this, &WebcamPIPWindow::hideAction);
    return menu;
}

void WebcamPIPWindow::cornerAction(const QString& rawCorner)
{
    const std::optional<Corner> corner = fromRawValue<Corner>(rawCorner);
    if (!corner)
        return;
    if (WebcamPIPSettingsProviding* provider = this->provider())
        provider->setWebcamPIPCorner(*corner);
    moveToCorner(*corner);
}

void WebcamPIPWindow::shapeAction(const QString& rawShape)
{
    const std::optional<Shape> shape = fromRawValue<Shape>(rawShape);
    if (!shape)
        return;
    if (WebcamPIPSettingsProviding* provider = this->provider())
        provider->setWebcamPIPShape(*shape);
    applyShape(*shape);
}

void WebcamPIPWindow::resizeAction(int side)
{
    if (side <= 0)
        return;
    // The lower-left corner stays; the window grows or shrinks towards the upper right.
    const QPoint bottomLeft(x(), y() + height());
    setGeometry(bottomLeft.x(), bottomLeft.y() - side, side, side);
    applyShape(currentShape());
}

void WebcamPIPWindow::hideAction()
{
    if (WebcamPIPSettingsProviding* provider = this->provider())
        provider->setWebcamPIPEnabled(false);
}

QString rawValue(WebcamPIPWindow::Corner corner)
{
    switch (corner) {
    case WebcamPIPWindow::Corner::topLeft:
        return QStringLiteral("topLeft");
    case WebcamPIPWindow::Corner::topRight:
        return QStringLiteral("topRight");
    case WebcamPIPWindow::Corner::bottomLeft:
        return QStringLiteral("bottomLeft");
    case WebcamPIPWindow::Corner::bottomRight:
        return QStringLiteral("bottomRight");
    }
    return QStringLiteral("bottomRight");
}

QString displayName(WebcamPIPWindow::Corner corner)
{
    switch (corner) {
    case WebcamPIPWindow::Corner::topLeft:
        return L::t(QStringLiteral("좌상단"), QStringLiteral("Top Left"));
    case WebcamPIPWindow::Corner::topRight:
        return L::t(QStringLiteral("우상단"), QStringLiteral("Top Right"));
    case WebcamPIPWindow::Corner::bottomLeft:
        return L::t(QStringLiteral("좌하단"), QStringLiteral("Bottom Left"));
    case WebcamPIPWindow::Corner::bottomRight:
        return L::t(QStringLiteral("우하단"), QStringLiteral("Bottom Right"));
    }
    return QString();
}

QString rawValue(WebcamPIPWindow::Shape shape)
{
    switch (shape) {
    case WebcamPIPWindow::Shape::circle:
        return QStringLiteral("circle");
    case WebcamPIPWindow::Shape::rounded:
        return QStringLiteral("rounded");
    }
    return QStringLiteral("circle");
}

QString displayName(WebcamPIPWindow::Shape shape)
{
    switch (shape) {
    case WebcamPIPWindow::Shape::circle:
        return L::t(QStringLiteral("원형"), QStringLiteral("Circle"));
    case WebcamPIPWindow::Shape::rounded:
        return L::t(QStringLiteral("둥근 사각형"), QStringLiteral("Rounded Rectangle"));
    }
    return QString();
}

template <> std::optional<WebcamPIPWindow::Corner> fromRawValue<WebcamPIPWindow::Corner>(const QString& text)
{
    return caseWithRawValue<WebcamPIPWindow::Corner>(text);
}

template <> QList<WebcamPIPWindow::Corner> allCases<WebcamPIPWindow::Corner>()
{
    return { WebcamPIPWindow::Corner::topLeft, WebcamPIPWindow::Corner::topRight, WebcamPIPWindow::Corner::bottomLeft,
        WebcamPIPWindow::Corner::bottomRight };
}

template <> std::optional<WebcamPIPWindow::Shape> fromRawValue<WebcamPIPWindow::Shape>(const QString& text)
{
    return caseWithRawValue<WebcamPIPWindow::Shape>(text);
}

template <> QList<WebcamPIPWindow::Shape> allCases<WebcamPIPWindow::Shape>()
{
    return { WebcamPIPWindow::Shape::circle, WebcamPIPWindow::Shape::rounded };
}
