#include <QuorlinRecordingKit/VideoTrim/VideoTrimInspector.h>

#include <QuorlinRecordingKit/VideoTrim/TrimEditorModel.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimButton.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimStyle.h>

#include <QuorlinCore/Localization/L.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString inspectorCss(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QLabel* label(const QString& text, const QString& style)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    return l;
}

QLabel* sectionLabel(const QString& text)
{
    return label(text.toUpper(),
        QStringLiteral("color:%1; font-size:10px; font-weight:700; background:transparent;")
            .arg(inspectorCss(VideoTrimStyle::textFaint())));
}

// A boxed read-only value under a small label.
QWidget* inspectorField(const QString& title, QLabel** value)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(sectionLabel(title));
    *value = label({},
        QStringLiteral("font-family:monospace; font-size:12.5px; font-weight:500; color:%1; background:%2;"
                       " border:1px solid %3; border-radius:7px; padding:8px 10px;")
            .arg(inspectorCss(VideoTrimStyle::text()), inspectorCss(VideoTrimStyle::surface()), inspectorCss(VideoTrimStyle::border())));
    column->addWidget(*value);
    return box;
}

} // namespace

VideoTrimInspector::VideoTrimInspector(TrimEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(3);
    header->addWidget(sectionLabel(L::t(QStringLiteral("선택 구간"), QStringLiteral("Selection"))));
    keep_ = label({},
        QStringLiteral("font-family:monospace; font-size:25px; font-weight:600; color:%1;")
            .arg(inspectorCss(VideoTrimStyle::text())));
    keep_->setObjectName(QStringLiteral("keepDuration"));
    header->addWidget(keep_);
    detail_ = label({}, QStringLiteral("font-size:11px; color:%1;").arg(inspectorCss(VideoTrimStyle::textDim())));
    header->addWidget(detail_);
    column->addLayout(header);

    // IN and OUT.
    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    fields->addWidget(inspectorField(QStringLiteral("IN"), &inValue_));
    fields->addWidget(inspectorField(QStringLiteral("OUT"), &outValue_));
    column->addLayout(fields);

    // Export.
    auto* exportSection = new QVBoxLayout;
    exportSection->setSpacing(8);
    exportSection->addWidget(sectionLabel(L::t(QStringLiteral("내보내기"), QStringLiteral("Export"))));
    auto* exportRow = new QHBoxLayout;
    exportRow->setSpacing(6);
    mp4_ = new VideoTrimButton(VideoTrimButton::Style::segment, QStringLiteral("MP4"));
    mp4_->setActive(true);
    mp4_->setIcon(QIcon::fromTheme(QStringLiteral("video-x-generic")));
    gif_ = new VideoTrimButton(VideoTrimButton::Style::segment, QStringLiteral("GIF"));
    gif_->setIcon(QIcon::fromTheme(QStringLiteral("image-x-generic")));
    exportRow->addWidget(mp4_);
    exportRow->addWidget(gif_);
    exportSection->addLayout(exportRow);
    column->addLayout(exportSection);

    // GIF options.
    auto* gifSection = new QVBoxLayout;
    gifSection->setSpacing(8);
    gifSection->addWidget(sectionLabel(QStringLiteral("GIF")));
    gifSection->addWidget(stepperRow(L::t(QStringLiteral("fps"), QStringLiteral("fps")), &fpsValue_,
        [this](int direction) { model_.setGifFPS(model_.gifFPS() + direction); }));
    gifSection->addWidget(stepperRow(L::t(QStringLiteral("최대 폭"), QStringLiteral("Max width")), &widthValue_,
        [this](int direction) { model_.setGifMaxWidth(model_.gifMaxWidth() + 40 * direction); }));
    column->addLayout(gifSection);

    // Auto zoom.
    autoZoomBox_ = new QWidget;
    autoZoomBox_->setObjectName(QStringLiteral("autoZoomBox"));
    autoZoomBox_->setAttribute(Qt::WA_StyledBackground);
    autoZoomBox_->setStyleSheet(QStringLiteral("#autoZoomBox { background:%1; border-radius:9px; }")
                                    .arg(inspectorCss(VideoTrimStyle::withAlpha(VideoTrimStyle::panel2(), 0.72))));
    auto* zoomColumn = new QVBoxLayout(autoZoomBox_);
    zoomColumn->setContentsMargins(10, 10, 10, 10);
    zoomColumn->setSpacing(8);
    zoomColumn->addWidget(sectionLabel(L::t(QStringLiteral("자동 줌"), QStringLiteral("Auto Zoom"))));
    autoZoomSwitch_ = new QCheckBox(L::t(QStringLiteral("클릭 지점 확대"), QStringLiteral("Zoom on clicks")));
    // Space stays with the editor (play and pause).
    autoZoomSwitch_->setFocusPolicy(Qt::NoFocus);
    autoZoomSwitch_->setStyleSheet(
        QStringLiteral("QCheckBox { font-size:12px; font-weight:600; color:%1; }").arg(inspectorCss(VideoTrimStyle::text())));
    zoomColumn->addWidget(autoZoomSwitch_);
    zoomRow_ = stepperRow(L::t(QStringLiteral("배율"), QStringLiteral("Zoom")), &zoomValue_,
        [this](int direction) { model_.setAutoZoomFactor(model_.autoZoomFactor() + 0.1 * direction); });
    zoomColumn->addWidget(zoomRow_);
    holdRow_ = stepperRow(L::t(QStringLiteral("유지"), QStringLiteral("Hold")), &holdValue_,
        [this](int direction) { model_.setAutoZoomHoldSeconds(model_.autoZoomHoldSeconds() + 0.1 * direction); });
    zoomColumn->addWidget(holdRow_);
    cutsNote_ = label(L::t(QStringLiteral("중간 컷 사용 시 비활성"), QStringLiteral("Disabled with middle cuts")),
        QStringLiteral("font-size:10px; color:%1;").arg(inspectorCss(VideoTrimStyle::textFaint())));
    zoomColumn->addWidget(cutsNote_);
    column->addWidget(autoZoomBox_);

    column->addStretch(1);

    // Shortcuts.
    auto* shortcuts = new QWidget;
    shortcuts->setObjectName(QStringLiteral("shortcuts"));
    shortcuts->setAttribute(Qt::WA_StyledBackground);
    shortcuts->setStyleSheet(
        QStringLiteral("#shortcuts { background:%1; border-radius:9px; }").arg(inspectorCss(VideoTrimStyle::white(0.04))));
    auto* shortcutColumn = new QVBoxLayout(shortcuts);
    shortcutColumn->setContentsMargins(10, 10, 10, 10);
    shortcutColumn->setSpacing(6);
    shortcutColumn->addWidget(sectionLabel(L::t(QStringLiteral("단축키"), QStringLiteral("Shortcuts"))));
    const QString capStyle
        = QStringLiteral(
            "font-family:monospace; font-size:9.5px; font-weight:500; color:%1; background:%2; border:1px solid %3;"
            " border-radius:4px; padding:1px 5px;")
              .arg(inspectorCss(VideoTrimStyle::text()), inspectorCss(VideoTrimStyle::surface()), inspectorCss(VideoTrimStyle::border()));
    const struct {
        QStringList keys;
        QString label;
    } rows[] = {
        { { QStringLiteral("Space") }, L::t(QStringLiteral("재생/정지"), QStringLiteral("Play/Pause")) },
        { { QStringLiteral("I") }, L::t(QStringLiteral("여기 IN"), QStringLiteral("Set IN")) },
        { { QStringLiteral("O") }, L::t(QStringLiteral("여기 OUT"), QStringLiteral("Set OUT")) },
        { { QStringLiteral("Ctrl"), QStringLiteral("K") },
            L::t(QStringLiteral("컷 삽입"), QStringLiteral("Insert cut")) },
    };
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(3);
        line->addWidget(
            label(row.label, QStringLiteral("font-size:10.5px; color:%1;").arg(inspectorCss(VideoTrimStyle::textDim()))));
        line->addStretch(1);
        for (const QString& key : row.keys)
            line->addWidget(label(key, capStyle));
        shortcutColumn->addLayout(line);
    }
    column->addWidget(shortcuts);

    save_ = new VideoTrimButton(
        VideoTrimButton::Style::primary, L::t(QStringLiteral("잘라서 MP4 저장"), QStringLiteral("Save Cut MP4")));
    save_->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    column->addWidget(save_);
    close_
        = new VideoTrimButton(VideoTrimButton::Style::secondary, L::t(QStringLiteral("닫기"), QStringLiteral("Close")));
    column->addWidget(close_);

    connect(mp4_, &QPushButton::clicked, &model_, &TrimEditorModel::exportCutMP4);
    connect(save_, &QPushButton::clicked, &model_, &TrimEditorModel::exportCutMP4);
    connect(gif_, &QPushButton::clicked, &model_, &TrimEditorModel::exportGIF);
    connect(autoZoomSwitch_, &QCheckBox::clicked, &model_, [this](bool on) { model_.setAutoZoomOn(on); });

    for (auto signal : { &TrimEditorModel::durationChanged, &TrimEditorModel::trimChanged,
             &TrimEditorModel::cutsChanged, &TrimEditorModel::exportChanged })
        connect(&model_, signal, this, &VideoTrimInspector::refresh);
    connect(&model_, &TrimEditorModel::optionsChanged, this, &VideoTrimInspector::refresh);
    refresh();
}

