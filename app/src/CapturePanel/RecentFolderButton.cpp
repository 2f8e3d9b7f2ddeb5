#include "CapturePanel/RecentFolderButton.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Modal/FolderReveal.h>

#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Storage/CaptureStorage.h>

#include <QFontMetricsF>
#include <QPainter>

RecentFolderButton::RecentFolderButton(RecentCapturesStore& store, QWidget* parent)
    : QAbstractButton(parent)
    , store_(store)
{
    setObjectName(QStringLiteral("RecentFolderButton"));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &RecentFolderButton::reveal);
    refreshTexts();
}

QString RecentFolderButton::label() const
{
    return L::t(QStringLiteral("폴더"), QStringLiteral("Folder"));
}

void RecentFolderButton::refreshTexts()
{
    setAccessibleName(label());
    CapturePanelHoverCard::attach(this, L::t(QStringLiteral("캡처 폴더"), QStringLiteral("Capture Folder")),
        L::t(QStringLiteral("최근 캡처가 저장된 폴더를 파일 관리자에서 엽니다."),
            QStringLiteral("Open the folder where recent captures are saved.")));
    updateGeometry();
    update();
}

void RecentFolderButton::reveal()
{
    const QList<RecentCaptureItem>& items = store_.items();
    if (!items.isEmpty())
        FolderReveal::reveal(items.first().url.toLocalFile());
    else
        FolderReveal::openFolder(CaptureStorage::defaultCaptureDirectory());
}

QSize RecentFolderButton::sizeHint() const
{
    const QFontMetricsF metrics(CapturePanelDesign::font(11, QFont::DemiBold));
    const int symbol = SymbolIcon::sizeForFontSize(11);
    return { qCeil(10 + symbol + 4 + metrics.horizontalAdvance(label()) + 10), qCeil(metrics.height() + 12) };
}

void RecentFolderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, qRound(0.06 * 255)));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QColor colour(255, 255, 255, qRound(0.82 * 255));
    const int symbol = SymbolIcon::sizeForFontSize(11);
    SymbolIcon::paint(painter, QStringLiteral("folder"), QRectF(10, (height() - symbol) / 2.0, symbol, symbol), colour);
    painter.setFont(CapturePanelDesign::font(11, QFont::DemiBold));
    painter.setPen(colour);
    painter.drawText(
        QRectF(10 + symbol + 4, 0, width() - (10 + symbol + 4), height()), Qt::AlignVCenter | Qt::AlignLeft, label());
}
