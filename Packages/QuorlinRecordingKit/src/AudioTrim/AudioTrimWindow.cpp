#include <QuorlinRecordingKit/AudioTrim/AudioTrimWindow.h>

#include <QuorlinRecordingKit/AudioTrim/AudioArtworkView.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimButton.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimHeaderRow.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimSegmentChips.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimStyle.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimTimeRail.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimTimelineView.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Media/DecodedAudioPlaybackEngine.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What the editor opens: voice memos (M4A) and the audio files the capture folder offers it
// (AAC, WAV, MP3).
constexpr const char* audioFormats = "mov,mp4,m4a,3gp,3g2,mj2,aac,mp3,wav";

QString windowCss(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

} // namespace

// The sound is decoded here and written to the sound server by the engine's own thread, as the
// lecture replay plays it: the media framework's player could stay silent on the first play of a
// file just recorded while its clock, and the playhead, ran on.
AudioTrimWindow::AudioTrimWindow(const QString& audioPath, QWidget* parent)
    : AudioTrimWindow(audioPath, DecodedAudioPlaybackEngine::create(nullptr, audioFormats), parent)
{
}

AudioTrimWindow::AudioTrimWindow(const QString& audioPath, std::unique_ptr<MediaPlaybackEngine> engine, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , model_(new AudioTrimEditorModel(audioPath, std::move(engine), this))
{
    setWindowTitle(QFileInfo(audioPath).fileName());
    resize(contentWidth, contentHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AudioTrimStyle::bg());
    palette.setColor(QPalette::WindowText, AudioTrimStyle::text());
    setPalette(palette);
    WindowStacker::shared().setLevel(this, WindowLevel::quorlinResultWindow);
    WindowRoles::setOwnKeys(this, ownKeys());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* strip = new QLabel(L::t(QStringLiteral("오디오 잘라내기"), QStringLiteral("Trim Audio")));
    strip->setTextFormat(Qt::PlainText);
    strip->setAlignment(Qt::AlignCenter);
    strip->setFixedHeight(34);
    strip->setContentsMargins(86, 0, 18, 0);
    strip->setStyleSheet(
        QStringLiteral("background:%1; color:%2; font-size:12px; font-weight:600; border-bottom:1px solid %3;")
            .arg(windowCss(AudioTrimStyle::surface()), windowCss(AudioTrimStyle::textDim()), windowCss(AudioTrimStyle::border())));
    outer->addWidget(strip);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(28, 20, 28, 20);
    column->setSpacing(14);
    outer->addLayout(column, 1);

    header_ = new AudioTrimHeaderRow(*model_);
    column->addWidget(header_);
    chips_ = new AudioTrimSegmentChips(*model_);
    column->addWidget(chips_);
    artwork_ = new AudioArtworkView;
    artwork_->onScrub = [this](double p) { model_->scrubToProgress(p); };
    column->addWidget(artwork_);
    auto* rail = new AudioTrimTimeRail(*model_);
    column->addSpacing(-6);
    column->addWidget(rail);
    timeline_ = new AudioTrimTimelineView(*model_);
    column->addWidget(timeline_);
    column->addStretch(1);

    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("controlsRow"));
    controls->setStyleSheet(QStringLiteral("#controlsRow { background:%1; border:1px solid %2; border-radius:11px; }")
                                .arg(windowCss(AudioTrimStyle::surface()), windowCss(AudioTrimStyle::border())));
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    using Style = AudioTrimButton::Style;
    auto button = [&](Style style, const QString& ko, const QString& en, const char* icon) {
        auto* b = new AudioTrimButton(style, L::t(ko, en));
        if (icon)
            b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        row->addWidget(b);
        return b;
    };
    play_ = button(Style::primaryMini, QStringLiteral("재생"), QStringLiteral("Play"), "media-playback-start");
    auto* setIn = button(Style::chip, QStringLiteral("여기 IN"), QStringLiteral("Set IN here"), "go-first");
    auto* setOut = button(Style::chip, QStringLiteral("여기 OUT"), QStringLiteral("Set OUT here"), "go-last");
    auto* cutHere = button(Style::chip, QStringLiteral("여기에 컷"), QStringLiteral("Cut here"), "edit-cut");
    removeCuts_ = button(Style::chip, QStringLiteral("컷 모두 제거"), QStringLiteral("Remove cuts"), "edit-clear");
    auto* reset = button(Style::chip, QStringLiteral("초기화"), QStringLiteral("Reset"), "edit-undo");
    row->addStretch(1);
    close_ = button(Style::secondary, QStringLiteral("닫기"), QStringLiteral("Close"), nullptr);
    save_ = button(Style::primary, QStringLiteral("잘라서 저장"), QStringLiteral("Save Trimmed"), "document-save");
    column->addWidget(controls);

    status_ = new QLabel;
    status_->setTextFormat(Qt::PlainText);
    status_->setStyleSheet(QStringLiteral("color:%1; font-size:11px;").arg(windowCss(AudioTrimStyle::textDim())));
    column->addWidget(status_);
    busy_ = new QProgressBar;
    busy_->setRange(0, 0);
    busy_->setFixedSize(120, 6);
    busy_->setTextVisible(false);
    column->addWidget(busy_, 0, Qt::AlignHCenter);

    connect(play_, &QPushButton::clicked, model_, &AudioTrimEditorModel::togglePlayback);
    connect(setIn, &QPushButton::clicked, model_, &AudioTrimEditorModel::setInHere);
    connect(setOut, &QPushButton::clicked, model_, &AudioTrimEditorModel::setOutHere);
    connect(cutHere, &QPushButton::clicked, model_, &AudioTrimEditorModel::insertCutAtCurrentTime);
    connect(removeCuts_, &QPushButton::clicked, model_, &AudioTrimEditorModel::removeCuts);
    connect(reset, &QPushButton::clicked, model_, &AudioTrimEditorModel::reset);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(save_, &QPushButton::clicked, model_, &AudioTrimEditorModel::exportTrimmedAudio);

    for (auto signal : { &AudioTrimEditorModel::durationChanged, &AudioTrimEditorModel::trimChanged,
             &AudioTrimEditorModel::cutsChanged, &AudioTrimEditorModel::isPlayingChanged,
             &AudioTrimEditorModel::exportChanged })
        connect(model_, signal, this, &AudioTrimWindow::refresh);
    for (auto signal : { &AudioTrimEditorModel::durationChanged, &AudioTrimEditorModel::currentTimeChanged,
             &AudioTrimEditorModel::trimChanged, &AudioTrimEditorModel::cutsChanged })
        connect(model_, signal, this, &AudioTrimWindow::refreshArtwork);
    connect(model_, &AudioTrimEditorModel::waveformChanged, this, &AudioTrimWindow::refreshArtwork);
    connect(model_, &AudioTrimEditorModel::exportAlertChanged, this, [this] {
        if (model_->exportAlert())
            QTimer::singleShot(0, this, &AudioTrimWindow::showExportAlert);
    });
    refresh();
    refreshArtwork();
}