QWidget* VideoTrimInspector::stepperRow(const QString& title, QLabel** value, std::function<void(int)> step)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("stepperRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(
        QStringLiteral("#stepperRow { background:%1; border-radius:7px; }").arg(inspectorCss(VideoTrimStyle::surface())));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 7, 10, 7);
    line->addWidget(label(title, QStringLiteral("font-size:11px; color:%1;").arg(inspectorCss(VideoTrimStyle::textDim()))));
    line->addStretch(1);
    const QString buttonStyle = QStringLiteral(
        "QToolButton { color:%1; background:%2; border:1px solid %3; border-radius:4px; min-width:18px;"
        " font-weight:700; } QToolButton:pressed { background:%4; }")
                                    .arg(inspectorCss(VideoTrimStyle::text()), inspectorCss(VideoTrimStyle::panel2()),
                                        inspectorCss(VideoTrimStyle::border()), inspectorCss(VideoTrimStyle::bg()));
    for (const int direction : { -1, 1 }) {
        auto* button = new QToolButton;
        button->setText(direction < 0 ? QStringLiteral("−") : QStringLiteral("+"));
        button->setStyleSheet(buttonStyle);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [step, direction] { step(direction); });
        line->addWidget(button);
    }
    *value = label({},
        QStringLiteral("font-family:monospace; font-size:12px; font-weight:500; color:%1;")
            .arg(inspectorCss(VideoTrimStyle::text())));
    (*value)->setFixedWidth(54);
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(*value);
    return row;
}

