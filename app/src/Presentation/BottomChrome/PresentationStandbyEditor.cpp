#include "Presentation/BottomChrome/PresentationStandbyEditor.h"

#include "Drawing/Toolbar/ChromePainting.h"
#include "Preferences/Pages/StandbyFontSizeStepper.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Standby/PresentationStandbyDefaults.h>

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace CP = ChromePainting;

namespace {

QColor standbyWithAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

PresentationChromePalette paletteOf(const AppSettings& settings)
{
    return PresentationChromePalette { settings.lectureChromeTheme() };
}

// A painted button of the editor: `painter` draws its face from the settings as they are.
class PaintedButton : public QAbstractButton {
public:
    using Face = std::function<void(QPainter&, const QRectF&, bool enabled)>;
    PaintedButton(Face face, QWidget* parent)
        : QAbstractButton(parent)
        , face_(std::move(face))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        face_(painter, QRectF(rect()), isEnabled());
    }

private:
    Face face_;
};

QLabel* captionLabel(const QString& text, qreal points, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(CP::systemFont(points, weight));
    return label;
}

} // namespace

PresentationStandbyEditor::PresentationStandbyEditor(AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("presentationStandbyEditor"));
    setFixedWidth(editorWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    // 1. Heading and Reset.
    auto* header = new QHBoxLayout;
    auto* heading
        = captionLabel(L::t(QStringLiteral("발표 대기 화면 메시지"), QStringLiteral("Standby Screen Message")), 14,
            QFont::DemiBold, this);
    header->addWidget(heading);
    header->addStretch(1);
    const QString resetText = L::t(QStringLiteral("기본값"), QStringLiteral("Reset"));
    reset_ = new PaintedButton(
        [this, resetText](QPainter& painter, const QRectF& rect, bool) {
            CP::text(painter, rect, resetText, CP::systemFont(12, QFont::Medium), paletteOf(settings_).accent(),
                Qt::AlignRight | Qt::AlignVCenter);
        },
        this);
    reset_->setObjectName(QStringLiteral("standby.reset"));
    reset_->setFixedSize(int(QFontMetricsF(CP::systemFont(12, QFont::Medium)).horizontalAdvance(resetText)) + 4, 20);
    connect(reset_, &QAbstractButton::clicked, this, [this] { settings_.resetPresentationStandbyText(); });
    header->addWidget(reset_);
    column->addLayout(header);
    refreshers_ << [this, heading] {
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, paletteOf(settings_).ink());
        heading->setPalette(palette);
    };

    // 2. Templates: two columns at the editor's inner width of 312.
    auto* templatesCaption
        = captionLabel(L::t(QStringLiteral("템플릿"), QStringLiteral("Templates")), 11.5, QFont::Medium, this);
    column->addWidget(templatesCaption);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(7);
    grid->setVerticalSpacing(7);
    const QList<PresentationStandbyTemplate> all = PresentationStandbyDefaults::templates();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString id = all[i].id;
        auto* button = new PaintedButton(
            [this, id](QPainter& painter, const QRectF& rect, bool) {
                const PresentationChromePalette chrome = paletteOf(settings_);
                std::optional<PresentationStandbyTemplate> entry;
                for (const PresentationStandbyTemplate& candidate : PresentationStandbyDefaults::templates()) {
                    if (candidate.id == id)
                        entry = candidate;
                }
                if (!entry)
                    return;
                const bool active = settings_.isPresentationStandbyTemplateActive(*entry);
                const QColor fill
                    = active ? standbyWithAlpha(chrome.accent(), chrome.isDark() ? 0.22 : 0.14) : chrome.panel2();
                const QColor stroke = active ? standbyWithAlpha(chrome.accent(), 0.42) : chrome.line();
                CP::roundedRect(painter, rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, fill, stroke);
                CP::symbol(painter, entry->symbolName, QPointF(rect.left() + 9 + 8, rect.center().y()), 12,
                    active ? chrome.accent() : chrome.muted());
                CP::text(painter, QRectF(rect.left() + 9 + 16 + 7, rect.top(), rect.width() - 41, rect.height()),
                    entry->label, CP::systemFont(12, active ? QFont::DemiBold : QFont::Medium),
                    active ? chrome.ink() : chrome.muted(), Qt::AlignLeft | Qt::AlignVCenter);
            },
            this);
        button->setObjectName(QStringLiteral("standby.template.") + id);
        button->setFixedHeight(30);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            for (const PresentationStandbyTemplate& candidate : PresentationStandbyDefaults::templates()) {
                if (candidate.id == id)
                    settings_.applyPresentationStandbyTemplate(candidate);
            }
        });
        grid->addWidget(button, int(i / 2), int(i % 2));
        templates_.append(button);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    // 3-5. Title, message and footer.
    titleStepper_ = makeStepper([this] { return settings_.presentationStandbyTitleSize(); },
        [this](double value) { settings_.setPresentationStandbyTitleSize(value); },
        PresentationStandbyDefaults::titleSizeMinimum, PresentationStandbyDefaults::titleSizeMaximum,
        PresentationStandbyDefaults::titleSize);
    messageStepper_ = makeStepper([this] { return settings_.presentationStandbyMessageSize(); },
        [this](double value) { settings_.setPresentationStandbyMessageSize(value); },
        PresentationStandbyDefaults::messageSizeMinimum, PresentationStandbyDefaults::messageSizeMaximum,
        PresentationStandbyDefaults::messageSize);

    auto addRow = [&](const QString& caption, const Stepper* stepper, QWidget* input) {
        auto* row = new QVBoxLayout;
        row->setSpacing(6);
        row->addWidget(fieldHeader(caption, stepper));
        row->addWidget(input);
        column->addLayout(row);
    };
    auto fieldStyle = [this](const QString& type) {
        const PresentationChromePalette chrome = paletteOf(settings_);
        return QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 8px;"
                              " padding: 0 9px; font-size: 13px; font-weight: 500; }")
            .arg(type, chrome.panel2().name(QColor::HexArgb), chrome.ink().name(QColor::HexArgb),
                chrome.line().name(QColor::HexArgb));
    };
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("standby.title"));
    title_->setFixedHeight(32);
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
        writing_ = true;
        settings_.setPresentationStandbyTitle(text);
        writing_ = false;
    });
    addRow(L::t(QStringLiteral("제목"), QStringLiteral("Title")), &titleStepper_, title_);
    message_ = new QPlainTextEdit(this);
    message_->setObjectName(QStringLiteral("standby.message"));
    message_->setFixedHeight(84);
    message_->setTabChangesFocus(true);
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        if (writing_)
            return;
        const QString text = message_->toPlainText();
        if (text == settings_.presentationStandbyMessage())
            return;
        writing_ = true;
        settings_.setPresentationStandbyMessage(text);
        writing_ = false;
    });
    addRow(L::t(QStringLiteral("메시지"), QStringLiteral("Message")), &messageStepper_, message_);
    footer_ = new QLineEdit(this);
    footer_->setObjectName(QStringLiteral("standby.footer"));
    footer_->setFixedHeight(32);
    connect(footer_, &QLineEdit::textEdited, this, [this](const QString& text) {
        writing_ = true;
        settings_.setPresentationStandbyFooter(text);
        writing_ = false;
    });
    addRow(L::t(QStringLiteral("하단"), QStringLiteral("Footer")), nullptr, footer_);
    refreshers_ << [this, fieldStyle] {
        title_->setStyleSheet(fieldStyle(QStringLiteral("QLineEdit")));
        footer_->setStyleSheet(fieldStyle(QStringLiteral("QLineEdit")));
        message_->setStyleSheet(fieldStyle(QStringLiteral("QPlainTextEdit"))
                                    .replace(QStringLiteral("padding: 0 9px"), QStringLiteral("padding: 6px")));
        // A text changed elsewhere shows in place; the one being typed is left alone.
        if (title_->text() != settings_.presentationStandbyTitle())
            title_->setText(settings_.presentationStandbyTitle());
        if (footer_->text() != settings_.presentationStandbyFooter())
            footer_->setText(settings_.presentationStandbyFooter());
        if (message_->toPlainText() != settings_.presentationStandbyMessage()) {
            writing_ = true;
            message_->setPlainText(settings_.presentationStandbyMessage());
            writing_ = false;
        }
    };

    // 6. The closing note.
    auto* note = captionLabel(L::t(QStringLiteral("발표 시작 전 청중 모니터에 표시됩니다."),
                                  QStringLiteral("Shown on the audience display before presenting starts.")),
        11.5, QFont::Medium, this);
    note->setWordWrap(true);
    column->addWidget(note);
    refreshers_ << [this, templatesCaption, note] {
        for (QLabel* label : { templatesCaption, note }) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, paletteOf(settings_).muted());
            label->setPalette(palette);
        }
    };

    connect(&settings_, &AppSettings::objectWillChange, this, &PresentationStandbyEditor::scheduleRefresh);
    refresh();
}

