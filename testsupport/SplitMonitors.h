#pragma once

#include <QRect>
#include <QString>

namespace X11Test {

// Shows the one X screen as two monitors side by side (the left half on the primary output, the
// right half on none) for the life of the object, and joins them again: the X server is shared by
// every test that follows, so each test leaves one screen behind.
class SplitMonitors {
public:
    // `name` prefixes the two monitors' names ("<name>-LEFT", "<name>-RIGHT").
    explicit SplitMonitors(const QString& name);
    ~SplitMonitors();
    SplitMonitors(const SplitMonitors&) = delete;
    SplitMonitors& operator=(const SplitMonitors&) = delete;

    // True when both monitors were set up.
    bool isSet() const { return m_left && m_right; }
    // Takes the right monitor away (a display unplugged while the left one stays).
    void joinRight();
    // Puts the right monitor back after joinRight() (the display plugged in again); true when it
    // was set up.
    bool splitRight();
    // Takes both away and waits until Qt sees one screen again.
    void join();

private:
    QString m_name;
    QRect m_full;
    bool m_left = false;
    bool m_right = false;
};

} // namespace X11Test
