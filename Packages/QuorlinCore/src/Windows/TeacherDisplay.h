#pragma once

#include <QuorlinPlatform/Screens/DisplayInfo.h>

#include <QList>
#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include <optional>

class QObject;
class QScreen;
class QWidget;

// The display the teacher works on now, and where every window of ours that the user works in
// opens (the replay, the live share, the editors, the preferences, alerts and file dialogs): the
// display holding the pointer, except the display facing the audience while a lecture presents on
// more than one display (the slide fills it there): then the display the teacher controls the
// lecture from. With one display, that one.
//
// A window opens centred on it. A window shown before opens again where it was when that place is
// on the teacher's display, and centred on it otherwise. The show paths of our windows place them
// with centre() before they show; watch() catches the rest as they show (alerts, file dialogs,
// windows shown again). GUI thread only.
class TeacherDisplay {
public:
    TeacherDisplay() = delete;

    // What the lecture tells of the displays, asked at each opening.
    class Roles {
    public:
        virtual ~Roles() = default;
        // The display facing the audience while a lecture presents on more than one display; 0 when
        // none does.
        virtual quint32 audienceDisplayID() const = 0;
        // The display the teacher controls the lecture from; 0 when none is known.
        virtual quint32 controlDisplayID() const = 0;
    };

    // The roles in force; the lecture sets them as it starts and clears them (nullptr) as it goes.
    // Without roles, the teacher's display is the one holding the pointer.
    static void setRoles(const Roles* roles);
    static const Roles* roles();

    // The rule itself: the display among `displays` (Qt's global, y-down coordinates) that the
    // teacher works on, given the pointer's place and the roles (0: none). Nothing without displays.
    static std::optional<DisplayInfo> choose(
        const QList<DisplayInfo>& displays, const QPoint& pointer, quint32 audienceID, quint32 controlID);

    // The teacher's display now (the platform's displays, the pointer, the roles), as a screen; the
    // primary screen when it matches none.
    static QScreen* screen();

    // Sizes and moves `window` centred on the teacher's display (`wanted` empty: its own size).
    static void centre(QWidget* window, const QSize& wanted = {});
    // Whether the middle of the window's frame lies on `screen`.
    static bool isOn(const QWidget* window, const QScreen* screen);

    // Places every window of ours that the user works in as it shows, for the whole application,
    // as long as `owner` lives (one owner at a time; later calls do nothing while it lives): one
    // that nobody placed, or one shown again off the teacher's display, is centred on it.
    static void watch(QObject* owner);
};
