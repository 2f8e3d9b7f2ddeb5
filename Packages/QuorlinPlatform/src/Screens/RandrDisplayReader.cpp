#include "Screens/RandrDisplayReader.h"

#include "Platform/XcbReply.h"
#include "Screens/DisplayIdentifier.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

QString atomName(xcb_connection_t* connection, xcb_get_atom_name_cookie_t cookie)
{
    XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection, cookie, nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

std::optional<QSize> physicalSize(std::uint32_t widthMillimeters, std::uint32_t heightMillimeters)
{
    if (widthMillimeters == 0 || heightMillimeters == 0)
        return std::nullopt;
    return QSize(static_cast<int>(widthMillimeters), static_cast<int>(heightMillimeters));
}

// Exactly one display is the main one: the first flagged primary, else the first listed.
void settlePrimary(QList<DisplayInfo>& displays)
{
    bool found = false;
    for (DisplayInfo& display : displays) {
        display.primary = display.primary && !found;
        found = found || display.primary;
    }
    if (!found && !displays.isEmpty())
        displays.first().primary = true;
}

} // namespace

RandrConnection RandrConnection::open(const QByteArray& displayName)
{
    RandrConnection opened;
    int screenNumber = 0;
    xcb_connection_t* connection
        = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return opened;
    }
    opened.connection = connection;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem > 0)
        opened.root = screens.data->root;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (extension && extension->present && opened.root != 0) {
        XcbReply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
        opened.hasRandr = version && (version->major_version > 1 || version->minor_version >= 2);
        opened.hasMonitors = version && (version->major_version > 1 || version->minor_version >= 5);
        opened.firstEvent = extension->first_event;
    }
    return opened;
}

struct RandrDisplayReader::Output {
    xcb_randr_output_t xid = XCB_NONE;
    QString name;
    QByteArray key;
    quint32 id = 0;
    bool connected = false;
    xcb_randr_crtc_t crtc = XCB_NONE;
    std::optional<QSize> physicalSize;
    QString productName;
};

RandrDisplayReader::RandrDisplayReader(xcb_connection_t* connection, std::uint32_t root, bool hasMonitors)
    : connection_(connection)
    , root_(root)
    , hasMonitors_(hasMonitors)
{
}

std::optional<QList<DisplayInfo>> RandrDisplayReader::read() const
{
    std::uint32_t primaryOutput = XCB_NONE;
    const std::optional<QList<Output>> outputs = readOutputs(primaryOutput);
    if (!outputs)
        return std::nullopt;
    if (hasMonitors_) {
        if (auto monitors = readMonitors(*outputs); monitors && !monitors->isEmpty())
            return monitors;
    }
    return displaysFromOutputs(*outputs, primaryOutput);
}

std::optional<QList<RandrDisplayReader::Output>> RandrDisplayReader::readOutputs(std::uint32_t& primaryOutput) const
{
    const auto resourcesCookie = xcb_randr_get_screen_resources_current(connection_, root_);
    const auto primaryCookie = xcb_randr_get_output_primary(connection_, root_);
    const auto edidCookie = xcb_intern_atom(connection_, 1, 4, "EDID");

    XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(connection_, resourcesCookie, nullptr));
    XcbReply<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(connection_, primaryCookie, nullptr));
    XcbReply<xcb_intern_atom_reply_t> edidAtom(xcb_intern_atom_reply(connection_, edidCookie, nullptr));
    primaryOutput = primary ? primary->output : XCB_NONE;
    if (!resources)
        return std::nullopt;

    const xcb_randr_output_t* xids = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    const xcb_atom_t edid = edidAtom ? edidAtom->atom : xcb_atom_t(XCB_ATOM_NONE);

    // Send every request first, then collect the answers: one round trip instead of one a request.
    QList<xcb_randr_get_output_info_cookie_t> infoCookies;
    QList<xcb_randr_get_output_property_cookie_t> edidCookies;
    for (int i = 0; i < count; ++i) {
        infoCookies.append(xcb_randr_get_output_info(connection_, xids[i], resources->config_timestamp));
        if (edid != XCB_ATOM_NONE) {
            // 128 bytes of EDID base block = 32 four-byte units.
            edidCookies.append(xcb_randr_get_output_property(connection_, xids[i], edid, XCB_ATOM_ANY, 0, 32, 0, 0));
        }
    }

    QList<Output> outputs;
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_randr_get_output_info_reply_t> info(
            xcb_randr_get_output_info_reply(connection_, infoCookies[i], nullptr));
        std::optional<DisplayIdentifier::Edid> parsedEdid;
        QString productName;
        if (edid != XCB_ATOM_NONE) {
            XcbReply<xcb_randr_get_output_property_reply_t> property(
                xcb_randr_get_output_property_reply(connection_, edidCookies[i], nullptr));
            if (property && property->format == 8) {
                const auto* data = reinterpret_cast<const char*>(xcb_randr_get_output_property_data(property.get()));
                const QByteArrayView bytes(data, xcb_randr_get_output_property_data_length(property.get()));
                parsedEdid = DisplayIdentifier::parseEdid(bytes);
                productName = DisplayIdentifier::monitorName(bytes);
            }
        }
        if (!info)
            continue;
        Output output;
        output.xid = xids[i];
        output.name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
            xcb_randr_get_output_info_name_length(info.get()));
        output.key = DisplayIdentifier::outputKey(output.name, parsedEdid);
        output.id = DisplayIdentifier::fromKey(output.key);
        output.connected = info->connection == XCB_RANDR_CONNECTION_CONNECTED;
        output.crtc = info->crtc;
        output.physicalSize = physicalSize(info->mm_width, info->mm_height);
        output.productName = productName;
        outputs.append(output);
    }
    return outputs;
}

