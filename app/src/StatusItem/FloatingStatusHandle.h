#pragma once

#include "StatusItem/StatusHandle.h"

#include <QElapsedTimer>
#include <QPointer>

class FloatingStatusHandleWidget;
class QuorlinHeaderLogo;

// The handle where no tray exists (plain GNOME, a bare X server): a small frameless,
// always-on-top square of our own at the primary screen's top-right corner, painting the logo.
class FloatingStatusHandle : public StatusHandle {
    Q_OBJECT
public:
    static constexpr int side = 28;
    // How long a freshly shown handle may wait for the X server to map it before it counts as gone.
    static constexpr int firstExposeGraceMs = 1000;

    explicit FloatingStatusHandle(QObject* parent = nullptr);
    ~FloatingStatusHandle() override;

    void show() override;
    void remove() override;
    bool isAttached() const override;
    QRect anchorRect() const override;
    void setIcon(const QIcon& icon) override;
    void showLogo() override;
    void setToolTip(const QString& text) override;
    QString kind() const override { return QStringLiteral("handle"); }

    QWidget* widget() const;
    // The live mascot inside the handle while it shows the logo.
    QuorlinHeaderLogo* logo() const;

private:
    void place();

    QPointer<FloatingStatusHandleWidget> widget_;
    QElapsedTimer shownAt_;
    QIcon icon_;
    bool showsLogo_ = false;
    QString toolTip_;
};
