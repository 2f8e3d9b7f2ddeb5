#include "Drawing/UtilityBar/DrawingUtilityBarView.h"

#include "CapturePanel/QuorlinHeaderLogo.h"
#include "Drawing/Toolbar/ChromePainting.h"
#include "Lecture/LectureSessionMenu.h"
#include "Lecture/LiveEffectsMenu.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/DrawingChrome/DrawingUtilityBarInteractionState.h>
#include <QuorlinCore/Hotkeys/ExitModeShortcut.h>
#include <QuorlinCore/Hotkeys/ScreenControlShortcut.h>
#include <QuorlinCore/Hotkeys/SessionBookmarkShortcut.h>
#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Overlay/LiveOverlayEffectItem.h>
#include <QuorlinCore/Time/RecordingTimecodeFormatter.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace CP = ChromePainting;

namespace {

constexpr qreal barHeight = 38;
const QColor red = QColor::fromRgbF(1.0f, 0.23f, 0.19f);

QString lectureThemeIcon(LectureTheme theme)
{
    switch (theme) {
    case LectureTheme::transparent:
        return QStringLiteral("square.dashed");
    case LectureTheme::blackboard:
        return QStringLiteral("rectangle.fill");
    case LectureTheme::whiteboard:
        return QStringLiteral("rectangle");
    case LectureTheme::slideDeck:
        return QStringLiteral("rectangle.on.rectangle");
    }
    return QStringLiteral("rectangle");
}

} // namespace

DrawingUtilityBarView::DrawingUtilityBarView(
    AppSettings& settings, DrawingUtilityBarInteractionState& interaction, Actions actions, QWidget* parent)
    : ChromeItemSurface(parent)
    , settings_(settings)
    , sessionRecorder_(*settings.sessionRecorder())
    , interaction_(interaction)
    , actions_(std::move(actions))
    , now_(QDateTime::currentDateTime())
{
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, [this] { setNow(QDateTime::currentDateTime()); });
    connect(&settings_, &AppSettings::objectWillChange, this, &DrawingUtilityBarView::scheduleRebuild);
    connect(&sessionRecorder_, &SessionRecorder::objectWillChange, this, &DrawingUtilityBarView::scheduleRebuild);
    connect(&sessionRecorder_, &SessionRecorder::timerRunningChanged, this, &DrawingUtilityBarView::scheduleRebuild);
    mascot_ = new QuorlinHeaderLogo(28, std::nullopt, false, CursorReferenceMode::fixedToView, this);
    mascot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    mascot_->hide();
    rebuild();
}

DrawingUtilityBarView::~DrawingUtilityBarView()
{
    delete effectsPopover_.data();
    delete modePopover_.data();
}

void DrawingUtilityBarView::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

void DrawingUtilityBarView::showEvent(QShowEvent* event)
{
    ChromeItemSurface::showEvent(event);
    // The time code is the only thing that changes with time: tick only while shown.
    setNow(QDateTime::currentDateTime());
    tick_.start();
}

void DrawingUtilityBarView::hideEvent(QHideEvent* event)
{
    tick_.stop();
    ChromeItemSurface::hideEvent(event);
}

void DrawingUtilityBarView::setNow(const QDateTime& now)
{
    now_ = now;
    if (layoutFor(settings_.lectureToolsMinimized(), settings_.isRecording()) == Layout::recordingCompact)
        rebuild();
}

DrawingUtilityBarView::Layout DrawingUtilityBarView::layoutFor(bool minimized, bool recording)
{
    if (minimized)
        return Layout::minimized;
    return recording ? Layout::recordingCompact : Layout::full;
}

int DrawingUtilityBarView::utilityBarWidth(bool minimized, bool recording)
{
    switch (layoutFor(minimized, recording)) {
    case Layout::minimized:
        return 96;
    case Layout::recordingCompact:
        return 236;
    case Layout::full:
        return 356;
    }
    return 356;
}

bool DrawingUtilityBarView::webcamToggleDisabled(bool recording, bool webcamOn)
{
    return recording && !webcamOn;
}

QString DrawingUtilityBarView::webcamToggleHelp(bool recording, bool webcamOn)
{
    if (webcamToggleDisabled(recording, webcamOn))
        return L::t(QStringLiteral("녹화 중에는 꺼져 있던 웹캠 PIP를 새로 켤 수 없습니다."),
            QStringLiteral("Webcam PIP cannot be turned on after recording has started."));
    return webcamOn ? L::t(QStringLiteral("웹캠 PIP 끄기"), QStringLiteral("Turn off webcam PIP"))
                    : L::t(QStringLiteral("웹캠 PIP 켜기"), QStringLiteral("Turn on webcam PIP"));
}

