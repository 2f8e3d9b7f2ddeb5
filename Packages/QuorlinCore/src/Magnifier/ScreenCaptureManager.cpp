#include "Magnifier/ScreenCaptureManager.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Screens/ServerPixels.h>

#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

QString permissionMissingText()
{
    return L::t(QStringLiteral("화면 기록 권한이 필요합니다.\nQuorlin 패널의 권한 정리에서 먼저 준비해주세요."),
        QStringLiteral("Screen Recording permission required.\nSet it up first from the Quorlin panel."));
}

QString captureDeclinedText()
{
    return L::t(
        QStringLiteral("화면 녹화 권한이 필요합니다.\n데스크톱의 개인정보 보호 설정에서 Quorlin의 화면 녹화를 허용"),
        QStringLiteral("Screen Recording permission required.\nAllow Quorlin to record the screen in your "
                       "desktop's privacy settings."));
}

} // namespace

ScreenCaptureManager::ScreenCaptureManager(QScreen* screen, std::unique_ptr<DisplayFrameSource> source, QObject* parent)
    : QObject(parent)
    , targetScreen_(screen)
    , lastKnownGeometry_(screen ? screen->geometry() : QRect())
    , source_(source ? std::move(source) : DisplayFrameSource::create())
{
    connect(source_.get(), &DisplayFrameSource::frameReady, this, &ScreenCaptureManager::handleFrame);
    connect(source_.get(), &DisplayFrameSource::streamFailed, this, &ScreenCaptureManager::handleStreamFailure);
}

ScreenCaptureManager::~ScreenCaptureManager()
{
    invalidate();
}

QSize ScreenCaptureManager::preferredCaptureSize(const QSizeF& pointSize)
{
    const qreal longSide = std::max(pointSize.width(), pointSize.height());
    const qreal scale = longSide > 0 ? std::min<qreal>(1.0, 2560.0 / longSide) : 1.0;
    // std::round rounds halves away from zero.
    const auto side = [scale](qreal length) { return std::max(1, int(std::round(length * scale))); };
    return QSize(side(pointSize.width()), side(pointSize.height()));
}

QRect ScreenCaptureManager::captureRect(const QScreen* screen)
{
    return ServerPixels::displayRect(screen);
}

void ScreenCaptureManager::start()
{
    if (isInvalidated_)
        return;
    wantsToRun_ = true;
    if (isRunning_)
        return;

    const auto fail = [this](const QString& text) {
        isRunning_ = false;
        if (onError)
            onError(text);
    };
    if (!source_->hasCaptureAccess()) {
        fail(permissionMissingText());
        return;
    }
    if (targetScreen_)
        lastKnownGeometry_ = targetScreen_->geometry();
    DisplayFrameSource::StreamConfiguration configuration;
    configuration.sourceRect = targetScreen_ ? captureRect(targetScreen_) : QRect();
    configuration.outputSize = preferredCaptureSize(lastKnownGeometry_.size());
    if (!regionOfInterest_.isEmpty() && !configuration.sourceRect.isEmpty()) {
        const QRect display = configuration.sourceRect;
        configuration.sourceRect = sourceRectFor(regionOfInterest_, margin());
        const qreal scale = qreal(configuration.outputSize.width()) / display.width();
        configuration.outputSize = QSize(std::max(1, int(std::round(configuration.sourceRect.width() * scale))),
            std::max(1, int(std::round(configuration.sourceRect.height() * scale))));
        configuration.onlyWhenChanged = true;
    }
    configuration.maximumFramesPerSecond = 30;
    configuration.queueDepth = 2;
    // What the user sees: our stage, backdrops and canvases too; only the windows that show the
    // pointer (this loupe, the halo, the click and key captions) are left out.
    configuration.filter.onlyPointerWindowsLeftOut = true;
    if (configuration.sourceRect.isEmpty()) {
        // This text is the same in every language.
        fail(QStringLiteral("디스플레이를 찾을 수 없습니다"));
        return;
    }

    const std::optional<DisplayFrameSource::Error> error = source_->startStream(configuration);
    if (!error) {
        isRunning_ = true;
        streamedRect_ = configuration.sourceRect;
        return;
    }
    switch (error->kind) {
    case DisplayFrameSource::Error::Kind::accessDenied:
        fail(captureDeclinedText());
        break;
    case DisplayFrameSource::Error::Kind::noDisplay:
        fail(QStringLiteral("디스플레이를 찾을 수 없습니다"));
        break;
    case DisplayFrameSource::Error::Kind::failed:
        fail(
            L::t(QStringLiteral("캡처 시작 실패: "), QStringLiteral("Capture failed to start: ")) + error->description);
        break;
    }
}

