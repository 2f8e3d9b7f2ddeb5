#include "Windows/TeacherDisplay.h"

#include "Windows/WindowPlacement.h"
#include "Windows/WindowRoles.h"

#include <QuorlinPlatform/Screens/DisplayService.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace {

// Set on a window at its first showing: from then on it opens again where it was, when that is
// on the teacher's display.
constexpr auto openedBeforeProperty = "quorlinOpenedBefore";

const TeacherDisplay::Roles*& rolesInForce()
{
    static const TeacherDisplay::Roles* roles = nullptr;
    return roles;
}

// Places each window of ours that the user works in as it shows: the show event comes before the
// window is mapped, so it maps straight onto the teacher's display.
class TeacherDisplayWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A spontaneous showing is the window manager giving back an iconified window: it stays.
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* window = static_cast<QWidget*>(watched);
        if (!WindowRoles::isUserWindow(window))
            return QObject::eventFilter(watched, event);
        const bool openedBefore = window->property(openedBeforeProperty).toBool();
        window->setProperty(openedBeforeProperty, true);
        if (openedBefore) {
            // Where the user left it, as long as that is where the teacher works now.
            if (!TeacherDisplay::isOn(window, TeacherDisplay::screen()))
                TeacherDisplay::centre(window);
        } else if (!window->testAttribute(Qt::WA_Moved)) {
            // Nobody placed it (an alert, a file dialog): centred on the teacher's display rather
            // than wherever the toolkit or the window manager would put it.
            TeacherDisplay::centre(window);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TeacherDisplay::setRoles(const Roles* roles)
{
    rolesInForce() = roles;
}

const TeacherDisplay::Roles* TeacherDisplay::roles()
{
    return rolesInForce();
}

std::optional<DisplayInfo> TeacherDisplay::choose(
    const QList<DisplayInfo>& displays, const QPoint& pointer, quint32 audienceID, quint32 controlID)
{
    if (displays.isEmpty())
        return std::nullopt;
    if (displays.size() == 1)
        return displays.first();
    // The audience's display is never the teacher's while another one exists.
    const auto usable = [audienceID](const DisplayInfo& display) { return audienceID == 0 || display.id != audienceID; };
    for (const DisplayInfo& display : displays) {
        if (display.geometry.contains(pointer) && usable(display))
            return display;
    }
    for (const DisplayInfo& display : displays) {
        if (controlID != 0 && display.id == controlID && usable(display))
            return display;
    }
    for (const DisplayInfo& display : displays) {
        if (display.primary && usable(display))
            return display;
    }
    for (const DisplayInfo& display : displays) {
        if (usable(display))
            return display;
    }
    return displays.first();
}

QScreen* TeacherDisplay::screen()
{
    const QPoint pointer = QCursor::pos();
    const Roles* roles = rolesInForce();
    DisplayService& service = DisplayService::shared();
    const auto chosen = choose(service.displays(), pointer, roles ? roles->audienceDisplayID() : 0,
        roles ? roles->controlDisplayID() : 0);
    if (chosen) {
        for (QScreen* screen : QGuiApplication::screens()) {
            const auto display = service.displayForScreen(screen);
            if (display && display->id == chosen->id)
                return screen;
        }
    }
    if (QScreen* screen = QGuiApplication::screenAt(pointer))
        return screen;
    return QGuiApplication::primaryScreen();
}

void TeacherDisplay::centre(QWidget* window, const QSize& wanted)
{
    if (window)
        WindowPlacement::centre(window, screen(), wanted);
}

bool TeacherDisplay::isOn(const QWidget* window, const QScreen* screen)
{
    return window && screen && screen->geometry().contains(window->frameGeometry().center());
}

void TeacherDisplay::watch(QObject* owner)
{
    static QPointer<QObject> watch;
    QCoreApplication* app = QCoreApplication::instance();
    if (watch || !app || !owner)
        return;
    // Gone with its owner: the application stops placing windows when whatever set it up ends.
    watch = new TeacherDisplayWatch(owner);
    app->installEventFilter(watch);
}
