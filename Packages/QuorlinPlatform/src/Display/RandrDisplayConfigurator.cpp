#include "Display/RandrDisplayConfigurator.h"

#include "Platform/XcbReply.h"
#include "Screens/RandrDisplayReader.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <memory>

// A change planned against one snapshot of the server; complete() applies it through the
// configurator.
class RandrDisplayConfigurator::Configuration : public DisplayConfiguration {
public:
    Configuration(RandrDisplayConfigurator& owner, Snapshot snapshot)
        : owner_(owner)
        , snapshot_(std::move(snapshot))
        , target_(snapshot_.layout)
    {
    }

    DisplayConfigurationError configureMirror(quint32 display, quint32 master) override
    {
        if (done_)
            return DisplayConfigurationError::cannotComplete;
        const OnlineDisplay* shown = find(display);
        const OnlineDisplay* repeated = master != 0 ? find(master) : nullptr;
        if (!shown || (master != 0 && !repeated) || display == master)
            return DisplayConfigurationError::illegalArgument;
        const quint32 crtcID = snapshot_.crtcOfDisplay.value(display);
        RandrCrtcState* crtc = crtcID != 0 ? target_.crtc(crtcID) : nullptr;
        if (!crtc)
            return shown->mirrorOf == master ? DisplayConfigurationError::none
                                             : DisplayConfigurationError::notSupported;
        const QList<RandrMode> modes = snapshot_.outputModes.value(crtc->outputs.value(0));

        if (master != 0) {
            // Onto the master's area, in a mode of exactly the master's size.
            const auto mode = RandrLayout::modeShowing(modes, crtc->rotation, repeated->rect.size());
            if (!mode)
                return DisplayConfigurationError::rangeCheck;
            crtc->position = repeated->rect.topLeft();
            crtc->mode = mode->id;
            crtc->size = repeated->rect.size();
            mirrored_.insert(crtcID);
            restored_.remove(crtcID);
            return DisplayConfigurationError::none;
        }

        if (shown->mirrorOf == 0)
            return DisplayConfigurationError::none;
        // Back to where the display stood before it repeated another, while that mode is still
        // offered; else beside the others at its present size.
        const auto remembered = owner_.remembered_.constFind(crtcID);
        const bool restorable = remembered != owner_.remembered_.constEnd() && remembered->outputs == crtc->outputs
            && std::any_of(
                modes.begin(), modes.end(), [&](const RandrMode& mode) { return mode.id == remembered->mode; });
        if (restorable) {
            *crtc = *remembered;
        } else {
            crtc->position = target_.besideOthers(crtcID);
        }
        restored_.insert(crtcID);
        mirrored_.remove(crtcID);
        return DisplayConfigurationError::none;
    }

    DisplayConfigurationError complete() override
    {
        if (done_)
            return DisplayConfigurationError::cannotComplete;
        done_ = true;
        if (target_ == snapshot_.layout)
            return DisplayConfigurationError::none;
        const DisplayConfigurationError error = owner_.apply(snapshot_, target_);
        if (error != DisplayConfigurationError::none)
            return error;
        for (quint32 crtc : std::as_const(mirrored_)) {
            // A display that already repeated another keeps its first remembered place.
            if (!owner_.remembered_.contains(crtc)) {
                if (const RandrCrtcState* before = snapshot_.layout.crtc(crtc))
                    owner_.remembered_.insert(crtc, *before);
            }
        }
        for (quint32 crtc : std::as_const(restored_))
            owner_.remembered_.remove(crtc);
        return DisplayConfigurationError::none;
    }

    void cancel() override { done_ = true; }

private:
    const OnlineDisplay* find(quint32 id) const
    {
        for (const OnlineDisplay& display : snapshot_.displays) {
            if (display.id == id)
                return &display;
        }
        return nullptr;
    }

    RandrDisplayConfigurator& owner_;
    const Snapshot snapshot_;
    RandrLayout target_;
    QSet<quint32> mirrored_;
    QSet<quint32> restored_;
    bool done_ = false;
};

