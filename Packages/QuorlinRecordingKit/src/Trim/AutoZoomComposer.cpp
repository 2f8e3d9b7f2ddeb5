#include <QuorlinRecordingKit/Trim/AutoZoomComposer.h>

#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Media/VideoEditRenderer.h>

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// max(value, bound), where a value that is not a number gives the bound.
double atLeast(double value, double bound)
{
    return std::isnan(value) ? bound : std::max(value, bound);
}

AutoZoomComposer::Result failure(AutoZoomComposer::ComposerError::Kind kind, const QString& reason = {})
{
    AutoZoomComposer::Result result;
    result.error = AutoZoomComposer::ComposerError { kind, reason };
    return result;
}

} // namespace

QString AutoZoomComposer::ComposerError::localizedDescription() const
{
    switch (kind) {
    case Kind::exportFailed:
        return L::t(QStringLiteral("내보내지 못했습니다: %1"), QStringLiteral("The export failed: %1"),
            QStringLiteral("ការនាំចេញបានបរាជ័យ: %1"))
            .arg(reason.isEmpty() ? PlainReasons::of(SystemFailure::other) : reason);
    case Kind::noClicks:
        return L::t(QStringLiteral("녹화에 확대할 클릭이 없습니다."), QStringLiteral("The recording has no clicks to zoom on."),
            QStringLiteral("ការថតគ្មានការចុចដើម្បីពង្រីកទេ។"));
    case Kind::noVideoTrack:
        return L::t(QStringLiteral("녹화에 화면이 없습니다."), QStringLiteral("The recording has no picture."),
            QStringLiteral("ការថតគ្មានរូបភាពទេ។"));
    case Kind::sessionFailed:
        return L::t(QStringLiteral("내보낼 녹화를 열 수 없습니다."), QStringLiteral("The recording could not be opened for export."),
            QStringLiteral("មិនអាចបើកការថតដើម្បីនាំចេញបានទេ។"));
    }
    return {};
}

QString AutoZoomComposer::sidecarURL(const QString& videoPath)
{
    return ClicksSidecar::sidecarPath(videoPath);
}

bool AutoZoomComposer::hasSidecar(const QString& videoPath)
{
    return QFileInfo::exists(sidecarURL(videoPath));
}

std::optional<QList<ClickEvent>> AutoZoomComposer::loadClicks(const QString& videoPath)
{
    const std::optional<ClicksSidecar> sidecar = ClicksSidecar::load(sidecarURL(videoPath));
    if (!sidecar)
        return std::nullopt;
    return sidecar->clicks;
}

QList<AutoZoomComposer::State> AutoZoomComposer::makeSchedule(
    const QList<ClickEvent>& clicks, double duration, const Options& options, const QSizeF& renderSize)
{
    const double zoom = atLeast(options.zoomFactor, 1.01);
    const double hold = atLeast(options.holdSeconds, 0.1);
    const double transition = atLeast(options.transitionSeconds, 0.05);
    const QPointF middle(renderSize.width() / 2, renderSize.height() / 2);

    QList<State> keyframes { State { 0, 1.0, middle } };
    qsizetype i = 0;
    while (i < clicks.size()) {
        // A cluster runs on while each click follows the one before within the hold.
        qsizetype last = i;
        while (last + 1 < clicks.size() && clicks[last + 1].t - clicks[last].t <= hold)
            ++last;
        const ClickEvent& first = clicks[i];
        const ClickEvent& final = clicks[last];
        const State previous = keyframes.last();
        keyframes.append({ std::max(first.t - transition, previous.t), 1.0, previous.center });
        keyframes.append({ first.t, zoom, QPointF(first.x, first.y) });
        for (qsizetype k = i + 1; k <= last; ++k)
            keyframes.append({ clicks[k].t, zoom, QPointF(clicks[k].x, clicks[k].y) });
        keyframes.append({ final.t + hold, zoom, QPointF(final.x, final.y) });
        // The zoom-out returns to the middle, so the picture comes back to its own frame.
        keyframes.append({ final.t + hold + transition, 1.0, middle });
        i = last + 1;
    }
    if (keyframes.last().t < duration)
        keyframes.append({ duration, 1.0, keyframes.last().center });

    QList<State> result;
    for (State state : keyframes) {
        state.t = std::max(0.0, std::min(std::isnan(state.t) ? 0.0 : state.t, duration));
        if (!result.isEmpty() && state.t <= result.last().t) {
            state.t = result.last().t + 0.001;
            if (state.t > duration)
                break;
        }
        result.append(state);
    }
    if (result.isEmpty())
        result.append(State { 0, 1.0, middle });
    return result;
}

