#include "Replay/ReplayExportWidgets.h"

#include "Export/SessionReplayExports.h"
#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayExportController.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using ReplayStyle::css;

QLabel* caption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ReplayStyle::font(11));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(css(ReplayStyle::white(0.6))));
    return label;
}

QSlider* slider(int minimum, int maximum, QWidget* parent)
{
    auto* control = new QSlider(Qt::Horizontal, parent);
    control->setRange(minimum, maximum);
    control->setSingleStep(1);
    control->setPageStep(1);
    control->setFixedWidth(220);
    return control;
}

void storeInteger(const char* key, int value)
{
    UserDefaults::standard().setValue(QString::fromLatin1(key), value);
}

} // namespace

// MARK: Settings popover

ReplayExportOptionsPopover::ReplayExportOptionsPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("replayExportOptions"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#replayExportOptions { background: #2b2b2b; border: 1px solid %1; "
                                 "border-radius: 8px; } QLabel { color: white; }")
                      .arg(css(ReplayStyle::white(0.2))));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);

    auto* title = new QLabel(L::t(QStringLiteral("내보내기 설정"), QStringLiteral("Export Settings")), this);
    title->setFont(ReplayStyle::font(12, QFont::DemiBold));
    stack->addWidget(title);

    const auto section = [this, stack](QLabel* label, const QList<QWidget*>& controls, QLayout* row) {
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(label);
        for (QWidget* control : controls)
            column->addWidget(control, 0, Qt::AlignLeft);
        if (row)
            column->addLayout(row);
        stack->addLayout(column);
        (void)this;
    };

    QLabel* videoCaption = caption(this);
    videoCaption->setText(L::t(QStringLiteral("MP4 해상도"), QStringLiteral("MP4 Resolution")));
    auto* videoRow = new QHBoxLayout;
    videoRow->setSpacing(6);
    videoPresets_ = presetRow(this, false);
    for (QPushButton* button : videoPresets_)
        videoRow->addWidget(button);
    section(videoCaption, {}, videoRow);

    annotationCaption_ = caption(this);
    auto* annotationRow = new QHBoxLayout;
    annotationRow->setSpacing(6);
    annotationPresets_ = presetRow(this, true);
    for (QPushButton* button : annotationPresets_)
        annotationRow->addWidget(button);
    section(annotationCaption_, {}, annotationRow);

    fpsCaption_ = caption(this);
    fps_ = slider(SessionExportSettings::sliderMinimumFps, SessionExportSettings::sliderMaximumFps, this);
    fps_->setObjectName(QStringLiteral("exportFpsSlider"));
    section(fpsCaption_, { fps_ }, nullptr);
    connect(fps_, &QSlider::valueChanged, this, [this](int value) {
        if (value == settings_.fps)
            return;
        settings_.fps = value;
        storeInteger(SessionExportSettings::fpsKey, value);
        refresh();
    });

    bitrateCaption_ = caption(this);
    bitrate_ = slider(SessionExportSettings::sliderMinimumMbps, SessionExportSettings::sliderMaximumMbps, this);
    bitrate_->setObjectName(QStringLiteral("exportBitrateSlider"));
    section(bitrateCaption_, { bitrate_ }, nullptr);
    connect(bitrate_, &QSlider::valueChanged, this, [this](int value) {
        if (value == settings_.bitrateMbps)
            return;
        settings_.bitrateMbps = value;
        storeInteger(SessionExportSettings::bitrateKey, value);
        refresh();
    });

    reload();
}

QList<QPushButton*> ReplayExportOptionsPopover::presetRow(QWidget* parent, bool annotation)
{
    QList<QPushButton*> buttons;
    for (const SessionExportSettings::ResolutionPreset& preset : SessionExportSettings::resolutionPresets()) {
        auto* button
            = new QPushButton(QString::number(preset.width) + QChar(0x00D7) + QString::number(preset.height), parent);
        button->setCheckable(true);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: %1; border: none; border-radius: 4px; padding: 4px 8px; "
            "font-size: 10.5pt; } QPushButton:checked { background: %2; font-weight: 600; }")
                                  .arg(css(QColor(128, 128, 128, 38)), css(ReplayStyle::accent())));
        connect(button, &QPushButton::clicked, this, [this, preset, annotation] {
            if (annotation) {
                settings_.annotationWidth = preset.width;
                settings_.annotationHeight = preset.height;
                storeInteger(SessionExportSettings::annotationWidthKey, preset.width);
                storeInteger(SessionExportSettings::annotationHeightKey, preset.height);
            } else {
                settings_.width = preset.width;
                settings_.height = preset.height;
                storeInteger(SessionExportSettings::widthKey, preset.width);
                storeInteger(SessionExportSettings::heightKey, preset.height);
            }
            refresh();
        });
        buttons.append(button);
    }
    return buttons;
}

