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
    // Widens the handle to the left (its right edge kept) for the time code and the two controls.
    void setRecordingTitle(const std::optional<RecordingTitle>& title) override;

    // The control under a point of a handle `width` wide (its own coordinates), while a title shows:
    // stop in [width - 21, width - 3), pause/resume in [width - 42, width - 24), stop tested first.
    static std::optional<RecordingControl> recordingControlAt(const QPointF& point, int width);
    // The handle's width for a title: the title's runs, rounded up, plus 18 + 24.
    static int titledWidth(const RecordingTitle& title);

    QWidget* widget() const;
    // The live mascot inside the handle while it shows the logo.
    QuorlinHeaderLogo* logo() const;

    // The handle's top-left corner moved inside the work area of the screen it is (mostly) on.
    static QPoint keptInWorkArea(const QPoint& topLeft, const QSize& size = QSize(side, side));
    // Where the user dragged the handle last (kept across launches): the top-left corner of its
    // logo square, whose right edge a widened handle keeps.
    static void rememberPosition(const QPoint& topLeft);
    static std::optional<QPoint> rememberedPosition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void applyTitle();

    QPointer<FloatingStatusHandleWidget> widget_;
    QElapsedTimer shownAt_;
    QIcon icon_;
    bool showsLogo_ = false;
    QString toolTip_;
    std::optional<RecordingTitle> title_;
};
