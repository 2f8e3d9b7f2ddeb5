#include <QuorlinRecordingKit/VideoTrim/RecordingTrimWindow.h>

#include <QuorlinRecordingKit/VideoTrim/TrimEditorModel.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimButton.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimInspector.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimStyle.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimTimelineView.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString css(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// A round transport button: jump back, play or pause, jump forward.
class TransportButton : public QPushButton {
public:
    enum class Glyph { backward, play, pause, forward };
    TransportButton(Glyph glyph, bool emphasized)
        : glyph_(glyph)
        , emphasized_(emphasized)
    {
        setFixedSize(emphasized ? 30 : 24, emphasized ? 30 : 24);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setGlyph(Glyph glyph)
    {
        glyph_ = glyph;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VideoTrimStyle::white(emphasized_ ? 0.14 : 0.04));
        painter.drawEllipse(rect());
        painter.setBrush(Qt::white);
        const QPointF c = QRectF(rect()).center();
        const double s = emphasized_ ? 5.5 : 4.5;
        QPolygonF triangle;
        switch (glyph_) {
        case Glyph::play:
            triangle << QPointF(c.x() - s * 0.7, c.y() - s) << QPointF(c.x() + s, c.y())
                     << QPointF(c.x() - s * 0.7, c.y() + s);
            painter.drawPolygon(triangle);
            break;
        case Glyph::pause:
            painter.drawRect(QRectF(c.x() - s * 0.8, c.y() - s, s * 0.55, 2 * s));
            painter.drawRect(QRectF(c.x() + s * 0.25, c.y() - s, s * 0.55, 2 * s));
            break;
        case Glyph::backward:
            triangle << QPointF(c.x() + s * 0.7, c.y() - s) << QPointF(c.x() - s * 0.5, c.y())
                     << QPointF(c.x() + s * 0.7, c.y() + s);
            painter.drawPolygon(triangle);
            painter.drawRect(QRectF(c.x() - s, c.y() - s, s * 0.35, 2 * s));
            break;
        case Glyph::forward:
            triangle << QPointF(c.x() - s * 0.7, c.y() - s) << QPointF(c.x() + s * 0.5, c.y())
                     << QPointF(c.x() - s * 0.7, c.y() + s);
            painter.drawPolygon(triangle);
            painter.drawRect(QRectF(c.x() + s * 0.65, c.y() - s, s * 0.35, 2 * s));
            break;
        }
    }

private:
    Glyph glyph_;
    bool emphasized_;
};

// The floating capsule that holds the transport row.
class Capsule : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.68f));
        painter.setPen(QPen(VideoTrimStyle::white(0.1), 1));
        painter.drawPath(shape);
    }
};

// Dims the editor while an export runs and holds the progress card.
class StatusOverlay : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.42f));
    }
};

} // namespace

RecordingTrimWindow::RecordingTrimWindow(
    const QString& videoPath, RecordingTrimSettingsProviding& settings, int windowLevel, QWidget* parent)
    : RecordingTrimWindow(videoPath, settings, windowLevel, MediaPlaybackEngine::create(), parent)
{
}

