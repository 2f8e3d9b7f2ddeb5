#pragma once

#include "StatusItem/StatusHandle.h"

#include <QElapsedTimer>
#include <QPointer>

#include <optional>

class FloatingStatusHandleWidget;
class QuorlinHeaderLogo;

// The handle where no tray exists (plain GNOME, a bare X server): a small frameless,
// always-on-top square of our own, painting the logo, inside the desktop's work area: at the top
// right of the primary screen's work area until the user drags it elsewhere (a left drag moves
// it; the place is remembered).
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

    // The handle's top-left corner moved inside the work area of the screen it is (mostly) on.
    static QPoint keptInWorkArea(const QPoint& topLeft);
    // Where the user dragged the handle last (kept across launches).
    static void rememberPosition(const QPoint& topLeft);
    static std::optional<QPoint> rememberedPosition();

private:
    void place();

    QPointer<FloatingStatusHandleWidget> widget_;
    QElapsedTimer shownAt_;
    QIcon icon_;
    bool showsLogo_ = false;
    QString toolTip_;
};
