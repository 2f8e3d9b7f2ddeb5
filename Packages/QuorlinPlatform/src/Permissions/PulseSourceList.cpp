#include "Permissions/PulseSourceList.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>

#include <memory>

namespace {

struct Query {
    bool done = false;
    bool failed = false;
    QList<PulseSourceList::Source> sources;
};

void onSource(pa_context*, const pa_source_info* info, int endOfList, void* userData)
{
    auto* query = static_cast<Query*>(userData);
    if (endOfList < 0) {
        query->failed = query->done = true;
        return;
    }
    if (endOfList > 0) {
        query->done = true;
        return;
    }
    PulseSourceList::Source source;
    source.name = QString::fromUtf8(info->name);
    source.description = QString::fromUtf8(info->description ? info->description : "");
    source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX || source.name.endsWith(QLatin1String(".monitor"));
    query->sources.append(source);
}

void onState(pa_context* context, void* userData)
{
    auto* query = static_cast<Query*>(userData);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        if (pa_operation* operation = pa_context_get_source_info_list(context, onSource, query))
            pa_operation_unref(operation);
        else
            query->failed = query->done = true;
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        query->failed = query->done = true;
        break;
    default:
        break;
    }
}

struct MainloopDeleter {
    void operator()(pa_mainloop* mainloop) const { pa_mainloop_free(mainloop); }
};
struct ContextDeleter {
    void operator()(pa_context* context) const
    {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct ProplistDeleter {
    void operator()(pa_proplist* proplist) const { pa_proplist_free(proplist); }
};

} // namespace

std::optional<QList<PulseSourceList::Source>> PulseSourceList::read(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;

    // Declared first so that it outlives the context, whose callbacks point at it.
    Query query;
    std::unique_ptr<pa_mainloop, MainloopDeleter> mainloop(pa_mainloop_new());
    if (!mainloop)
        return std::nullopt;
    std::unique_ptr<pa_proplist, ProplistDeleter> properties(pa_proplist_new());
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_NAME, "Quorlin");
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_ID, "com.tarnel.quorlin");
    std::unique_ptr<pa_context, ContextDeleter> context(
        pa_context_new_with_proplist(pa_mainloop_get_api(mainloop.get()), "Quorlin", properties.get()));
    if (!context)
        return std::nullopt;

    pa_context_set_state_callback(context.get(), onState, &query);
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::nullopt;

    while (!query.done) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        // Wait for the server at most until the deadline, then handle what arrived.
        if (pa_mainloop_prepare(mainloop.get(), static_cast<int>(left.count())) < 0
            || pa_mainloop_poll(mainloop.get()) < 0 || pa_mainloop_dispatch(mainloop.get()) < 0)
            break;
    }
    if (!query.done || query.failed)
        return std::nullopt;
    return query.sources;
}
