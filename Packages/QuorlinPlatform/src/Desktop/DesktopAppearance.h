#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

// Whether the desktop asks for a dark or a light look: the freedesktop portal's
// "org.freedesktop.appearance" "color-scheme" setting (1 dark, 2 light, 0 no preference), read
// without waiting when first asked and followed while it changes. Until the answer is in, and
// where no portal answers or it states no preference, there is none and the caller falls back on
// the application's palette. With the fakes (or no session bus) there is never one. GUI thread.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    static DesktopAppearance& shared();

    // True dark, false light, none when the desktop says nothing.
    std::optional<bool> prefersDark() const { return prefersDark_; }
    // The portal's value as the answer above: 1 dark, 2 light, anything else none.
    static std::optional<bool> fromColorScheme(uint value);

signals:
    void changed();

private slots:
    // The portal's report of a changed setting.
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    DesktopAppearance();
    void take(std::optional<bool> dark);

    std::optional<bool> prefersDark_;
};
