#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>
#include <QuorlinPlatform/Camera/CameraSource.h>

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QScreen;
class WebcamPIPSettingsProviding;

// The webcam picture-in-picture overlay: a small frameless window that floats above the other
// windows on every workspace, shows the live camera picture cut to a circle or a rounded square,
// sits 24 px inside a screen corner, can be dragged anywhere and has a context menu for corner,
// shape, size and hiding. It never takes the keyboard focus.
//
// The cut is the window's shape (setMask), so the overlay shows no square around the picture
// without a compositing manager either; the edge is then hard instead of smoothed.
//
// The window runs its own camera. Its owner creates it once, starts and stops the preview, shows
// and hides it, and calls prepareForClose() at quit.
class WebcamPIPWindow : public QWidget {
    Q_OBJECT
public:
    // The screen corner the overlay sits in, in the order of its context menu.
    enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
    // The mask of the overlay.
    enum class Shape { circle, rounded };

    static constexpr int margin = 24;
    static constexpr int smallSide = 160;
    static constexpr int mediumSide = 220;
    static constexpr int largeSide = 300;
    static constexpr int roundedRadius = 16;
    static constexpr qreal borderWidth = 2;

    // `settings` is read and written while it lives (a QObject provider is followed; a gone one
    // reads as bottom right and circle, and is not written). `camera` is the camera the window
    // runs (the platform's when null).
    explicit WebcamPIPWindow(WebcamPIPSettingsProviding* settings, std::unique_ptr<CameraSource> camera = nullptr);
    ~WebcamPIPWindow() override;

    // Starts the camera: none, "" or "default" mean the first camera. No camera: a log line, and
    // a running camera keeps running. Returns whether a camera runs.
    bool startPreview(const std::optional<QString>& deviceUID);
    // Stops the camera; the picture turns black.
    void stopPreview();
    // Cuts the window to the shape (the provider's when none is given).
    void refreshAppearance(std::optional<Shape> shape = std::nullopt);
    // Places the window inside the corner of the screen's available area: the given screen, else
    // the window's own, else one its frame meets, else the primary one.
    void moveToCorner(Corner corner, QScreen* screen = nullptr);
    // Stops the camera for good, once; afterwards the window starts and stops nothing.
    void prepareForClose();
    bool hasPreparedForClose() const { return hasPreparedForClose_; }

    // The menu the right button opens (built afresh each time; the caller owns it).
    QMenu* makeContextMenu();
    // The menu actions.
    void cornerAction(const QString& rawCorner);
    void shapeAction(const QString& rawShape);
    // New side length; the lower-left corner stays where it was.
    void resizeAction(int side);
    void hideAction();

    CameraSource* camera() const { return camera_.get(); }
    // The last camera picture shown (null before the first).
    QImage currentFrame() const { return frame_; }
    Shape currentShape() const;

    // The window's top-left corner for a window of `size` in `corner` of `available` (y down).
    static QPoint cornerOrigin(Corner corner, const QRect& available, const QSize& size);
    // The region the window is cut to.
    static QRegion shapeRegion(Shape shape, const QSize& size);
    // The corner radius of the shape in a window of `size`.
    static qreal cornerRadius(Shape shape, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WebcamPIPSettingsProviding* provider() const;
    void applyShape(Shape shape);

    WebcamPIPSettingsProviding* settings_ = nullptr;
    // Set when the provider is a QObject: it tells whether the provider still lives.
    QPointer<QObject> settingsObject_;
    bool settingsIsObject_ = false;
    std::unique_ptr<CameraSource> camera_;
    QImage frame_;
    std::optional<QPoint> dragStart_;
    std::optional<QPoint> windowStart_;
    bool hasPreparedForClose_ = false;
};

// The case names ("topLeft", …, "circle", "rounded").
QString rawValue(WebcamPIPWindow::Corner corner);
QString displayName(WebcamPIPWindow::Corner corner);
QString rawValue(WebcamPIPWindow::Shape shape);
QString displayName(WebcamPIPWindow::Shape shape);
template <> std::optional<WebcamPIPWindow::Corner> fromRawValue<WebcamPIPWindow::Corner>(const QString& rawValue);
template <> QList<WebcamPIPWindow::Corner> allCases<WebcamPIPWindow::Corner>();
template <> std::optional<WebcamPIPWindow::Shape> fromRawValue<WebcamPIPWindow::Shape>(const QString& rawValue);
template <> QList<WebcamPIPWindow::Shape> allCases<WebcamPIPWindow::Shape>();
