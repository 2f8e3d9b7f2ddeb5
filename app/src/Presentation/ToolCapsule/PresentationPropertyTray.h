#pragma once

#include "Presentation/ToolCapsule/PresentationSettingsSurface.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantList>

class AppSettings;
class PresentationChromeTraySettingsProviding;
class QMenu;
enum class DrawingTool;
struct PresentationTrayMenu;

// The presenter tool capsule's second row: the settings of the current drawing tool. Colour
// swatches, a divider, the width or font-size buttons, the tool's own switch or counter, then its
// detail menus; the spotlight box shows only clear all and opacity. Where its panel is too narrow
// for the one row, the row wraps between its pieces into as few rows as fit. It keeps no state: every
// control reads and writes the one settings object, so a change made anywhere shows here at once.
class PresentationPropertyTray : public PresentationSettingsSurface {
    Q_OBJECT
public:
    explicit PresentationPropertyTray(AppSettings& settings, QWidget* parent = nullptr);
    ~PresentationPropertyTray() override;

    static constexpr qreal rowHeight = 38;
    static constexpr qreal horizontalPadding = 8;
    static constexpr qreal spacing = 8;
    static constexpr qreal cornerRadius = 16;

    // Screen control off, and a tool other than select and the eraser.
    static bool showsTray(const PresentationChromeTraySettingsProviding& settings);
    // The colour of a swatch's digit: black (alpha 0.82) on a light swatch (luma above 0.65),
    // white (alpha 0.96) otherwise.
    static QColor swatchTextColor(const QColor& color);

    // The widest the tray may be (its panel's width): on a narrower panel its pieces wrap into
    // rows. 1200 until set.
    void setWidthLimit(qreal width);
    qreal widthLimit() const { return widthLimit_; }
    // 1, or more where the tray wraps.
    int rowCount() const { return rowCount_; }

    // Opens the detail menu of that id ("menu.opacity", …) under its button and returns it (it
    // deletes itself once closed); nullptr when the tray shows no such menu.
    QMenu* openMenu(const QString& id);
    QMenu* currentMenu() const;
    // Whether the control shows its selected look (a swatch's ring, a chip's accent).
    bool isSelected(const QString& id) const { return selectedIds_.contains(id); }
    // The text a control shows ("Next 12" on the stamp counter), empty for none.
    QString shownText(const QString& id) const { return shownTexts_.value(id); }

protected:
    QVariantList shownState() const override;
    void build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline) override;
    void paintBackground(QPainter& painter) override;

private:
    QMenu* makeMenu(const PresentationTrayMenu& model);

    QPointer<QMenu> menu_;
    qreal widthLimit_ = 1200;
    int rowCount_ = 1;
    QSet<QString> selectedIds_;
    QHash<QString, QString> shownTexts_;
};
