#include "Fonts/DrawFontPanelController.h"

#include "Windows/WindowLevel.h"
#include "Windows/WindowStacker.h"

#include "Fonts/DrawFontOption.h"
#include "Fonts/FontNameIndex.h"
#include "Geometry/ScreenCoordinates.h"
#include "Logging/QuorlinLog.h"

#include <QCursor>
#include <QFontDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal screenInset = 16;
constexpr qreal pointGap = 18;
constexpr qreal defaultFontSize = 24;

bool containsHalfOpen(const QRectF& rect, QPointF point)
{
    const QRectF r = rect.normalized();
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

} // namespace

DrawFontPanelController& DrawFontPanelController::shared()
{
    // Lives for the rest of the process; never destroyed, so its panel outlives no application.
    static DrawFontPanelController* controller = new DrawFontPanelController;
    return *controller;
}

DrawFontPanelController::DrawFontPanelController()
    : selectedFont_(DrawFontOption::systemFont(defaultFontSize, QFont::DemiBold))
{
}

DrawFontPanelSettingsProviding* DrawFontPanelController::settings() const
{
    return settingsObject_ ? settings_ : nullptr;
}

void DrawFontPanelController::show(DrawFontPanelSettingsProviding* settings)
{
    settingsObject_ = dynamic_cast<QObject*>(settings);
    settings_ = settingsObject_ ? settings : nullptr;
    if (settings && !settingsObject_)
        quorlinLog(QStringLiteral("Quorlin: font panel settings are not a QObject; font changes are not written back"));

    if (settings) {
        const QString name = settings->drawFontName();
        const qreal size = settings->drawFontSize();
        const auto installed = name.isEmpty() ? std::nullopt : DrawFontOption::installedFont(name, size);
        selectedFont_ = installed ? *installed : DrawFontOption::systemFont(size, QFont::DemiBold);
    }

    if (!panel_) {
        panel_ = new QFontDialog;
        panel_->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
        panel_->setModal(false);
        panel_->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        // The dialog level: above the drawing canvas and the other floating windows.
        WindowStacker::shared().setLevel(panel_, WindowLevel::quorlinDialogWindow);
        WindowStacker::shared().setOnAllWorkspaces(panel_, true);
        connect(panel_, &QFontDialog::currentFontChanged, this, [this] { changeFont(panel_); });
    }
    {
        // Setting the start font is not a pick by the user.
        const QSignalBlocker blocker(panel_);
        panel_->setCurrentFont(selectedFont_);
    }

    const QPointF anchor = ScreenCoordinates::fromQt(QPointF(QCursor::pos()));
    preparePanel(anchor);
    panel_->show();
    // The window manager may place a newly mapped window itself: prepare it again.
    preparePanel(anchor);
    WindowStacker::shared().orderFront(panel_);
    panel_->raise();
    panel_->activateWindow();
}

void DrawFontPanelController::preparePanel(QPointF anchorYUp)
{
    QList<ScreenArea> screens;
    int mainScreen = -1;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (QScreen* screen : all) {
        if (screen == QGuiApplication::primaryScreen())
            mainScreen = screens.size();
        screens.append({ ScreenCoordinates::fromQt(QRectF(screen->geometry())),
            ScreenCoordinates::fromQt(QRectF(screen->availableGeometry())) });
    }
    QSize size = panel_->frameGeometry().size();
    if (!panel_->isVisible() || size.isEmpty())
        size = panel_->sizeHint();
    const QPointF origin = preferredOrigin(QSizeF(size), anchorYUp, screens, mainScreen);
    const QRectF qtFrame = ScreenCoordinates::toQt(QRectF(origin, QSizeF(size)));
    panel_->move(qtFrame.topLeft().toPoint());
}

void DrawFontPanelController::changeFont(QObject* sender)
{
    if (!panel_ || sender != panel_)
        return;
    selectedFont_ = panel_->currentFont();
    const auto names = FontNameIndex::namesOf(selectedFont_);
    const QString name = names && !names->postScriptName.isEmpty() ? names->postScriptName : selectedFont_.family();
    if (DrawFontPanelSettingsProviding* target = settings())
        target->setDrawFontName(name);
    if (DrawFontPanelSettingsProviding* target = settings())
        target->setDrawFontSize(selectedFont_.pointSizeF());
}

QPointF DrawFontPanelController::preferredOrigin(
    QSizeF panelSize, QPointF point, const QList<ScreenArea>& screens, int mainScreen)
{
    const qreal w = panelSize.width();
    const qreal h = panelSize.height();

    QRectF area;
    const auto containing = std::find_if(
        screens.begin(), screens.end(), [&](const ScreenArea& s) { return containsHalfOpen(s.frame, point); });
    if (containing != screens.end())
        area = containing->visibleFrame;
    else if (mainScreen >= 0 && mainScreen < screens.size())
        area = screens.at(mainScreen).visibleFrame;
    else if (!screens.isEmpty())
        area = screens.first().visibleFrame;
    else
        area = QRectF(0, 0, 900, 700);
    area = area.normalized().adjusted(screenInset, screenInset, -screenInset, -screenInset);

    qreal x;
    if (point.x() + pointGap + w <= area.right())
        x = point.x() + pointGap;
    else if (point.x() - w - pointGap >= area.left())
        x = point.x() - w - pointGap;
    else
        x = std::min(std::max(point.x() + pointGap, area.left()), area.right() - w);

    qreal y = point.y() - 0.48 * h;
    y = std::min(std::max(y, area.top()), area.bottom() - h);

    return QPointF(std::round(x), std::round(y));
}
