#include "Permissions/LinuxPermissionService.h"

#include "Permissions/PulseSourceList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <cstdlib>

LinuxPermissionService::LinuxPermissionService(QString deviceDirectory, std::chrono::milliseconds soundServerTimeout)
    : deviceDirectory_(std::move(deviceDirectory))
    , soundServerTimeout_(soundServerTimeout)
{
}

namespace {

bool hasExtension(xcb_connection_t* connection, xcb_extension_t* extension)
{
    const xcb_query_extension_reply_t* reply = xcb_get_extension_data(connection, extension);
    return reply && reply->present;
}

} // namespace

bool LinuxPermissionService::hasAccessibilityAccess()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool usable = xcb_connection_has_error(connection) == 0 && hasExtension(connection, &xcb_test_id)
        && hasExtension(connection, &xcb_input_id);
    if (usable) {
        // XInput 2 proper, not only the old device extension.
        xcb_input_xi_query_version_reply_t* version
            = xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 0), nullptr);
        usable = version && version->major_version >= 2;
        std::free(version);
    }
    xcb_disconnect(connection);
    return usable;
}

bool LinuxPermissionService::hasScreenRecordingAccess()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool readable = false;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        if (screens.rem > 0) {
            // One pixel of the root window proves the server hands pictures out to us.
            xcb_get_image_reply_t* image = xcb_get_image_reply(connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screens.data->root, 0, 0, 1, 1, ~0u), nullptr);
            readable = image != nullptr || hasExtension(connection, &xcb_shm_id);
            std::free(image);
        }
    }
    xcb_disconnect(connection);
    return readable;
}

bool LinuxPermissionService::hasMicrophoneAccess()
{
    const auto sources = PulseSourceList::read(soundServerTimeout_);
    if (!sources)
        return false;
    for (const PulseSourceList::Source& source : *sources) {
        if (!source.isMonitor)
            return true;
    }
    return false;
}

bool LinuxPermissionService::hasCameraAccess()
{
    static const QRegularExpression videoDevice(QStringLiteral("^video[0-9]+$"));
    const QDir directory(deviceDirectory_);
    const QStringList names = directory.entryList({ QStringLiteral("video*") }, QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (!videoDevice.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(directory.filePath(name));
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
            return true;
        }
        // A camera another program holds is there and ours to use once it is free: it is not a
        // missing camera.
        if (errno == EBUSY)
            return true;
    }
    return false;
}