LiveOverlayEffectState DrawingUtilityBarView::liveOverlayEffectState() const
{
    return LiveEffectsMenu::state(settings_);
}

void DrawingUtilityBarView::applyLiveOverlayEffectState(const LiveOverlayEffectState& state)
{
    LiveEffectsMenu::apply(settings_, state);
}

void DrawingUtilityBarView::toggleSessionRecording()
{
    LectureSessionMenu::toggleSessionRecording(sessionRecorder_, std::nullopt, showToast);
}

void DrawingUtilityBarView::resetSessionTimer()
{
    LectureSessionMenu::resetSessionTimer(sessionRecorder_, showToast);
}

void DrawingUtilityBarView::addSessionBookmark(SessionBookmarkCategory category)
{
    LectureSessionMenu::addSessionBookmark(sessionRecorder_, category, showToast);
}

QMenu* DrawingUtilityBarView::makeSessionMenu(QWidget* parent)
{
    LectureSessionMenu::Actions actions;
    actions.toggleSession = [this] { gated([this] { toggleSessionRecording(); }); };
    actions.toggleTimer = [this] { gated([this] { LectureSessionMenu::toggleSessionTimer(sessionRecorder_); }); };
    actions.resetTimer = [this] { gated([this] { resetSessionTimer(); }); };
    actions.addBookmark
        = [this](SessionBookmarkCategory category) { gated([this, category] { addSessionBookmark(category); }); };
    return LectureSessionMenu::make(sessionRecorder_, settings_.lectureChromeTheme(), this, std::move(actions), parent);
}

void DrawingUtilityBarView::gated(const std::function<void()>& action) const
{
    interaction_.performClickAction(action);
}

void DrawingUtilityBarView::openSessionMenu(const QRectF& anchor)
{
    QMenu* menu = makeSessionMenu(nullptr);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(int(anchor.left()), int(anchor.bottom()) + 4)));
}

void DrawingUtilityBarView::setEffectsMenuOpen(bool open)
{
    if (!open) {
        if (effectsPopover_)
            effectsPopover_->close();
        return;
    }
    if (effectsPopover_)
        return;
    const QRectF anchor = itemRect(QStringLiteral("effects")).value_or(QRectF());
    effectsPopover_
        = LiveEffectsMenu::open(settings_, QRect(mapToGlobal(anchor.topLeft().toPoint()), anchor.size().toSize()));
    connect(effectsPopover_, &QObject::destroyed, this, [this] { scheduleRebuild(); });
}

void DrawingUtilityBarView::setModeMenuOpen(bool open)
{
    if (!open) {
        if (modePopover_)
            modePopover_->close();
        return;
    }
    if (modePopover_)
        return;
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    auto* list = new ChromeFunctionSurface([this, chrome](QList<ChromeItem>& items, QSizeF& size, QPainterPath&) {
        struct Row {
            LectureTheme theme;
            QString symbol;
        };
        const QList<Row> rows {
            { LectureTheme::slideDeck, presentationChromeSymbolName(LectureTheme::slideDeck) },
            { LectureTheme::whiteboard, presentationChromeSymbolName(LectureTheme::whiteboard) },
            { LectureTheme::blackboard, presentationChromeSymbolName(LectureTheme::blackboard) },
            { LectureTheme::transparent, presentationChromeSymbolName(LectureTheme::transparent) },
        };
        qreal y = 8;
        for (const Row& entry : rows) {
            ChromeItem row;
            row.id = QStringLiteral("theme.") + rawValue(entry.theme);
            row.rect = QRectF(8, y, 144, 28);
            const bool selected = settings_.lectureTheme() == entry.theme;
            // The picker sets the theme directly (a deck need not be loaded) and closes.
            row.action = [this, theme = entry.theme] {
                settings_.setLectureTheme(theme);
                setModeMenuOpen(false);
            };
            row.paint = [chrome, selected, symbol = entry.symbol, label = presentationChromeLabel(entry.theme)](
                            QPainter& painter, const QRectF& rect, bool) {
                QColor fill = chrome.accent();
                fill.setAlphaF(0.12f);
                if (selected)
                    CP::roundedRect(painter, rect, 8, fill);
                CP::symbol(painter, symbol, QPointF(rect.left() + 8 + 9, rect.center().y()), 12, chrome.ink());
                CP::text(painter, QRectF(rect.left() + 34, rect.top(), rect.width() - 60, rect.height()), label,
                    CP::systemFont(12, QFont::DemiBold), chrome.ink(), Qt::AlignLeft | Qt::AlignVCenter);
                if (selected)
                    CP::symbol(painter, QStringLiteral("checkmark"), QPointF(rect.right() - 14, rect.center().y()), 11,
                        chrome.accent());
            };
            items.append(row);
            y += 28 + 4;
        }
        size = QSizeF(160, y - 4 + 8);
    });
    const QRectF anchor = itemRect(QStringLiteral("backdrop")).value_or(QRectF());
    modePopover_ = openChromePopup(list, QRect(mapToGlobal(anchor.topLeft().toPoint()), anchor.size().toSize()), false,
        12, chrome.panel(), chrome.line());
    connect(modePopover_, &QObject::destroyed, this, [this] { scheduleRebuild(); });
}