RandrDisplayConfigurator::RandrDisplayConfigurator(const QByteArray& displayName)
{
    const RandrConnection opened = RandrConnection::open(displayName);
    connection_ = opened.connection;
    root_ = opened.root;
    hasRandr_ = opened.hasRandr;
    hasMonitors_ = opened.hasMonitors;
    firstEvent_ = opened.firstEvent;
    if (!isConnected())
        return;
    // Screen changes are heard from here on; the setup's size holds until the first of them.
    xcb_randr_select_input(connection_, root_, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    auto setupScreens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (; setupScreens.rem > 0; xcb_screen_next(&setupScreens)) {
        if (setupScreens.data->root == root_)
            millimeters_ = QSize(setupScreens.data->width_in_millimeters, setupScreens.data->height_in_millimeters);
    }
    xcb_flush(connection_);
}

QSize RandrDisplayConfigurator::currentMillimeters() const
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == firstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_randr_screen_change_notify_event_t*>(event);
            // The event gives the sizes as the first CRTC's rotation shows them.
            if (change->root == root_) {
                const bool turned = change->rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270);
                millimeters_ = turned ? QSize(change->mheight, change->mwidth) : QSize(change->mwidth, change->mheight);
            }
        }
        std::free(event);
    }
    return millimeters_;
}

RandrDisplayConfigurator::~RandrDisplayConfigurator()
{
    if (connection_)
        xcb_disconnect(connection_);
}

bool RandrDisplayConfigurator::isConnected() const
{
    return connection_ && hasRandr_ && !xcb_connection_has_error(connection_);
}

void RandrDisplayConfigurator::markMirrors(QList<OnlineDisplay>& displays)
{
    for (OnlineDisplay& display : displays)
        display.mirrorOf = 0;
    for (int i = 0; i < displays.size(); ++i) {
        if (displays[i].rect.isEmpty())
            continue;
        // The master of this area: the main display showing it, else the first listed.
        int master = -1;
        for (int j = 0; j < displays.size(); ++j) {
            if (displays[j].rect != displays[i].rect)
                continue;
            if (master < 0 || (displays[j].primary && !displays[master].primary))
                master = j;
        }
        if (master != i)
            displays[i].mirrorOf = displays[master].id;
    }
}

QList<OnlineDisplay> RandrDisplayConfigurator::onlineDisplays()
{
    const std::optional<Snapshot> snapshot = read();
    return snapshot ? snapshot->displays : QList<OnlineDisplay>();
}