std::optional<QList<DisplayInfo>> RandrDisplayReader::readMonitors(const QList<Output>& outputs) const
{
    XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(connection_, xcb_randr_get_monitors(connection_, root_, 1), nullptr));
    if (!reply)
        return std::nullopt;

    struct Monitor {
        xcb_get_atom_name_cookie_t nameCookie;
        const xcb_randr_monitor_info_t* info;
        QList<xcb_randr_output_t> outputs;
    };
    QList<Monitor> monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        Monitor monitor { xcb_get_atom_name(connection_, it.data->name), it.data, {} };
        const xcb_randr_output_t* xids = xcb_randr_monitor_info_outputs(it.data);
        for (int i = 0; i < xcb_randr_monitor_info_outputs_length(it.data); ++i)
            monitor.outputs.append(xids[i]);
        monitors.append(monitor);
    }

    QList<DisplayInfo> displays;
    for (const Monitor& monitor : monitors) {
        DisplayInfo display;
        display.name = atomName(connection_, monitor.nameCookie);
        display.geometry = QRect(monitor.info->x, monitor.info->y, monitor.info->width, monitor.info->height);
        display.primary = monitor.info->primary != 0;
        display.physicalSizeMillimeters
            = physicalSize(monitor.info->width_in_millimeters, monitor.info->height_in_millimeters);

        QList<const Output*> members;
        for (xcb_randr_output_t xid : monitor.outputs) {
            for (const Output& output : outputs) {
                if (output.xid == xid)
                    members.append(&output);
            }
        }
        display.builtIn = DisplayIdentifier::isBuiltInConnector(display.name);
        for (const Output* member : members)
            display.builtIn = display.builtIn || DisplayIdentifier::isBuiltInConnector(member->name);

        if (members.size() == 1 && members.first()->name == display.name) {
            // The ordinary case: the server's own monitor for one output carries the output's name
            // and identity, so the identifier does not depend on whether monitors are used.
            display.id = members.first()->id;
            display.productName = members.first()->productName;
            if (!display.physicalSizeMillimeters)
                display.physicalSizeMillimeters = members.first()->physicalSize;
        } else {
            QList<QByteArray> keys;
            for (const Output* member : members)
                keys.append(member->key);
            display.id = DisplayIdentifier::fromKey(DisplayIdentifier::monitorKey(display.name, keys));
        }
        displays.append(display);
    }
    settlePrimary(displays);
    return displays;
}

QList<DisplayInfo> RandrDisplayReader::displaysFromOutputs(
    const QList<Output>& outputs, std::uint32_t primaryOutput) const
{
    QList<std::pair<const Output*, xcb_randr_get_crtc_info_cookie_t>> active;
    for (const Output& output : outputs) {
        if (output.connected && output.crtc != XCB_NONE)
            active.append({ &output, xcb_randr_get_crtc_info(connection_, output.crtc, XCB_CURRENT_TIME) });
    }
    QList<DisplayInfo> displays;
    for (const auto& [output, cookie] : active) {
        XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(connection_, cookie, nullptr));
        if (!crtc || crtc->mode == XCB_NONE || crtc->width == 0 || crtc->height == 0)
            continue;
        DisplayInfo display;
        display.id = output->id;
        display.name = output->name;
        display.geometry = QRect(crtc->x, crtc->y, crtc->width, crtc->height);
        display.primary = output->xid == primaryOutput;
        display.builtIn = DisplayIdentifier::isBuiltInConnector(output->name);
        display.physicalSizeMillimeters = output->physicalSize;
        display.productName = output->productName;
        displays.append(display);
    }
    settlePrimary(displays);
    return displays;
}
