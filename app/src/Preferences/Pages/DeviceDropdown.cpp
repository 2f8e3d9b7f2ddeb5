#include "Preferences/Pages/DeviceDropdown.h"

#include "Preferences/Kit/PDropdown.h"

#include <QHBoxLayout>

DeviceDropdown::DeviceDropdown(
    PBinding<std::optional<QString>> value, std::function<Options()> options, int width, QWidget* parent)
    : PBoundControl(parent)
    , value_(std::move(value))
    , options_(std::move(options))
    , layout_(new QHBoxLayout(this))
    , width_(width)
{
    setObjectName(QStringLiteral("DeviceDropdown"));
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void DeviceDropdown::rebuild()
{
    const bool hadFocus = dropdown_ && dropdown_->hasFocus();
    delete dropdown_;
    const PBinding<std::optional<QString>> value = value_;
    const PBinding<QString> text {
        [value] { return value.get().value_or(QString()); },
        [value](const QString& chosen) { value.set(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen)); },
    };
    dropdown_ = new PDropdown(POptionList::of(text, options_ ? options_() : Options()), this);
    dropdown_->setFixedWidth(width_);
    dropdown_->setStyle(style());
    layout_->addWidget(dropdown_);
    if (hadFocus)
        dropdown_->setFocus();
}

void DeviceDropdown::refresh()
{
    if (dropdown_)
        dropdown_->refresh();
}
