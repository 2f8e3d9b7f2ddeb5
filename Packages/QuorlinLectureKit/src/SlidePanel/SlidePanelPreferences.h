#pragma once

#include <QObject>
#include <QString>

class UserDefaults;

// The slide panel's two remembered choices: whether it is collapsed to its bar, and how it lays
// out its cards ("list" or "grid", kept as text; the owner maps it). Loading writes nothing;
// every assignment is announced and then stored, even when the value is unchanged.
class SlidePanelPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY collapsedChanged)
    Q_PROPERTY(QString layoutModeRaw READ layoutModeRaw WRITE setLayoutModeRaw NOTIFY layoutModeRawChanged)
public:
    static constexpr const char* collapsedKey = "slidePanel.collapsed";
    static constexpr const char* layoutModeKey = "slidePanel.layoutMode";

    explicit SlidePanelPreferences(UserDefaults& defaults, QObject* parent = nullptr);

    UserDefaults& defaults() const { return defaults_; }
    bool collapsed() const { return collapsed_; }
    void setCollapsed(bool value);
    QString layoutModeRaw() const { return layoutModeRaw_; }
    void setLayoutModeRaw(const QString& value);

signals:
    void objectWillChange();
    void collapsedChanged(bool value);
    void layoutModeRawChanged(const QString& value);

private:
    UserDefaults& defaults_;
    bool collapsed_ = false;
    QString layoutModeRaw_;
};