void VideoTrimInspector::refresh()
{
    keep_->setText(TrimEditorModel::formatTime(model_.keepDuration()));
    const double removed = std::max(0.0, model_.duration() - model_.keepDuration());
    detail_->setText(L::t(QStringLiteral("전체"), QStringLiteral("Total")) + QLatin1Char(' ')
        + TrimEditorModel::formatTime(model_.duration()) + QStringLiteral(" · ") + TrimEditorModel::formatTime(removed)
        + QLatin1Char(' ') + L::t(QStringLiteral("삭제"), QStringLiteral("removed")));
    inValue_->setText(TrimEditorModel::formatTime(model_.trimIn()));
    outValue_->setText(TrimEditorModel::formatTime(model_.trimOut()));
    const bool ready = model_.canExport();
    mp4_->setEnabled(ready);
    gif_->setEnabled(ready);
    save_->setEnabled(ready);
    fpsValue_->setText(QString::number(qint64(model_.gifFPS())));
    widthValue_->setText(QString::number(qint64(model_.gifMaxWidth())) + QStringLiteral("px"));
    autoZoomBox_->setVisible(model_.autoZoomAvailable());
    autoZoomSwitch_->setChecked(model_.autoZoomOn());
    autoZoomSwitch_->setEnabled(model_.cuts().isEmpty());
    zoomRow_->setVisible(model_.autoZoomOn());
    holdRow_->setVisible(model_.autoZoomOn());
    zoomValue_->setText(QString::asprintf("%.1fx", model_.autoZoomFactor()));
    holdValue_->setText(QString::asprintf("%.1fs", model_.autoZoomHoldSeconds()));
    cutsNote_->setVisible(!model_.cuts().isEmpty());
}

void VideoTrimInspector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), VideoTrimStyle::panel());
    painter.fillRect(QRect(0, 0, 1, height()), VideoTrimStyle::border());
}