std::optional<RandrDisplayConfigurator::Snapshot> RandrDisplayConfigurator::read() const
{
    if (!isConnected())
        return std::nullopt;
    const auto resourcesCookie = xcb_randr_get_screen_resources_current(connection_, root_);
    const auto rangeCookie = xcb_randr_get_screen_size_range(connection_, root_);
    const auto geometryCookie = xcb_get_geometry(connection_, root_);
    XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(connection_, resourcesCookie, nullptr));
    XcbReply<xcb_randr_get_screen_size_range_reply_t> range(
        xcb_randr_get_screen_size_range_reply(connection_, rangeCookie, nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
    if (!resources || !range || !geometry)
        return std::nullopt;

    Snapshot snapshot;
    snapshot.configTimestamp = resources->config_timestamp;
    snapshot.minimumScreen = QSize(range->min_width, range->min_height);
    snapshot.maximumScreen = QSize(range->max_width, range->max_height);
    snapshot.layout.screenSize = QSize(geometry->width, geometry->height);
    // Every change before these replies has had its event queued by now.
    snapshot.layout.screenMillimeters = currentMillimeters();

    QHash<quint32, QSize> modeSizes;
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
    for (int i = 0; i < xcb_randr_get_screen_resources_current_modes_length(resources.get()); ++i) {
        modeSizes.insert(modes[i].id, QSize(modes[i].width, modes[i].height));
        snapshot.modes.append({ modes[i].id, QSize(modes[i].width, modes[i].height) });
    }

    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int crtcCount = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int outputCount = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    QList<xcb_randr_get_crtc_info_cookie_t> crtcCookies;
    for (int i = 0; i < crtcCount; ++i)
        crtcCookies.append(xcb_randr_get_crtc_info(connection_, crtcs[i], resources->config_timestamp));
    QList<xcb_randr_get_output_info_cookie_t> outputCookies;
    for (int i = 0; i < outputCount; ++i)
        outputCookies.append(xcb_randr_get_output_info(connection_, outputs[i], resources->config_timestamp));

    for (int i = 0; i < crtcCount; ++i) {
        XcbReply<xcb_randr_get_crtc_info_reply_t> info(
            xcb_randr_get_crtc_info_reply(connection_, crtcCookies[i], nullptr));
        if (!info)
            return std::nullopt;
        RandrCrtcState state;
        state.crtc = crtcs[i];
        state.position = QPoint(info->x, info->y);
        state.mode = info->mode;
        state.rotation = info->rotation;
        state.size = QSize(info->width, info->height);
        const xcb_randr_output_t* members = xcb_randr_get_crtc_info_outputs(info.get());
        for (int k = 0; k < xcb_randr_get_crtc_info_outputs_length(info.get()); ++k)
            state.outputs.append(members[k]);
        snapshot.layout.crtcs.append(state);
    }

    QHash<QString, quint32> crtcOfOutputName;
    for (int i = 0; i < outputCount; ++i) {
        XcbReply<xcb_randr_get_output_info_reply_t> info(
            xcb_randr_get_output_info_reply(connection_, outputCookies[i], nullptr));
        if (!info)
            return std::nullopt;
        QList<RandrMode> offered;
        const xcb_randr_mode_t* ids = xcb_randr_get_output_info_modes(info.get());
        for (int k = 0; k < xcb_randr_get_output_info_modes_length(info.get()); ++k) {
            if (modeSizes.contains(ids[k]))
                offered.append({ ids[k], modeSizes.value(ids[k]) });
        }
        snapshot.outputModes.insert(outputs[i], offered);
        if (info->crtc != XCB_NONE) {
            const QString name
                = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                    xcb_randr_get_output_info_name_length(info.get()));
            crtcOfOutputName.insert(name, info->crtc);
        }
    }

    const std::optional<QList<DisplayInfo>> displays = RandrDisplayReader(connection_, root_, hasMonitors_).read();
    if (!displays)
        return std::nullopt;
    for (const DisplayInfo& info : *displays) {
        OnlineDisplay display;
        display.id = info.id;
        display.name = info.name;
        display.rect = info.geometry;
        display.builtIn = info.builtIn;
        display.primary = info.primary;
        snapshot.displays.append(display);
        // An ordinary display is one output on a CRTC of its own showing exactly its area.
        const RandrCrtcState* crtc = snapshot.layout.crtc(crtcOfOutputName.value(info.name));
        if (crtc && crtc->isLit() && crtc->outputs.size() == 1 && crtc->rect() == info.geometry)
            snapshot.crtcOfDisplay.insert(info.id, crtc->crtc);
    }
    markMirrors(snapshot.displays);
    return snapshot;
}

std::unique_ptr<DisplayConfiguration> RandrDisplayConfigurator::beginConfiguration(DisplayConfigurationError& error)
{
    std::optional<Snapshot> snapshot = read();
    if (!snapshot) {
        error = DisplayConfigurationError::noConnection;
        return nullptr;
    }
    error = DisplayConfigurationError::none;
    return std::make_unique<Configuration>(*this, std::move(*snapshot));
}

DisplayConfigurationError RandrDisplayConfigurator::applyLayout(const RandrLayout& layout)
{
    const std::optional<Snapshot> snapshot = read();
    if (!snapshot)
        return DisplayConfigurationError::noConnection;
    return apply(*snapshot, layout);
}

