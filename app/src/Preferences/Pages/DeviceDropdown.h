#pragma once

#include "Preferences/Kit/PBinding.h"
#include "Preferences/Kit/PBoundControl.h"

#include <QList>
#include <QPair>

#include <functional>
#include <optional>

class PDropdown;
class QHBoxLayout;

// A dropdown over an optional device identifier: the option whose value is "" stands for none and
// stores an absent value; an absent value shows as that option. Its options are read again from
// `options` whenever the device list changes (rebuild()), without reopening the page. Device names
// are outside text and are shown as plain text.
class DeviceDropdown : public PBoundControl {
    Q_OBJECT
public:
    using Options = QList<QPair<QString, QString>>; // (value, title)

    DeviceDropdown(
        PBinding<std::optional<QString>> value, std::function<Options()> options, int width, QWidget* parent = nullptr);

    void refresh() override;
    // Takes the current device list.
    void rebuild();
    PDropdown* dropdown() const { return dropdown_; }

private:
    PBinding<std::optional<QString>> value_;
    std::function<Options()> options_;
    QHBoxLayout* layout_;
    PDropdown* dropdown_ = nullptr;
    int width_;
};
