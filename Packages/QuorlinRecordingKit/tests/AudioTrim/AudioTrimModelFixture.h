#pragma once

#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>

#include <memory>

// An editor model on the fake player, its duration known, with the background jobs run inline.
struct AudioTrimModelFixture {
    explicit AudioTrimModelFixture(double duration = 10, const QString& path = QStringLiteral("/nonexistent/memo.m4a"))
    {
        auto fake = std::make_unique<FakeMediaPlaybackEngine>();
        fake->scriptedDuration = duration;
        engine = fake.get();
        AudioTrimEditorModel::Workers workers = AudioTrimEditorModel::defaultWorkers();
        workers.runInBackground = [](std::function<void()> job) { job(); };
        model = std::make_unique<AudioTrimEditorModel>(path, std::move(fake), workers);
        engine->load(path);
    }

    FakeMediaPlaybackEngine* engine = nullptr;
    std::unique_ptr<AudioTrimEditorModel> model;
};