DisplayConfigurationError RandrDisplayConfigurator::apply(const Snapshot& snapshot, const RandrLayout& to)
{
    // The server must still show what the plan was made from.
    const std::optional<Snapshot> now = read();
    if (!now)
        return DisplayConfigurationError::noConnection;
    if (!(now->layout == snapshot.layout))
        return DisplayConfigurationError::cannotComplete;
    RandrLayout target = to;
    target.screenSize = to.fittingScreenSize(snapshot.minimumScreen);
    if (target.screenSize.width() > snapshot.maximumScreen.width()
        || target.screenSize.height() > snapshot.maximumScreen.height())
        return DisplayConfigurationError::rangeCheck;
    target.screenMillimeters = target.screenSize == snapshot.layout.screenSize
        ? snapshot.layout.screenMillimeters
        : snapshot.layout.millimetersFor(target.screenSize);

    xcb_grab_server(connection_);
    RandrLayout reached;
    DisplayConfigurationError error = DisplayConfigurationError::none;
    if (!applySteps(snapshot.layout, target, snapshot.configTimestamp, reached, error)) {
        // Put back what was there, so that no display stays dark.
        RandrLayout back;
        DisplayConfigurationError ignored = DisplayConfigurationError::none;
        applySteps(reached, snapshot.layout, snapshot.configTimestamp, back, ignored);
    }
    xcb_ungrab_server(connection_);
    xcb_flush(connection_);
    return error;
}

bool RandrDisplayConfigurator::applySteps(const RandrLayout& from, const RandrLayout& to, std::uint32_t configTimestamp,
    RandrLayout& reached, DisplayConfigurationError& error)
{
    reached = from;
    auto setCrtc = [&](const RandrCrtcState& state) {
        const bool lit = state.isLit();
        XcbReply<xcb_randr_set_crtc_config_reply_t> reply(xcb_randr_set_crtc_config_reply(connection_,
            xcb_randr_set_crtc_config(connection_, state.crtc, XCB_CURRENT_TIME, configTimestamp,
                static_cast<int16_t>(state.position.x()), static_cast<int16_t>(state.position.y()),
                lit ? state.mode : XCB_NONE, lit ? state.rotation : quint16(XCB_RANDR_ROTATION_ROTATE_0),
                lit ? static_cast<uint32_t>(state.outputs.size()) : 0, lit ? state.outputs.constData() : nullptr),
            nullptr));
        if (!reply || reply->status != XCB_RANDR_SET_CONFIG_SUCCESS) {
            error = DisplayConfigurationError::failure;
            return false;
        }
        if (RandrCrtcState* kept = reached.crtc(state.crtc)) {
            *kept = state;
            if (!lit) {
                kept->mode = 0;
                kept->outputs.clear();
            }
        }
        return true;
    };

    // The screen can change size only while every lit CRTC fits it: first turn off those that
    // change and would not fit, then size the screen, then set every changed CRTC.
    const QRect screen(QPoint(0, 0), to.screenSize);
    const QList<quint32> changed = to.changedFrom(from);
    for (quint32 id : changed) {
        const RandrCrtcState* before = from.crtc(id);
        if (before && before->isLit() && !screen.contains(before->rect())) {
            RandrCrtcState off = *before;
            off.mode = 0;
            if (!setCrtc(off))
                return false;
        }
    }
    if (to.screenSize != from.screenSize) {
        XcbReply<xcb_generic_error_t> failed(xcb_request_check(connection_,
            xcb_randr_set_screen_size_checked(connection_, root_, static_cast<uint16_t>(to.screenSize.width()),
                static_cast<uint16_t>(to.screenSize.height()), static_cast<uint32_t>(to.screenMillimeters.width()),
                static_cast<uint32_t>(to.screenMillimeters.height()))));
        if (failed) {
            error = DisplayConfigurationError::failure;
            return false;
        }
        reached.screenSize = to.screenSize;
        reached.screenMillimeters = to.screenMillimeters;
    }
    for (quint32 id : changed) {
        const RandrCrtcState* state = to.crtc(id);
        const RandrCrtcState* now = reached.crtc(id);
        if (state && (!now || !(*state == *now))) {
            if (!setCrtc(*state))
                return false;
        }
    }
    return true;
}
