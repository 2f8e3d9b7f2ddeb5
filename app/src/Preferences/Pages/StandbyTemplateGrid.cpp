#include "Preferences/Pages/StandbyTemplateGrid.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"
#include "Preferences/Pages/PageText.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinLectureKit/Standby/PresentationStandbyDefaults.h>

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The template's symbol, or the nearest one we draw.
QString drawableSymbol(const QString& symbol)
{
    static const QList<QPair<QString, QString>> nearest {
        { QStringLiteral("clock.fill"), QStringLiteral("timer") },
        { QStringLiteral("pause.circle.fill"), QStringLiteral("pause.fill") },
        { QStringLiteral("play.circle.fill"), QStringLiteral("play.fill") },
        { QStringLiteral("questionmark.circle.fill"), QStringLiteral("questionmark.circle") },
        { QStringLiteral("checkmark.circle.fill"), QStringLiteral("checkmark") },
    };
    if (SymbolIcon::knownSymbols().contains(symbol))
        return symbol;
    for (const auto& [name, drawn] : nearest) {
        if (name == symbol)
            return drawn;
    }
    return QStringLiteral("circle");
}

// One template: its symbol and label at the leading edge of a 30-high cell.
class TemplateButton : public QAbstractButton {
public:
    TemplateButton(const PresentationStandbyTemplate& standbyTemplate, QWidget* parent)
        : QAbstractButton(parent)
        , symbol_(standbyTemplate.symbolName)
    {
        setObjectName(QStringLiteral("StandbyTemplate_") + standbyTemplate.id);
        setText(standbyTemplate.label);
        setCheckable(false);
        setFixedHeight(30);
        setMinimumWidth(StandbyTemplateGrid::minimumColumnWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    bool active = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        PPaint::fillRounded(painter, box, 8, active ? PC::accentSoft() : PC::bgDn());
        PPaint::strokeInside(painter, box, 8,
            active ? PC::withOpacity(PC::accent(), 0.36) : (hasFocus() ? PC::accent() : PC::lineHard()), 1);
        const QRectF symbol(9, (height() - 14) / 2.0, 14, 14);
        const QString name = drawableSymbol(symbol_);
        SymbolIcon::paint(painter, name, symbol, active ? PC::accent() : PC::ink3());
        painter.setFont(PFont::system(12, active ? QFont::DemiBold : QFont::Medium));
        painter.setPen(active ? PC::ink() : PC::ink3());
        const QRectF textBox(9 + 16 + 7, 0, width() - (9 + 16 + 7) - 9, height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
    }

private:
    QString symbol_;
};

} // namespace

StandbyTemplateGrid::StandbyTemplateGrid(AppSettings* settings, QWidget* parent)
    : PBoundControl(parent)
    , settings_(settings)
    , grid_(new QGridLayout)
{
    setObjectName(QStringLiteral("StandbyTemplateGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(PPaint::label(pageText("템플릿", "Templates"), PFont::system(12, QFont::DemiBold), PC::ink2()));
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(spacing);
    grid_->setVerticalSpacing(spacing);
    column->addLayout(grid_);
    for (const PresentationStandbyTemplate& standbyTemplate : PresentationStandbyDefaults::templates()) {
        auto* button = new TemplateButton(standbyTemplate, this);
        const QString id = standbyTemplate.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            // The texts in the language of the moment of the click.
            for (const PresentationStandbyTemplate& current : PresentationStandbyDefaults::templates()) {
                if (current.id == id)
                    settings_->applyPresentationStandbyTemplate(current);
            }
        });
        buttons_.append(button);
    }
    placeButtons();
    refresh();
}

int StandbyTemplateGrid::columnCount(int width)
{
    return std::max(1, (width + spacing) / (minimumColumnWidth + spacing));
}

void StandbyTemplateGrid::placeButtons()
{
    const int columns = std::min<int>(columnCount(width()), std::max<int>(1, int(buttons_.size())));
    if (columns == columns_)
        return;
    columns_ = columns;
    for (QAbstractButton* button : std::as_const(buttons_))
        grid_->removeWidget(button);
    for (int i = 0; i < grid_->columnCount(); ++i)
        grid_->setColumnStretch(i, 0);
    for (int i = 0; i < buttons_.size(); ++i)
        grid_->addWidget(buttons_.at(i), i / columns, i % columns);
    for (int i = 0; i < columns; ++i)
        grid_->setColumnStretch(i, 1);
}

void StandbyTemplateGrid::resizeEvent(QResizeEvent* event)
{
    PBoundControl::resizeEvent(event);
    placeButtons();
}

void StandbyTemplateGrid::refresh()
{
    const QList<PresentationStandbyTemplate> templates = PresentationStandbyDefaults::templates();
    for (int i = 0; i < buttons_.size() && i < templates.size(); ++i) {
        auto* button = static_cast<TemplateButton*>(buttons_.at(i));
        const bool active = settings_->isPresentationStandbyTemplateActive(templates.at(i));
        if (button->active != active) {
            button->active = active;
            button->update();
        }
    }
}

QStringList StandbyTemplateGrid::activeTemplates() const
{
    QStringList ids;
    const QList<PresentationStandbyTemplate> templates = PresentationStandbyDefaults::templates();
    for (int i = 0; i < buttons_.size() && i < templates.size(); ++i) {
        if (static_cast<TemplateButton*>(buttons_.at(i))->active)
            ids.append(templates.at(i).id);
    }
    return ids;
}
