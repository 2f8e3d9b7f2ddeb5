#pragma once

// Flips one Bool setting of a settings group: reads it and writes its negation through the
// group's own setter, so the change is published and stored like any other. The presenter's
// switches (shape recognition, shape fill, the webcam picture) all go through it.
template <typename Group> void toggleSetting(Group& group, bool (Group::*read)() const, void (Group::*write)(bool))
{
    (group.*write)(!(group.*read)());
}
