#pragma once

#include <QuorlinPlatform/Display/DisplayConfigurator.h>

#include <QHash>
#include <QStringList>

#include <optional>

// A display arrangement a test scripts. Records every call ("begin", "mirror 2 of 1",
// "mirror 2 of 0", "complete", "cancel") and the errors to answer. A completed configuration moves
// each display it names onto its master's rectangle (remembering where it stood) or back.
class FakeDisplayConfigurator : public DisplayConfigurator {
public:
    // One 1920×1080 main display, id 1 ("FAKE-1"), like the fake DisplayService.
    FakeDisplayConfigurator();

    QList<OnlineDisplay> onlineDisplays() override { return displays; }
    std::unique_ptr<DisplayConfiguration> beginConfiguration(DisplayConfigurationError& error) override;

    QList<OnlineDisplay> displays;
    QStringList calls;
    DisplayConfigurationError beginError = DisplayConfigurationError::none;
    DisplayConfigurationError completeError = DisplayConfigurationError::none;
    // Displays whose configure step fails, with the error.
    QHash<quint32, DisplayConfigurationError> configureErrors;

private:
    class Configuration;
    QHash<quint32, QRect> remembered_;
};