AudioTrimWindow::~AudioTrimWindow()
{
    WindowStacker::shared().forget(this);
}

void AudioTrimWindow::present()
{
    WindowStacker::shared().presentCentred(this, QSize(contentWidth, contentHeight));
}

void AudioTrimWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!playerSetUp_) {
        playerSetUp_ = true;
        model_->setupPlayer();
    }
}

void AudioTrimWindow::refresh()
{
    const bool playing = model_->isPlaying();
    play_->setText(playing ? L::t(QStringLiteral("일시정지"), QStringLiteral("Pause"))
                           : L::t(QStringLiteral("재생"), QStringLiteral("Play")));
    play_->setIcon(
        QIcon::fromTheme(playing ? QStringLiteral("media-playback-pause") : QStringLiteral("media-playback-start")));
    play_->updateGeometry();
    removeCuts_->setVisible(!model_->cuts().isEmpty());
    save_->setEnabled(model_->canSave());
    status_->setText(model_->exportMessage().value_or(QString()));
    status_->setVisible(model_->exportMessage().has_value());
    busy_->setVisible(model_->isExporting());
}

void AudioTrimWindow::refreshArtwork()
{
    AudioArtworkView::Inputs inputs;
    const double d = model_->duration();
    inputs.samples = model_->waveformSamples();
    inputs.isLoading = model_->waveformLoading();
    inputs.levelHint = d > 0 ? model_->currentTime() / d : 0;
    inputs.trimInProgress = model_->progress(model_->trimIn());
    inputs.trimOutProgress = model_->progress(model_->trimOut());
    for (const AudioCutRange& cut : model_->normalizedCuts()) {
        if (d > 0)
            inputs.cutProgresses.append({ std::clamp(cut.start / d, 0.0, 1.0), std::clamp(cut.end / d, 0.0, 1.0) });
        else
            inputs.cutProgresses.append({ 0.0, 0.0 });
    }
    artwork_->setInputs(inputs);
}

void AudioTrimWindow::showExportAlert()
{
    const auto alert = model_->exportAlert();
    if (!alert)
        return;
    QPointer<AudioTrimWindow> self(this);
    showTrimExportAlert(this, *alert);
    // Only this alert is cleared: a newer one shown meanwhile stays.
    if (self)
        self->model_->dismissExportAlert(alert->id);
}

QList<QKeyCombination> AudioTrimWindow::ownKeys()
{
    return { Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter };
}

void AudioTrimWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (save_->isEnabled())
            model_->exportTrimmedAudio();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void AudioTrimWindow::closeEvent(QCloseEvent* event)
{
    model_->teardownPlayer();
    QWidget::closeEvent(event);
    if (!didNotifyClose_) {
        didNotifyClose_ = true;
        if (onClose)
            onClose();
    }
}
