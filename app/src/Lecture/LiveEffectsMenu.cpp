#include "Lecture/LiveEffectsMenu.h"

#include "Drawing/Toolbar/ChromeItemSurface.h"
#include "Drawing/Toolbar/ChromePainting.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Overlay/LiveOverlayEffectItem.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>

#include <QPainter>
#include <QTimer>

namespace CP = ChromePainting;

namespace LiveEffectsMenu {

LiveOverlayEffectState state(const AppSettings& settings)
{
    return LiveOverlayEffectState { settings.cursorHaloEnabled(), settings.laserPointerEnabled(),
        settings.clickEffectsEnabled(), settings.keyDisplayEnabled() };
}

void apply(AppSettings& settings, const LiveOverlayEffectState& state)
{
    settings.setCursorHaloEnabled(state.cursorHaloEnabled);
    settings.setLaserPointerEnabled(state.laserPointerEnabled);
    settings.setClickEffectsEnabled(state.clickEffectsEnabled);
    settings.setKeyDisplayEnabled(state.keyDisplayEnabled);
}

QWidget* open(AppSettings& settings, const QRect& anchorGlobal)
{
    const PresentationChromePalette chrome { settings.lectureChromeTheme() };
    auto* list = new ChromeFunctionSurface([&settings, chrome](QList<ChromeItem>& items, QSizeF& size, QPainterPath&) {
        const LiveOverlayEffectState current = state(settings);
        qreal y = 8;
        for (const LiveOverlayEffectItem effect : allCases<LiveOverlayEffectItem>()) {
            ChromeItem row;
            row.id = QStringLiteral("effect.") + rawValue(effect);
            row.rect = QRectF(8, y, 180 - 16, 28);
            const bool on = ::isEnabled(effect, current);
            row.action = [&settings, effect] { apply(settings, state(settings).toggling(effect)); };
            row.paint = [chrome, on, symbol = symbolName(effect), label = displayName(effect)](
                            QPainter& painter, const QRectF& rect, bool) {
                if (on) {
                    QColor fill = chrome.accent();
                    fill.setAlphaF(0.12f);
                    CP::roundedRect(painter, rect, 8, fill);
                }
                CP::symbol(painter, symbol, QPointF(rect.left() + 8 + 9, rect.center().y()), 12, chrome.ink());
                CP::text(painter, QRectF(rect.left() + 8 + 18 + 8, rect.top(), rect.width() - 60, rect.height()), label,
                    CP::systemFont(12, QFont::DemiBold), chrome.ink(), Qt::AlignLeft | Qt::AlignVCenter);
                if (on)
                    CP::symbol(painter, QStringLiteral("checkmark"), QPointF(rect.right() - 8 - 6, rect.center().y()),
                        11, chrome.accent());
            };
            items.append(row);
            y += 28 + 4;
        }
        size = QSizeF(180, y - 4 + 8);
    });
    list->setObjectName(QStringLiteral("effectsMenu"));
    QWidget* popup = openChromePopup(list, anchorGlobal, false, 12, chrome.panel(), chrome.line());
    popup->setPalette(appearancePalette(chrome.theme));
    // The marks follow every change of the flags, from here or elsewhere.
    QObject::connect(&settings, &AppSettings::objectWillChange, list,
        [list] { QTimer::singleShot(0, list, [list] { list->rebuild(); }); });
    return popup;
}

} // namespace LiveEffectsMenu