RecordingTrimWindow::RecordingTrimWindow(const QString& videoPath, RecordingTrimSettingsProviding& settings,
    int windowLevel, std::unique_ptr<MediaPlaybackEngine> engine, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    MediaPlaybackEngine* player = engine.get();
    model_ = new TrimEditorModel(videoPath, settings, std::move(engine), this);
    setWindowTitle(QFileInfo(videoPath).fileName());
    resize(contentWidth, contentHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VideoTrimStyle::bg());
    palette.setColor(QPalette::WindowText, VideoTrimStyle::text());
    setPalette(palette);
    WindowStacker::shared().setLevel(this, windowLevel);
    WindowRoles::setOwnKeys(this, ownKeys());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    row->addLayout(left, 1);

    // Preview with the floating transport row.
    preview_ = new QWidget;
    preview_->setMinimumSize(640, 390);
    auto* previewLayout = new QVBoxLayout(preview_);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(player->createVideoOutput(preview_));
    left->addWidget(preview_, 1);

    transport_ = new Capsule;
    transport_->setParent(preview_);
    auto* transportRow = new QHBoxLayout(transport_);
    transportRow->setContentsMargins(8, 6, 8, 6);
    transportRow->setSpacing(8);
    auto* back = new TransportButton(TransportButton::Glyph::backward, false);
    back->setToolTip(L::t(QStringLiteral("선택 시작으로"), QStringLiteral("Jump to selection start")));
    auto* play = new TransportButton(TransportButton::Glyph::play, true);
    playButton_ = play;
    auto* forward = new TransportButton(TransportButton::Glyph::forward, false);
    forward->setToolTip(L::t(QStringLiteral("선택 끝으로"), QStringLiteral("Jump to selection end")));
    auto* divider = new QWidget;
    divider->setFixedSize(1, 18);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(css(VideoTrimStyle::white(0.16))));
    time_ = new QLabel;
    time_->setTextFormat(Qt::PlainText);
    time_->setStyleSheet(
        QStringLiteral("font-family:monospace; font-size:11px; font-weight:500; color:%1; padding:0 5px;")
            .arg(css(VideoTrimStyle::white(0.92))));
    for (QWidget* item : std::initializer_list<QWidget*> { back, play, forward, divider, time_ })
        transportRow->addWidget(item);
    connect(back, &QPushButton::clicked, model_, [this] { model_->seek(model_->trimIn()); });
    connect(play, &QPushButton::clicked, model_, &TrimEditorModel::togglePlayback);
    connect(forward, &QPushButton::clicked, model_, [this] { model_->seek(model_->trimOut()); });

    // Timeline panel: ruler and bar, the edit row, the message line.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("timelinePanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#timelinePanel { background:%1; border-top:1px solid %2; }")
                             .arg(css(VideoTrimStyle::surface()), css(VideoTrimStyle::border())));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(18, 12, 18, 16);
    panelColumn->setSpacing(12);
    timeline_ = new VideoTrimTimelineView(*model_);
    panelColumn->addWidget(timeline_);
    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(7);
    using Style = VideoTrimButton::Style;
    const auto chip = [&](const QString& ko, const QString& en, const char* icon, const QString& hint) {
        auto* button = new VideoTrimButton(Style::chip, L::t(ko, en));
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        button->setKeyHint(hint);
        editRow->addWidget(button);
        return button;
    };
    auto* setIn = chip(QStringLiteral("여기 IN"), QStringLiteral("Set IN here"), "go-first", QStringLiteral("I"));
    auto* setOut = chip(QStringLiteral("여기 OUT"), QStringLiteral("Set OUT here"), "go-last", QStringLiteral("O"));
    auto* insertCut
        = chip(QStringLiteral("컷 삽입"), QStringLiteral("Insert cut"), "edit-cut", QStringLiteral("Ctrl+K"));
    removeCuts_ = chip(QStringLiteral("컷 제거"), QStringLiteral("Remove cuts"), "edit-clear", {});
    editRow->addStretch(1);
    const auto iconButton = [&](const char* icon, const QString& glyph, const QString& ko, const QString& en) {
        auto* button = new VideoTrimButton(Style::icon, {});
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon));
        if (themed.isNull())
            button->setText(glyph);
        else
            button->setIcon(themed);
        button->setToolTip(L::t(ko, en));
        editRow->addWidget(button);
        return button;
    };
    // The zoom buttons change nothing: the bar always shows the whole recording.
    iconButton("zoom-out", QStringLiteral("−"), QStringLiteral("타임라인 축소"), QStringLiteral("Zoom timeline out"));
    iconButton("zoom-in", QStringLiteral("+"), QStringLiteral("타임라인 확대"), QStringLiteral("Zoom timeline in"));
    auto* reset = iconButton("edit-undo", QStringLiteral("↺"), QStringLiteral("초기화"), QStringLiteral("Reset"));
    panelColumn->addSpacing(2 - 12);
    panelColumn->addLayout(editRow);
    message_ = new QLabel;
    message_->setTextFormat(Qt::PlainText);
    message_->setStyleSheet(QStringLiteral("font-size:11px; color:%1;").arg(css(VideoTrimStyle::textDim())));
    panelColumn->addWidget(message_);
    left->addWidget(panel);
    connect(setIn, &QPushButton::clicked, model_, &TrimEditorModel::setInHere);
    connect(setOut, &QPushButton::clicked, model_, &TrimEditorModel::setOutHere);
    connect(insertCut, &QPushButton::clicked, model_, &TrimEditorModel::insertCutAtCurrentTime);
    connect(removeCuts_, &QPushButton::clicked, model_, &TrimEditorModel::removeCuts);
    connect(reset, &QPushButton::clicked, model_, &TrimEditorModel::reset);

    inspector_ = new VideoTrimInspector(*model_);
    row->addWidget(inspector_);
    connect(inspector_->closeButton(), &QPushButton::clicked, this, &QWidget::close);

    // Status overlay: dims everything, a card with the bar, the text and the percentage.
    overlay_ = new StatusOverlay;
    overlay_->setParent(this);
    auto* overlayLayout = new QVBoxLayout(overlay_);
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("statusCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#statusCard { background:%1; border:1px solid %2; border-radius:14px; }")
                            .arg(css(VideoTrimStyle::panel()), css(VideoTrimStyle::borderStrong())));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(22, 18, 22, 18);
    cardColumn->setSpacing(12);
    progress_ = new QProgressBar;
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedSize(220, 6);
    overlayText_ = new QLabel;
    overlayText_->setTextFormat(Qt::PlainText);
    overlayText_->setStyleSheet(
        QStringLiteral("font-size:13px; font-weight:600; color:%1;").arg(css(VideoTrimStyle::text())));
    overlayPercent_ = new QLabel;
    overlayPercent_->setStyleSheet(QStringLiteral("font-family:monospace; font-size:11px; font-weight:500; color:%1;")
                                       .arg(css(VideoTrimStyle::textDim())));
    // An export can take minutes: it can be stopped here, and closing the editor stops it too.
    cancelExport_ = new VideoTrimButton(VideoTrimButton::Style::secondary,
        L::t(QStringLiteral("취소"), QStringLiteral("Cancel"), QStringLiteral("បោះបង់")));
    connect(cancelExport_, &QPushButton::clicked, model_, &TrimEditorModel::cancelExport);
    for (QWidget* item : std::initializer_list<QWidget*> { progress_, overlayText_, overlayPercent_, cancelExport_ })
        cardColumn->addWidget(item, 0, Qt::AlignHCenter);
    overlayLayout->addWidget(card, 0, Qt::AlignCenter);
    overlay_->hide();

    for (auto signal : { &TrimEditorModel::durationChanged, &TrimEditorModel::trimChanged,
             &TrimEditorModel::cutsChanged, &TrimEditorModel::isPlayingChanged, &TrimEditorModel::exportChanged })
        connect(model_, signal, this, &RecordingTrimWindow::refresh);
    connect(model_, &TrimEditorModel::currentTimeChanged, this, &RecordingTrimWindow::refreshTime);
    connect(model_, &TrimEditorModel::durationChanged, this, &RecordingTrimWindow::refreshTime);
    connect(model_, &TrimEditorModel::exportAlertChanged, this, [this] {
        if (model_->exportAlert())
            QTimer::singleShot(0, this, &RecordingTrimWindow::showExportAlert);
    });
    connect(model_, &TrimEditorModel::exported, this, [this](const QString& path) {
        if (onExported)
            onExported(path);
    });
    refresh();
    refreshTime();
}