void ReplayExportOptionsPopover::reload()
{
    settings_ = SessionExportSettings::read(UserDefaults::standard());
    refresh();
}

void ReplayExportOptionsPopover::refresh()
{
    const QList<SessionExportSettings::ResolutionPreset> presets = SessionExportSettings::resolutionPresets();
    const auto mark = [&presets](const QList<QPushButton*>& buttons, int width, int height) {
        const std::optional<SessionExportSettings::ResolutionPreset> selected
            = SessionExportSettings::selectedPreset(width, height);
        for (qsizetype i = 0; i < buttons.size(); ++i)
            buttons.at(i)->setChecked(selected && *selected == presets.at(i));
    };
    mark(videoPresets_, settings_.width, settings_.height);
    mark(annotationPresets_, settings_.annotationWidth, settings_.annotationHeight);
    annotationCaption_->setText(
        L::t(QStringLiteral("주석 PNG · "), QStringLiteral("Annotation PNG · "), QStringLiteral("PNG សម្គាល់ · "))
        + QString::number(settings_.annotationWidth) + QChar(0x00D7) + QString::number(settings_.annotationHeight));
    fpsCaption_->setText(L::t(QStringLiteral("프레임레이트 · "), QStringLiteral("Framerate · "))
        + QString::number(settings_.fps) + QStringLiteral("fps"));
    bitrateCaption_->setText(L::t(QStringLiteral("비트레이트 · "), QStringLiteral("Bitrate · "))
        + QString::number(settings_.bitrateMbps) + QStringLiteral("Mbps"));
    const QSignalBlocker fpsBlocker(fps_);
    const QSignalBlocker bitrateBlocker(bitrate_);
    fps_->setValue(settings_.fps);
    bitrate_->setValue(settings_.bitrateMbps);
}

void ReplayExportOptionsPopover::showBelow(QWidget* anchor)
{
    reload();
    adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() - width(), anchor->height() + 4));
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
    raise();
}

void ReplayExportOptionsPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

// MARK: Progress row

ReplayExportProgressRow::ReplayExportProgressRow(SessionReplayExportController& controller, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("replayExportProgress"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#replayExportProgress { background: %1; }").arg(QColor(13, 13, 13).name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    row->addWidget(bar_, 1);
    percentage_ = new QLabel(this);
    percentage_->setObjectName(QStringLiteral("replayExportPercentage"));
    percentage_->setFont(ReplayStyle::font(11, QFont::Normal, true));
    percentage_->setMinimumWidth(40);
    percentage_->setAlignment(Qt::AlignCenter);
    percentage_->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(percentage_);
    cancel_ = new QToolButton(this);
    cancel_->setObjectName(QStringLiteral("replayExportCancel"));
    cancel_->setAutoRaise(true);
    cancel_->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark"), 12, Qt::white, devicePixelRatioF())));
    cancel_->setToolTip(L::t(QStringLiteral("내보내기 취소"), QStringLiteral("Cancel export")));
    row->addWidget(cancel_);

    connect(cancel_, &QToolButton::clicked, &controller, &SessionReplayExportController::cancelExport);
    connect(&controller, &SessionReplayExportController::progressChanged, this, &ReplayExportProgressRow::setFraction);
    connect(&controller, &SessionReplayExportController::exportingChanged, this, &QWidget::setVisible);
    setFraction(controller.exportProgress());
    setVisible(controller.isExporting());
}

void ReplayExportProgressRow::setFraction(double fraction)
{
    const double bounded = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    bar_->setValue(int(bounded * 1000));
    percentage_->setText(SessionReplayExports::progressText(fraction));
}