QPointF AutoZoomComposer::clampedCenter(const State& state, const QSizeF& renderSize)
{
    // The magnified picture covers the frame while the centre stays half a view from each edge.
    const auto clampAxis = [&state](double value, double extent) {
        const double half = extent / (2 * std::max(state.zoom, 1.0));
        if (std::isnan(value))
            return extent / 2;
        return std::clamp(value, half, std::max(half, extent - half));
    };
    return QPointF(clampAxis(state.center.x(), renderSize.width()), clampAxis(state.center.y(), renderSize.height()));
}

QTransform AutoZoomComposer::transform(const State& state, const QSizeF& renderSize)
{
    const QPointF center = clampedCenter(state, renderSize);
    return QTransform()
        .translate(renderSize.width() / 2, renderSize.height() / 2)
        .scale(state.zoom, state.zoom)
        .translate(-center.x(), -center.y());
}

QTransform AutoZoomComposer::transformAt(const QList<State>& schedule, double t, const QSizeF& renderSize)
{
    if (schedule.isEmpty())
        return {};
    for (qsizetype i = 0; i + 1 < schedule.size(); ++i) {
        const State& a = schedule[i];
        const State& b = schedule[i + 1];
        if (t < b.t) {
            if (t <= a.t || b.t <= a.t)
                return transform(a, renderSize);
            const double f = (t - a.t) / (b.t - a.t);
            const QTransform ta = transform(a, renderSize);
            const QTransform tb = transform(b, renderSize);
            const auto mix = [f](double x, double y) { return x + (y - x) * f; };
            return QTransform(mix(ta.m11(), tb.m11()), mix(ta.m12(), tb.m12()), mix(ta.m21(), tb.m21()),
                mix(ta.m22(), tb.m22()), mix(ta.dx(), tb.dx()), mix(ta.dy(), tb.dy()));
        }
    }
    return transform(schedule.last(), renderSize);
}

int AutoZoomComposer::outputFrameRate(double nominalFrameRate)
{
    if (!(nominalFrameRate > 0) || !std::isfinite(nominalFrameRate))
        return 30;
    return std::max(int(std::lround(nominalFrameRate)), 24);
}

AutoZoomComposer::Result AutoZoomComposer::exportVideo(const QString& videoPath, const QString& outputPath,
    const Options& options, std::optional<MediaTimeRange> sourceTimeRange, std::atomic<double>* progress,
    const std::atomic<bool>* cancelled)
{
    const std::optional<QList<ClickEvent>> clicks = loadClicks(videoPath);
    if (!clicks || clicks->isEmpty())
        return failure(ComposerError::Kind::noClicks);
    const std::optional<VideoEditRenderer::Info> info = VideoEditRenderer::probe(videoPath);
    if (!info)
        return failure(ComposerError::Kind::sessionFailed);
    if (!info->hasVideo)
        return failure(ComposerError::Kind::noVideoTrack);
    const double start = sourceTimeRange ? sourceTimeRange->startSeconds() : 0;
    const double duration = sourceTimeRange ? sourceTimeRange->durationSeconds() : info->duration;
    QList<ClickEvent> moved;
    for (ClickEvent click : *clicks) {
        const double t = click.t - start;
        if (t >= 0 && t <= duration) {
            click.t = t;
            moved.append(click);
        }
    }
    const QSizeF size(info->width, info->height);
    const QList<State> schedule = makeSchedule(moved, duration, options, size);

    QString reason;
    const std::optional<QString> temporary = RecordingTrimmer::makeTemporaryBeside(outputPath, &reason);
    if (!temporary)
        return failure(ComposerError::Kind::exportFailed, reason);
    VideoEditRenderer::Options render;
    render.frameRate = outputFrameRate(info->frameRate);
    render.progress = progress;
    render.cancelled = cancelled;
    render.transform = [schedule, size](const QImage& source, double seconds) {
        QImage frame(source.size(), QImage::Format_RGB32);
        frame.fill(Qt::black);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(transformAt(schedule, seconds, size));
        painter.drawImage(0, 0, source);
        return frame;
    };
    const VideoEditRenderer::Result rendered
        = VideoEditRenderer::render(videoPath, *temporary, { { start, start + duration } }, render);
    if (!rendered.ok) {
        QFile::remove(*temporary);
        quorlinLog(QStringLiteral("Quorlin: auto zoom export failed detail=%1").arg(rendered.error));
        return failure(ComposerError::Kind::exportFailed, PlainReasons::of(rendered.failure));
    }
    if (const auto failed = RecordingTrimmer::publish(*temporary, outputPath, videoPath))
        return failure(ComposerError::Kind::exportFailed, failed->reason);
    Result result;
    result.path = outputPath;
    return result;
}