void DrawingUtilityBarView::build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    const QColor ink = chrome.ink();
    const bool minimized = settings_.lectureToolsMinimized();
    const bool recording = settings_.isRecording();
    const Layout layout = layoutFor(minimized, recording);
    const qreal width = utilityBarWidth(minimized, recording);
    size = QSizeF(width, barHeight);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(0, 0, width, barHeight), barHeight / 2, barHeight / 2);
    outline.addPath(pill);

    QList<ChromeItem> row;
    auto button = [&](const QString& id, const QString& symbol, const QColor& color, const QString& tooltip,
                      std::function<void()> action, qreal itemWidth = 30, QColor capsule = Qt::transparent) {
        ChromeItem item;
        item.id = id;
        item.rect = QRectF(0, 0, itemWidth, 30);
        item.bubbleTooltip = tooltip;
        item.action = [this, action = std::move(action)] { gated(action); };
        item.paint = [symbol, color, capsule](QPainter& painter, const QRectF& rect, bool) {
            if (capsule.alpha() > 0)
                CP::roundedRect(painter, rect, rect.height() / 2, capsule);
            CP::symbol(painter, symbol, rect.center(), 13, color);
        };
        row.append(item);
        return &row.last();
    };
    auto divider = [&] {
        ChromeItem line;
        line.id = QStringLiteral("divider.%1").arg(row.size());
        line.rect = QRectF(0, 0, 1, 18);
        const QColor stroke = chrome.line();
        line.paint = [stroke](QPainter& painter, const QRectF& rect, bool) { painter.fillRect(rect, stroke); };
        row.append(line);
    };
    auto sessionButton = [&] {
        const bool sessionOn = sessionRecorder_.isRecording();
        const QString key = SessionBookmarkShortcut::keyLabel();
        const int count = sessionRecorder_.currentEventCount();
        const qreal itemWidth = sessionOn
            ? std::max(40.0,
                4 + 16 + 4
                    + QFontMetricsF(CP::systemFont(10, QFont::Bold, true)).horizontalAdvance(QString::number(count))
                    + 4)
            : 30;
        ChromeItem item;
        item.id = QStringLiteral("session");
        item.rect = QRectF(0, 0, itemWidth, 30);
        item.bubbleTooltip = L::t(QStringLiteral("세션 녹화 · 타이머 · 북마크 (") + key + QStringLiteral(")"),
            QStringLiteral("Session recording, timer, and bookmarks (") + key + QStringLiteral(")"));
        item.action
            = [this] { gated([this] { openSessionMenu(itemRect(QStringLiteral("session")).value_or(QRectF())); }); };
        item.paint = [sessionOn, count, ink](QPainter& painter, const QRectF& rect, bool) {
            if (!sessionOn) {
                CP::symbol(painter, QStringLiteral("record.circle"), rect.center(), 13, ink);
                return;
            }
            QColor fill = red;
            fill.setAlphaF(0.12f);
            CP::roundedRect(painter, rect, rect.height() / 2, fill);
            CP::symbol(painter, QStringLiteral("record.circle.fill"), QPointF(rect.left() + 4 + 8, rect.center().y()),
                13, red);
            CP::text(painter, QRectF(rect.left() + 24, rect.top(), rect.width() - 26, rect.height()),
                QString::number(count), CP::systemFont(10, QFont::Bold, true), red, Qt::AlignLeft | Qt::AlignVCenter);
        };
        row.append(item);
    };

    qreal spacing = 2;
    qreal padding = 2;
    mascot_->hide();
    if (layout == Layout::minimized) {
        spacing = 4;
        padding = 14;
        ChromeItem mascot;
        mascot.id = QStringLiteral("mascot");
        mascot.rect = QRectF(0, 0, 30, 30);
        mascot.bubbleTooltip = L::t(QStringLiteral("Quorlin 메인 메뉴 열기"), QStringLiteral("Open Quorlin main menu"));
        mascot.action = [this] { gated(actions_.onOpenMainUI); };
        row.append(mascot);
        button(QStringLiteral("expand"), QStringLiteral("arrow.up.left.and.arrow.down.right"), chrome.accent(),
            L::t(QStringLiteral("도구 전체 복귀"), QStringLiteral("Restore all tools")),
            actions_.onToggleToolMinimized);
    } else if (layout == Layout::recordingCompact) {
        spacing = 4;
        padding = 8;
        ChromeItem pill;
        pill.id = QStringLiteral("timecode");
        const QString code = RecordingTimecodeFormatter::string(settings_.recordingStartDate(), now_);
        const QFont codeFont = CP::systemFont(12, QFont::DemiBold, true);
        const qreal codeWidth = QFontMetricsF(codeFont).horizontalAdvance(code);
        pill.rect = QRectF(0, 0, 6 + 13 + 6 + codeWidth + 6, 30);
        const bool paused = settings_.isRecordingPaused();
        pill.paint = [code, codeFont, paused](QPainter& painter, const QRectF& rect, bool) {
            const QPointF dot(rect.left() + 6 + 6.5, rect.center().y());
            painter.setOpacity(paused ? 0.45 : 1.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(red);
            painter.drawEllipse(dot, 6.5, 6.5);
            painter.setBrush(Qt::white);
            painter.drawEllipse(dot, 2.5, 2.5);
            painter.setOpacity(1);
            CP::text(painter, QRectF(rect.left() + 25, rect.top(), rect.width() - 25, rect.height()), code, codeFont,
                red, Qt::AlignLeft | Qt::AlignVCenter);
        };
        row.append(pill);
        divider();
        sessionButton();
        // Pause and stop act on one tap, without the drag gate.
        ChromeItem pause;
        pause.id = QStringLiteral("pause");
        pause.rect = QRectF(0, 0, 30, 30);
        pause.bubbleTooltip = paused ? L::t(QStringLiteral("녹화 재개"), QStringLiteral("Resume recording"))
                                     : L::t(QStringLiteral("녹화 일시정지"), QStringLiteral("Pause recording"));
        pause.action = actions_.onTogglePauseRecording;
        pause.paint = [paused, ink](QPainter& painter, const QRectF& rect, bool) {
            CP::symbol(
                painter, paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), rect.center(), 13, ink);
        };
        row.append(pause);
        ChromeItem stop;
        stop.id = QStringLiteral("stop");
        stop.rect = QRectF(0, 0, 30, 30);
        stop.bubbleTooltip = L::t(QStringLiteral("녹화 정지"), QStringLiteral("Stop recording"));
        stop.action = actions_.onToggleRecording;
        stop.paint = [](QPainter& painter, const QRectF& rect, bool) {
            CP::symbol(painter, QStringLiteral("stop.fill"), rect.center(), 13, red);
        };
        row.append(stop);
    } else {
        const bool passThrough = settings_.mousePassThroughEnabled();
        const QString screenKey = ScreenControlShortcut::toggleKeyLabel();
        QColor passFill = chrome.accent();
        passFill.setAlphaF(0.15f);
        button(
            QStringLiteral("screenControl"), QStringLiteral("macwindow.and.cursorarrow"),
            passThrough ? chrome.accent() : ink,
            passThrough ? L::t(QStringLiteral("강의제작 도구로 복귀 (") + screenKey + QStringLiteral(")"),
                QStringLiteral("Return to lesson tools (") + screenKey + QStringLiteral(")"))
                        : L::t(QStringLiteral("화면 조작 · 클릭/스크롤 (") + screenKey + QStringLiteral(")"),
                            QStringLiteral("Screen control · click/scroll (") + screenKey + QStringLiteral(")")),
            [this] { settings_.setMousePassThroughEnabled(!settings_.mousePassThroughEnabled()); }, 30,
            passThrough ? passFill : QColor(Qt::transparent));
        divider();
        {
            const LectureTheme theme = settings_.lectureTheme();
            ChromeItem backdrop;
            backdrop.id = QStringLiteral("backdrop");
            backdrop.rect = QRectF(0, 0, 6 + 20 + 4 + 10 + 6, 30);
            backdrop.bubbleTooltip = L::t(QStringLiteral("배경 테마: "), QStringLiteral("Background theme: "))
                + presentationChromeLabel(theme);
            backdrop.action = [this] { gated([this] { setModeMenuOpen(!modePopover_); }); };
            backdrop.paint
                = [chrome, ink, icon = lectureThemeIcon(theme)](QPainter& painter, const QRectF& rect, bool) {
                      const QRectF tile(rect.left() + 6, rect.center().y() - 10, 20, 20);
                      CP::roundedRect(painter, tile, 6, chrome.subtleIconFill());
                      CP::symbol(painter, icon, tile.center(), 12, ink);
                      CP::symbol(painter, QStringLiteral("chevron.down"),
                          QPointF(tile.right() + 4 + 5, rect.center().y()), 8, chrome.muted());
                  };
            row.append(backdrop);
        }
        divider();
        {
            ChromeItem record;
            record.id = QStringLiteral("record");
            record.rect = QRectF(0, 0, 30, 30);
            record.bubbleTooltip = L::t(QStringLiteral("선택한 화면 녹화"), QStringLiteral("Record selected screen"));
            record.action = [this] { gated(actions_.onToggleRecording); };
            record.paint = [](QPainter& painter, const QRectF& rect, bool) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(red);
                painter.drawEllipse(rect.center(), 7, 7);
                painter.setBrush(Qt::white);
                painter.drawEllipse(rect.center(), 2.5, 2.5);
            };
            row.append(record);
        }
        sessionButton();
        {
            const bool webcamOn = settings_.webcamPIPEnabled();
            const bool disabled = webcamToggleDisabled(recording, webcamOn);
            ChromeItem* webcam = button(
                QStringLiteral("webcam"), webcamOn ? QStringLiteral("video.fill") : QStringLiteral("video"),
                [&] {
                    QColor color = ink;
                    if (disabled)
                        color.setAlphaF(0.42f);
                    return color;
                }(),
                webcamToggleHelp(recording, webcamOn),
                [this] {
                    if (!webcamToggleDisabled(settings_.isRecording(), settings_.webcamPIPEnabled()))
                        settings_.setWebcamPIPEnabled(!settings_.webcamPIPEnabled());
                });
            webcam->enabled = !disabled;
        }
        button(QStringLiteral("effects"), QStringLiteral("sparkles"),
            liveOverlayEffectState().anyEnabled() ? chrome.accent() : ink,
            L::t(QStringLiteral("헤일로·레이저·클릭·키 표시"), QStringLiteral("Halo, laser, click, and key display")),
            [this] { setEffectsMenuOpen(!effectsPopover_); });
        const bool dark = chrome.isDark();
        button(QStringLiteral("chromeTheme"), dark ? QStringLiteral("sun.max.fill") : QStringLiteral("moon.fill"), ink,
            dark ? L::t(QStringLiteral("라이트 모드로 전환"), QStringLiteral("Switch to light mode"))
                 : L::t(QStringLiteral("다크 모드로 전환"), QStringLiteral("Switch to dark mode")),
            [this] {
                settings_.setLectureChromeTheme(settings_.lectureChromeTheme() == LectureChromeTheme::dark
                        ? LectureChromeTheme::light
                        : LectureChromeTheme::dark);
            });
        button(QStringLiteral("minimize"), QStringLiteral("arrow.down.right.and.arrow.up.left"), ink,
            L::t(QStringLiteral("도구 전체 최소화 (Ctrl+M)"), QStringLiteral("Minimize all tools (Ctrl+M)")),
            actions_.onToggleToolMinimized);
        const QString exitKey = ExitModeShortcut::keyLabel();
        button(QStringLiteral("exit"), QStringLiteral("xmark"), ink,
            L::t(QStringLiteral("강의제작 종료 (") + exitKey + QStringLiteral(")"),
                QStringLiteral("Exit lesson production (") + exitKey + QStringLiteral(")")),
            [this] { settings_.setMode(OverlayMode::none); });
    }

    qreal total = 2 * padding;
    for (qsizetype i = 0; i < row.size(); ++i)
        total += row[i].rect.width() + (i > 0 ? spacing : 0);
    qreal x = std::max(padding, (width - total) / 2 + padding);
    for (ChromeItem& item : row) {
        item.rect.moveTopLeft(QPointF(x, (barHeight - item.rect.height()) / 2));
        x += item.rect.width() + spacing;
        items.append(item);
    }
    if (layout == Layout::minimized) {
        const QRectF spot = items.first().rect;
        mascot_->move(
            int(spot.center().x() - mascot_->width() / 2.0), int(spot.center().y() - mascot_->height() / 2.0));
        mascot_->show();
    }
}

void DrawingUtilityBarView::paintBackground(QPainter& painter)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    CP::roundedRect(painter, QRectF(rect()), height() / 2.0, chrome.panel(), chrome.line());
}