void ScreenCaptureManager::stop()
{
    wantsToRun_ = false;
    if (!isRunning_)
        return;
    source_->stopStream();
    isRunning_ = false;
}

void ScreenCaptureManager::invalidate()
{
    wantsToRun_ = false;
    onFrame = {};
    onError = {};
    if (isInvalidated_)
        return;
    isInvalidated_ = true;
    isRunning_ = false;
    source_->stopStream();
}

QRect ScreenCaptureManager::sourceRectFor(const QRect& area, int margin) const
{
    const QRect display = captureRect(targetScreen_);
    const QSize frameSize = preferredCaptureSize(lastKnownGeometry_.size());
    if (display.isEmpty() || frameSize.isEmpty())
        return {};
    const qreal scale = qreal(display.width()) / frameSize.width();
    const QRect widened = area.adjusted(-margin, -margin, margin, margin);
    QRect rect(display.topLeft() + QPoint(int(std::floor(widened.x() * scale)), int(std::floor(widened.y() * scale))),
        QSize(int(std::ceil(widened.width() * scale)), int(std::ceil(widened.height() * scale))));
    rect.setSize(rect.size().boundedTo(display.size()));
    rect.moveLeft(std::clamp(rect.left(), display.left(), display.right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), display.top(), display.bottom() + 1 - rect.height()));
    return rect;
}

int ScreenCaptureManager::margin() const
{
    if (!leavesOutOwnWindows_)
        leavesOutOwnWindows_ = source_->canLeaveOutOwnWindows();
    return *leavesOutOwnWindows_ ? wideRegionMargin : regionMargin;
}

void ScreenCaptureManager::setRegionOfInterest(const QRect& area)
{
    if (area == regionOfInterest_)
        return;
    const QRect previous = std::exchange(regionOfInterest_, area);
    if (!isRunning_ || area.isEmpty())
        return;
    const int widening = margin();
    const QRect wanted = sourceRectFor(area, widening);
    if (wanted == streamedRect_)
        return;
    if (wanted.size() == streamedRect_.size()) {
        if (streamedRect_.contains(sourceRectFor(area, regionSlack)))
            return;
        // The stream goes ahead of the loupe, the way it glides, with the loupe's part still
        // inside by the slack: a glide goes on for twice as far before the next move.
        QPoint lead;
        if (!previous.isEmpty()) {
            const QPoint step = area.topLeft() - previous.topLeft();
            const int longer = std::max(std::abs(step.x()), std::abs(step.y()));
            const int reach = widening - regionSlack;
            if (longer > 0 && reach > 0)
                lead = QPoint(step.x() * reach / longer, step.y() * reach / longer);
        }
        const QRect ahead = sourceRectFor(area.translated(lead), widening);
        source_->moveStreamRegion(ahead.topLeft());
        streamedRect_ = ahead;
        return;
    }
    // Another size (the zoom changed, or the whole display streamed so far): a new stream.
    source_->stopStream();
    isRunning_ = false;
    start();
}

void ScreenCaptureManager::handleFrame(const DisplayFrame& frame)
{
    if (isInvalidated_ || !isRunning_ || frame.image.isNull())
        return;
    const QRect display = captureRect(targetScreen_);
    const QSize frameSize = preferredCaptureSize(lastKnownGeometry_.size());
    QRect area(QPoint(0, 0), frame.image.size());
    if (!display.isEmpty() && !frame.sourceRect.isEmpty()) {
        const qreal scale = qreal(frameSize.width()) / display.width();
        const QPoint offset = frame.sourceRect.topLeft() - display.topLeft();
        area.moveTopLeft(QPoint(int(std::round(offset.x() * scale)), int(std::round(offset.y() * scale))));
    }
    if (onFrame)
        onFrame(frame.image, area);
}

void ScreenCaptureManager::handleStreamFailure(const QString& description)
{
    isRunning_ = false;
    if (isInvalidated_)
        return;
    if (onError)
        onError(L::t(QStringLiteral("스트림 중단: "), QStringLiteral("Stream stopped: ")) + description);
}
