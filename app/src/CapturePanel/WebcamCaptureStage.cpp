#include "CapturePanel/WebcamCaptureStage.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/VoiceStageButton.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinRecordingKit/Webcam/WebcamCapturePreview.h>
#include <QuorlinRecordingKit/Webcam/WebcamSnapshotController.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor webcamRecordRed()
{
    return QColor::fromRgbF(0.98f, 0.22f, 0.24f);
}

class ButtonBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(CapturePanelDesign::withOpacity(Qt::white, 0.12), 1));
        painter.setBrush(QColor(0, 0, 0, 148));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
};

} // namespace

WebcamCaptureStage::WebcamCaptureStage(WebcamSnapshotController& controller, Actions actions, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("WebcamCaptureStage"));
    setFixedHeight(stageHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    preview_ = new WebcamCapturePreview(&controller_.camera(), this);
    placeholder_ = new QLabel(this);
    placeholder_->setTextFormat(Qt::PlainText);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    placeholder_->setContentsMargins(18, 0, 18, 0);
    placeholder_->setFont(CapturePanelDesign::font(12));
    QPalette palette = placeholder_->palette();
    palette.setColor(QPalette::WindowText, CapturePanelDesign::textMute());
    placeholder_->setPalette(palette);

    bar_ = new ButtonBar(this);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    const char* names[3] = { "WebcamSnapshotButton", "WebcamMovieButton", "WebcamCloseButton" };
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new VoiceStageButton(bar_);
        buttons_[i]->setObjectName(QString::fromLatin1(names[i]));
        row->addWidget(buttons_[i]);
    }
    connect(buttons_[0], &QAbstractButton::clicked, this, [this] {
        const auto onSnapshot = actions_.onSnapshot;
        controller_.capture([onSnapshot](const std::optional<QString>& path) {
            if (path && onSnapshot)
                onSnapshot(*path);
        });
    });
    connect(buttons_[1], &QAbstractButton::clicked, this, [this] {
        const auto onMovieFinished = actions_.onMovieFinished;
        controller_.toggleMovieRecording([onMovieFinished](const std::optional<QString>& path) {
            if (path && onMovieFinished)
                onMovieFinished(*path);
        });
    });
    connect(buttons_[2], &QAbstractButton::clicked, this, [this] {
        if (actions_.onClose)
            actions_.onClose();
    });

    pendingStop_.setSingleShot(true);
    pendingStop_.setInterval(stopDelayMilliseconds);
    // The controller outlives the stage; the stop still runs when the stage is gone.
    WebcamSnapshotController* target = &controller_;
    connect(&pendingStop_, &QTimer::timeout, &controller_, [target] { target->stop(); });
    connect(&controller_, &WebcamSnapshotController::stateChanged, this, &WebcamCaptureStage::refresh);
    refresh();
}

QString WebcamCaptureStage::placeholderText() const
{
    return controller_.statusMessage().value_or(
        L::t(QStringLiteral("웹캠을 준비하는 중입니다"), QStringLiteral("Preparing webcam")));
}

void WebcamCaptureStage::refresh()
{
    const bool running = controller_.isRunning();
    preview_->setVisible(running);
    placeholder_->setVisible(!running);
    placeholder_->setText(placeholderText());
    const QColor violet = CapturePanelDesign::accentViolet();
    buttons_[0]->setFace({ QStringLiteral("camera.fill"), L::t(QStringLiteral("스냅샷"), QStringLiteral("Snapshot")),
        violet, false, !running });
    buttons_[1]->setFace(controller_.isMovieRecording()
            ? VoiceStageButton::Face { QStringLiteral("stop.fill"), L::t(QStringLiteral("정지"), QStringLiteral("Stop")),
                  webcamRecordRed(), true, !running }
            : VoiceStageButton::Face { QStringLiteral("record.circle"),
                  L::t(QStringLiteral("녹화"), QStringLiteral("Record")), webcamRecordRed(), false, !running });
    buttons_[2]->setFace(
        { QStringLiteral("xmark"), L::t(QStringLiteral("닫기"), QStringLiteral("Close")), violet, false, false });
    bar_->adjustSize();
    resizeEvent(nullptr);
}

void WebcamCaptureStage::resizeEvent(QResizeEvent*)
{
    preview_->setGeometry(rect());
    // The picture keeps inside the stage's rounded corners.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    preview_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    placeholder_->setGeometry(rect().adjusted(0, 0, 0, -40));
    const QSize bar = bar_->sizeHint();
    bar_->setGeometry((width() - bar.width()) / 2, height() - 8 - bar.height(), bar.width(), bar.height());
    bar_->raise();
}

void WebcamCaptureStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(CapturePanelDesign::line(), 1));
    painter.setBrush(QColor::fromRgbF(0.027f, 0.035f, 0.051f));
    painter.drawRoundedRect(box, 11, 11);
}

void WebcamCaptureStage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again before the delayed stop ran: the camera keeps running.
    pendingStop_.stop();
    if (!controller_.isRunning() && !controller_.isStarting())
        controller_.start();
}

void WebcamCaptureStage::hideEvent(QHideEvent* event)
{
    pendingStop_.start();
    QWidget::hideEvent(event);
}
