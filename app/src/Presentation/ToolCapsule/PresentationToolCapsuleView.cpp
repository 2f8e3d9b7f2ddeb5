#include "Presentation/ToolCapsule/PresentationToolCapsuleView.h"

#include "Presentation/ToolCapsule/PresentationPropertyTray.h"
#include "Presentation/ToolCapsule/PresentationToolCapsule.h"
#include "Settings/AppSettings.h"

#include <QuorlinLectureKit/Chrome/PresentationChromeLayout.h>

#include <QTimer>

PresentationToolCapsuleView::PresentationToolCapsuleView(AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , capsule_(new PresentationToolCapsule(settings, this))
    , tray_(new PresentationPropertyTray(settings, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    trayShown_ = PresentationPropertyTray::showsTray(settings_);
    tray_->setVisible(trayShown_);
    connect(&settings_, &AppSettings::objectWillChange, this, &PresentationToolCapsuleView::settingsWillChange);
    connect(capsule_, &ChromeItemSurface::contentResized, this, &PresentationToolCapsuleView::layOutColumn);
    connect(tray_, &ChromeItemSurface::contentResized, this, [this] {
        if (trayShown_)
            reportPreferredSize();
        layOutColumn();
    });
    resize(preferredSize());
    tray_->setWidthLimit(width());
    reportedSize_ = preferredSize();
    layOutColumn();
}

QSize PresentationToolCapsuleView::windowSize(bool showsTray, int trayRows)
{
    return PresentationChromeLayout::toolCapsuleWindowSize(showsTray, trayRows).toSize();
}

QSize PresentationToolCapsuleView::preferredSize() const
{
    return windowSize(trayShown_, tray_->rowCount());
}

void PresentationToolCapsuleView::settingsWillChange()
{
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePending_ = false;
        updateTray();
    });
}

void PresentationToolCapsuleView::updateTray()
{
    const bool shows = PresentationPropertyTray::showsTray(settings_);
    if (shows == trayShown_)
        return;
    trayShown_ = shows;
    tray_->setVisible(shows);
    reportPreferredSize();
    layOutColumn();
}

void PresentationToolCapsuleView::reportPreferredSize()
{
    const QSize size = preferredSize();
    if (size == reportedSize_)
        return;
    reportedSize_ = size;
    updateGeometry();
    if (!parentWidget())
        resize(width(), size.height());
    emit preferredSizeChanged(size);
}

void PresentationToolCapsuleView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tray wraps within the width its panel gives (a new row count is reported from there).
    tray_->setWidthLimit(width());
    layOutColumn();
}

void PresentationToolCapsuleView::layOutColumn()
{
    const QSize capsuleSize = capsule_->size();
    const QSize traySize = tray_->size();
    const qreal columnHeight = capsuleSize.height() + (trayShown_ ? traySpacing + traySize.height() : 0);
    const int top = int((height() - columnHeight) / 2);
    capsule_->move((width() - capsuleSize.width()) / 2, top);
    tray_->move((width() - traySize.width()) / 2, top + capsuleSize.height() + int(traySpacing));
    emit contentOutlineChanged();
}

QPainterPath PresentationToolCapsuleView::contentOutline() const
{
    QPainterPath path = capsule_->outline().translated(capsule_->pos());
    if (trayShown_)
        path.addPath(tray_->outline().translated(tray_->pos()));
    return path;
}
