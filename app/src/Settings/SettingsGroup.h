#pragma once

#include <QuorlinApp/Settings/SettingsDefaults.h>

#include <QObject>

#include <utility>

// What every settings group shares: the change announcement that fires before any of its
// properties changes, the assignment that announces and then publishes, and the write-back
// connections made once the group has been loaded.
//
// Every assignment announces and publishes, also when the value equals the current one, and
// every published value is written back at once (nothing is compared, batched or debounced).
class SettingsGroup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Fires before any property of the group changes.
    void objectWillChange();

protected:
    // Announces, assigns and publishes through the property's own change signal.
    template <typename Group, typename T, typename Arg>
    void assign(T& field, const T& value, void (Group::*changed)(Arg))
    {
        emit objectWillChange();
        field = value;
        emit(static_cast<Group*>(this)->*changed)(field);
    }

    // Writes each later published value of a property back through `write`. Connecting never
    // delivers the current value, so attaching writes nothing by itself.
    template <typename Group, typename Arg, typename Write> void persist(void (Group::*changed)(Arg), Write write)
    {
        connect(static_cast<Group*>(this), changed, this, std::move(write));
    }
};