RecordingTrimWindow::~RecordingTrimWindow()
{
    WindowStacker::shared().forget(this);
}

void RecordingTrimWindow::present()
{
    WindowStacker::shared().presentCentred(this, QSize(contentWidth, contentHeight));
    setFocus();
}

void RecordingTrimWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!appeared_) {
        appeared_ = true;
        // Loading the recording takes the player a moment: the window is mapped (and can take
        // the keyboard focus) first.
        QTimer::singleShot(0, model_, &TrimEditorModel::appear);
    }
    layoutFloating();
}

void RecordingTrimWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutFloating();
}

void RecordingTrimWindow::layoutFloating()
{
    transport_->adjustSize();
    const QSize size = transport_->sizeHint();
    transport_->setGeometry(
        (preview_->width() - size.width()) / 2, preview_->height() - 16 - size.height(), size.width(), size.height());
    transport_->raise();
    overlay_->setGeometry(rect());
    overlay_->raise();
}

void RecordingTrimWindow::refresh()
{
    static_cast<TransportButton*>(playButton_)
        ->setGlyph(model_->isPlaying() ? TransportButton::Glyph::pause : TransportButton::Glyph::play);
    playButton_->setToolTip(model_->isPlaying() ? L::t(QStringLiteral("일시정지"), QStringLiteral("Pause"))
                                                : L::t(QStringLiteral("재생"), QStringLiteral("Play")));
    removeCuts_->setVisible(!model_->cuts().isEmpty());
    message_->setText(model_->exportMessage().value_or(QString()));
    message_->setVisible(model_->exportMessage().has_value());
    overlay_->setVisible(model_->isExporting());
    if (model_->isExporting()) {
        overlay_->raise();
        progress_->setValue(int(std::lround(model_->progressBarValue() * 1000)));
        overlayText_->setText(
            model_->exportMessage().value_or(L::t(QStringLiteral("저장 중..."), QStringLiteral("Saving..."))));
        overlayPercent_->setText(model_->progressText());
    }
}

