#include "Display/FakeDisplayConfigurator.h"

#include <algorithm>

class FakeDisplayConfigurator::Configuration : public DisplayConfiguration {
public:
    explicit Configuration(FakeDisplayConfigurator& owner)
        : owner_(owner)
    {
    }

    DisplayConfigurationError configureMirror(quint32 display, quint32 master) override
    {
        owner_.calls.append(QStringLiteral("mirror %1 of %2").arg(display).arg(master));
        if (const auto error = owner_.configureErrors.constFind(display); error != owner_.configureErrors.constEnd())
            return *error;
        planned_.append({ display, master });
        return DisplayConfigurationError::none;
    }

    DisplayConfigurationError complete() override
    {
        owner_.calls.append(QStringLiteral("complete"));
        if (owner_.completeError != DisplayConfigurationError::none)
            return owner_.completeError;
        for (const auto& [id, master] : planned_) {
            auto display = std::find_if(owner_.displays.begin(), owner_.displays.end(),
                [id = id](const OnlineDisplay& d) { return d.id == id; });
            auto source = std::find_if(owner_.displays.begin(), owner_.displays.end(),
                [master = master](const OnlineDisplay& d) { return d.id == master; });
            if (display == owner_.displays.end())
                continue;
            if (source != owner_.displays.end()) {
                if (display->mirrorOf == 0)
                    owner_.remembered_.insert(id, display->rect);
                display->rect = source->rect;
                display->mirrorOf = master;
            } else if (display->mirrorOf != 0) {
                display->rect = owner_.remembered_.take(id);
                display->mirrorOf = 0;
            }
        }
        return DisplayConfigurationError::none;
    }

    void cancel() override { owner_.calls.append(QStringLiteral("cancel")); }

private:
    FakeDisplayConfigurator& owner_;
    QList<std::pair<quint32, quint32>> planned_;
};

FakeDisplayConfigurator::FakeDisplayConfigurator()
{
    OnlineDisplay display;
    display.id = 1;
    display.name = QStringLiteral("FAKE-1");
    display.rect = QRect(0, 0, 1920, 1080);
    display.primary = true;
    displays = { display };
}

std::unique_ptr<DisplayConfiguration> FakeDisplayConfigurator::beginConfiguration(DisplayConfigurationError& error)
{
    calls.append(QStringLiteral("begin"));
    error = beginError;
    if (error != DisplayConfigurationError::none)
        return nullptr;
    return std::make_unique<Configuration>(*this);
}