PresentationStandbyEditor::Stepper PresentationStandbyEditor::makeStepper(
    std::function<double()> read, std::function<void(double)> write, double lower, double upper, double defaultValue)
{
    Stepper stepper;
    auto face = [this](const QString& symbol) {
        return [this, symbol](QPainter& painter, const QRectF& rect, bool enabled) {
            const PresentationChromePalette chrome = paletteOf(settings_);
            if (!enabled)
                painter.setOpacity(0.4);
            CP::roundedRect(painter, rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, chrome.panel2(), chrome.line());
            CP::symbol(painter, symbol, rect.center(), 9, chrome.ink());
        };
    };
    // A size that is not a number steps from the default; an out-of-range one is not pulled in.
    auto base = [read, defaultValue] {
        const double value = read();
        return std::isfinite(value) ? value : defaultValue;
    };
    stepper.minus = new PaintedButton(face(QStringLiteral("minus")), this);
    stepper.minus->setFixedSize(18, 18);
    connect(stepper.minus, &QAbstractButton::clicked, this, [base, write, lower] {
        if (StandbyFontSizeStepper::canDecrease(base(), lower))
            write(std::max(lower, base() - 1));
    });
    stepper.plus = new PaintedButton(face(QStringLiteral("plus")), this);
    stepper.plus->setFixedSize(18, 18);
    connect(stepper.plus, &QAbstractButton::clicked, this, [base, write, upper] {
        if (StandbyFontSizeStepper::canIncrease(base(), upper))
            write(std::min(base() + 1, upper));
    });
    stepper.reading = captionLabel(QString(), 11, QFont::DemiBold, this);
    stepper.reading->setMinimumWidth(30);
    stepper.reading->setAlignment(Qt::AlignCenter);
    refreshers_ << [this, stepper, read, base, lower, upper] {
        stepper.reading->setText(StandbyFontSizeStepper::readingFor(read()));
        QPalette palette = stepper.reading->palette();
        palette.setColor(QPalette::WindowText, paletteOf(settings_).muted());
        stepper.reading->setPalette(palette);
        stepper.minus->setEnabled(StandbyFontSizeStepper::canDecrease(base(), lower));
        stepper.plus->setEnabled(StandbyFontSizeStepper::canIncrease(base(), upper));
    };
    return stepper;
}

