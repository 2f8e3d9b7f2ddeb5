#pragma once

#include <QuorlinPlatform/Media/VideoFrameSampler.h>

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// What a decoder of one movie shares with its decoding job: only the newest request waits, one
// job runs at a time and takes the waiting requests one after another, and nothing is handed to
// the owner once it has gone. The sampler is opened by the job, once, on its first request.
template <class Request, class Receiver>
struct NewestRequestDecoding {
    std::mutex mutex;
    // Cleared when the owner goes: nothing is posted to it after that.
    Receiver* receiver = nullptr;
    std::optional<Request> waiting;
    bool decoding = false;

    // Touched only by the one job running at a time.
    QString path;
    std::unique_ptr<VideoFrameSampler> sampler;
    bool unreadable = false;

    // Puts `request` in place of the one waiting; true when no job runs and one must be started.
    bool ask(const Request& request)
    {
        std::lock_guard lock(mutex);
        waiting = request;
        if (decoding)
            return false;
        decoding = true;
        return true;
    }

    // The owner goes: the job ends at its next look.
    void detach()
    {
        std::lock_guard lock(mutex);
        receiver = nullptr;
        waiting.reset();
    }

    // For the job: the next request, or nothing when the job is to end.
    std::optional<Request> next()
    {
        std::lock_guard lock(mutex);
        if (!receiver || !waiting) {
            decoding = false;
            return std::nullopt;
        }
        std::optional<Request> request = std::move(waiting);
        waiting.reset();
        return request;
    }

    // For the job: the movie's sampler, opened on first use; null for a file that cannot be read.
    // Its pictures are asked one at a time beside the editor's playback: one decoding thread.
    VideoFrameSampler* openedSampler()
    {
        if (!sampler && !unreadable) {
            sampler = VideoFrameSampler::open(path, VideoFrameSampler::Decoding::oneThread);
            unreadable = !sampler;
        }
        return sampler.get();
    }
};
