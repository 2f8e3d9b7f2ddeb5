#include "Preferences/Pages/AKButton.h"

#include "Preferences/Kit/PFont.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

AKButton::AKButton(const QString& title, std::function<void()> action, bool isBordered, QWidget* parent)
    : QPushButton(title, parent)
    , action_(std::move(action))
{
    setObjectName(QStringLiteral("AKButton"));
    setFlat(!isBordered);
    setFont(PFont::system(12.5));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [this] {
        quorlinLog(QStringLiteral("Quorlin: AKButton clicked"));
        if (action_)
            action_();
    });
}

void AKButton::update(const QString& title, std::function<void()> action)
{
    if (text() != title)
        setText(title);
    action_ = std::move(action);
}
