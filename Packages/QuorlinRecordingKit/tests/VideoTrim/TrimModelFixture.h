#pragma once

#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>
#include <QuorlinRecordingKit/Trim/RecordingTrimSettingsProviding.h>
#include <QuorlinRecordingKit/VideoTrim/TrimEditorModel.h>

#include <QCoreApplication>
#include <QStringList>

#include <memory>

// The settings as an in-memory store that logs every write.
struct MemoryTrimSettings : RecordingTrimSettingsProviding {
    bool enabled = false;
    double factor = 1.8;
    double hold = 1.5;
    double transition = 0.35;
    QStringList writes;

    bool autoZoomEnabled() const override { return enabled; }
    void setAutoZoomEnabled(bool value) override
    {
        enabled = value;
        writes << QStringLiteral("enabled %1").arg(value);
    }
    double autoZoomFactor() const override { return factor; }
    void setAutoZoomFactor(double value) override
    {
        factor = value;
        writes << QStringLiteral("factor %1").arg(value);
    }
    double autoZoomHoldSeconds() const override { return hold; }
    void setAutoZoomHoldSeconds(double value) override
    {
        hold = value;
        writes << QStringLiteral("hold %1").arg(value);
    }
    double autoZoomTransitionSeconds() const override { return transition; }
    void setAutoZoomTransitionSeconds(double value) override
    {
        transition = value;
        writes << QStringLiteral("transition %1").arg(value);
    }
};

// An editor model on the fake player with its duration known. The exports are recorded, not run:
// `pending` holds each job until the test finishes it.
struct TrimModelFixture {
    explicit TrimModelFixture(double duration = 10, const QString& path = QStringLiteral("/nonexistent/lesson.mp4"))
    {
        auto fake = std::make_unique<FakeMediaPlaybackEngine>();
        fake->scriptedDuration = duration;
        engine = fake.get();
        TrimEditorModel::Exporters exporters;
        exporters.cutOutputPath = [](const QString&) { return QStringLiteral("/out/lesson (trimmed).mp4"); };
        exporters.gifOutputPath = [](const QString&) { return QStringLiteral("/out/lesson.gif"); };
        exporters.saveKeepRanges = [this](const QString&, const QString& output, const QList<MediaTimeRange>& ranges,
                                       TrimEditorModel::Exporters::Progress* progress) {
            calls << QStringLiteral("cut");
            if (progress->cancelled.load())
                calls << QStringLiteral("cut stopped");
            // Part way: what the editor shows while the export runs.
            for (const double value : reportProgress) {
                progress->fraction.store(value);
                model->pollProgress();
                shownProgress << QStringLiteral("%1 %2").arg(model->progressText()).arg(model->progressBarValue());
            }
            savedRanges = ranges;
            return result(output);
        };
        exporters.exportGIF = [this](const QString&, const QString& output, const QList<MediaTimeRange>& ranges,
                                  const GIFExporter::Options& options, TrimEditorModel::Exporters::Progress*) {
            calls << QStringLiteral("gif %1 %2").arg(options.fps).arg(options.maxWidth);
            savedRanges = ranges;
            return result(output);
        };
        exporters.exportAutoZoom = [this](const QString&, const QString& output, const AutoZoomComposer::Options& o,
                                       const MediaTimeRange& range, TrimEditorModel::Exporters::Progress*) {
            calls << QStringLiteral("zoom %1 %2 %3 %4-%5")
                         .arg(o.zoomFactor)
                         .arg(o.holdSeconds)
                         .arg(o.transitionSeconds)
                         .arg(range.startSeconds())
                         .arg(range.endSeconds());
            return result(output);
        };
        exporters.runInBackground = [this](std::function<void()> job) { pending.append(std::move(job)); };
        model = std::make_unique<TrimEditorModel>(path, settings, std::move(fake), exporters);
        engine->load(path);
    }

    TrimEditorModel::Exporters::Result result(const QString& output) const
    {
        if (failWith.isEmpty())
            return { output, {} };
        return { std::nullopt, failWith };
    }

    // Runs the waiting export jobs and delivers their results.
    void finishExports()
    {
        const auto jobs = pending;
        pending.clear();
        for (const auto& job : jobs)
            job();
        QCoreApplication::processEvents();
    }

    MemoryTrimSettings settings;
    FakeMediaPlaybackEngine* engine = nullptr;
    std::unique_ptr<TrimEditorModel> model;
    QList<std::function<void()>> pending;
    QStringList calls;
    QList<MediaTimeRange> savedRanges;
    QString failWith;
    QList<double> reportProgress;
    QStringList shownProgress;
};
