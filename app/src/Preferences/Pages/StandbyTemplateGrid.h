#pragma once

#include "Preferences/Kit/PBoundControl.h"

#include <QuorlinLectureKit/Standby/PresentationStandbyTemplate.h>

class AppSettings;
class QAbstractButton;
class QGridLayout;

// The standby editor's templates: a caption and one button per ready-made template, in as many
// equal columns of at least 112 as fit (8 apart). A click copies the template's three texts into
// the standby settings (sizes stay); the button whose texts equal the current ones is highlighted.
class StandbyTemplateGrid : public PBoundControl {
    Q_OBJECT
public:
    explicit StandbyTemplateGrid(AppSettings* settings, QWidget* parent = nullptr);

    static constexpr int minimumColumnWidth = 112;
    static constexpr int spacing = 8;
    // Columns for an available width: as many of 112 with 8 between as fit, at least one.
    static int columnCount(int width);

    void refresh() override;
    QList<QAbstractButton*> buttons() const { return buttons_; }
    // The ids of the highlighted templates.
    QStringList activeTemplates() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();

    AppSettings* settings_;
    QGridLayout* grid_;
    QList<QAbstractButton*> buttons_;
    int columns_ = 0;
};