QWidget* PresentationStandbyEditor::fieldHeader(const QString& caption, const Stepper* stepper)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = captionLabel(caption, 11.5, QFont::Medium, header);
    row->addWidget(label);
    row->addStretch(1);
    refreshers_ << [this, label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, paletteOf(settings_).muted());
        label->setPalette(palette);
    };
    if (stepper) {
        auto* group = new QWidget(header);
        group->setToolTip(L::t(QStringLiteral("폰트 크기 (pt)"), QStringLiteral("Font size (pt)")));
        auto* steps = new QHBoxLayout(group);
        steps->setContentsMargins(0, 0, 0, 0);
        steps->setSpacing(2);
        for (QWidget* part : { static_cast<QWidget*>(stepper->minus), static_cast<QWidget*>(stepper->reading),
                 static_cast<QWidget*>(stepper->plus) }) {
            part->setParent(group);
            steps->addWidget(part);
        }
        row->addWidget(group);
    }
    return header;
}

QList<QString> PresentationStandbyEditor::activeTemplateIds() const
{
    QList<QString> ids;
    for (const PresentationStandbyTemplate& entry : PresentationStandbyDefaults::templates()) {
        if (settings_.isPresentationStandbyTemplateActive(entry))
            ids << entry.id;
    }
    return ids;
}

void PresentationStandbyEditor::scheduleRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

void PresentationStandbyEditor::refresh()
{
    for (const std::function<void()>& refresher : std::as_const(refreshers_))
        refresher();
    for (QAbstractButton* button : std::as_const(templates_))
        button->update();
    reset_->update();
    update();
}

void PresentationStandbyEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PresentationChromePalette chrome = paletteOf(settings_);
    CP::roundedRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, chrome.panel(), chrome.line());
}
