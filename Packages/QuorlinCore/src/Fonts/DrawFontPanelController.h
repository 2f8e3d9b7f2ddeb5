#pragma once

#include <QuorlinCore/Fonts/DrawFontPanelSettingsProviding.h>

#include <QFont>
#include <QFontDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

// The one font panel of the text tool: a non-modal font dialog that writes every pick straight
// back into the settings it was last shown for. The tool bars only call show().
class DrawFontPanelController : public QObject {
    Q_OBJECT

public:
    static DrawFontPanelController& shared();

    // Opens the panel next to the pointer, on the font of `settings`. The settings are held weakly;
    // `settings` must be a QObject.
    void show(DrawFontPanelSettingsProviding* settings);
    // The panel's action: applies the panel's current font when `sender` is the panel.
    void changeFont(QObject* sender);

    // The settings the last show() was given, while they exist.
    DrawFontPanelSettingsProviding* settings() const;
    QFont selectedFont() const { return selectedFont_; }
    // The panel, once show() created it.
    QFontDialog* fontPanel() const { return panel_; }

    // A screen for panel placement, in global y-up coordinates.
    struct ScreenArea {
        QRectF frame;
        QRectF visibleFrame;
    };
    // The panel's bottom-left origin (global y-up) for a panel of `panelSize` opened at `point`:
    // to the right of the point when it fits, else to the left, else pinned inside the screen.
    // `mainScreen` is the index of the main screen in `screens`, or -1.
    static QPointF preferredOrigin(QSizeF panelSize, QPointF point, const QList<ScreenArea>& screens, int mainScreen);

private:
    DrawFontPanelController();

    void preparePanel(QPointF anchorYUp);

    QPointer<QObject> settingsObject_;
    DrawFontPanelSettingsProviding* settings_ = nullptr;
    QFont selectedFont_;
    QPointer<QFontDialog> panel_;
};