void RecordingTrimWindow::refreshTime()
{
    time_->setText(TrimEditorModel::formatTime(model_->currentTime()) + QStringLiteral(" / ")
        + TrimEditorModel::formatTime(model_->duration()));
    layoutFloating();
}

void RecordingTrimWindow::showExportAlert()
{
    const auto alert = model_->exportAlert();
    if (!alert)
        return;
    QPointer<RecordingTrimWindow> self(this);
    showTrimExportAlert(this, *alert);
    // Only this alert is cleared: a newer one shown meanwhile stays.
    if (self)
        self->model_->dismissExportAlert(alert->id);
}

namespace {

// The editor's keys, each once: what it binds, and what the global shortcuts leave to it while
// it has the keyboard. Escape and Return act whatever modifiers are held.
enum class TrimKeyAction { close, exportCut, togglePlayback, setIn, setOut, insertCut };
struct TrimKey {
    QKeyCombination keys;
    TrimKeyAction action;
    bool anyModifiers = false;
};
const TrimKey trimKeys[] = {
    { Qt::Key_Escape, TrimKeyAction::close, true },
    { Qt::Key_Return, TrimKeyAction::exportCut, true },
    { Qt::Key_Enter, TrimKeyAction::exportCut, true },
    { Qt::Key_Space, TrimKeyAction::togglePlayback },
    { Qt::Key_I, TrimKeyAction::setIn },
    { Qt::Key_O, TrimKeyAction::setOut },
    { Qt::CTRL | Qt::Key_K, TrimKeyAction::insertCut },
};

} // namespace

QList<QKeyCombination> RecordingTrimWindow::ownKeys()
{
    QList<QKeyCombination> keys;
    for (const TrimKey& key : trimKeys)
        keys << key.keys;
    return keys;
}

void RecordingTrimWindow::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    for (const TrimKey& key : trimKeys) {
        if (key.keys.key() != event->key() || (!key.anyModifiers && key.keys.keyboardModifiers() != modifiers))
            continue;
        switch (key.action) {
        case TrimKeyAction::close:
            close();
            break;
        case TrimKeyAction::exportCut:
            // Only while Save Cut MP4 is enabled.
            if (model_->canExport())
                model_->exportCutMP4();
            break;
        case TrimKeyAction::togglePlayback:
            model_->togglePlayback();
            break;
        case TrimKeyAction::setIn:
            model_->setInHere();
            break;
        case TrimKeyAction::setOut:
            model_->setOutHere();
            break;
        case TrimKeyAction::insertCut:
            model_->insertCutAtCurrentTime();
            break;
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecordingTrimWindow::closeEvent(QCloseEvent* event)
{
    model_->cancelExport();
    model_->teardownPlayer();
    QWidget::closeEvent(event);
    if (!didNotifyClose_) {
        didNotifyClose_ = true;
        if (onClose)
            onClose();
    }
}
