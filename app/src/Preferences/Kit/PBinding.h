#pragma once

#include <functional>

// A two-way binding to one setting: read it at every refresh, write it on every user action. No
// control keeps a copy of the value.
template <typename T> struct PBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;

    // Binds to an object's getter and setter (AppSettings, a settings group).
    template <typename Object, typename Getter, typename Setter>
    static PBinding of(Object* object, Getter getter, Setter setter)
    {
        return PBinding { [object, getter] { return T((object->*getter)()); },
            [object, setter](const T& value) { (object->*setter)(value); } };
    }
};
