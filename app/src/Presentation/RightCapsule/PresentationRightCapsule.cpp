#include "Presentation/RightCapsule/PresentationRightCapsule.h"

#include "CapturePanel/QuorlinHeaderLogo.h"
#include "Drawing/Toolbar/ChromePainting.h"
#include "Lecture/LectureSessionMenu.h"
#include "Lecture/LiveEffectsMenu.h"
#include "Presentation/PresentationPageModel.h"
#include "Settings/AppSettings.h"
#include "Settings/SettingsToggle.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Hotkeys/RecordingPauseShortcut.h>
#include <QuorlinCore/Hotkeys/ScreenControlShortcut.h>
#include <QuorlinCore/Hotkeys/SessionBookmarkShortcut.h>
#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Overlay/LiveOverlayEffectItem.h>
#include <QuorlinCore/Time/RecordingTimecodeFormatter.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeLayout.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeModels.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace CP = ChromePainting;

namespace {

constexpr qreal rightCapsuleHeight = PresentationChromeLayout::rightCapsuleHeight;
const QColor rightCapsuleRed = QColor::fromRgbF(1.0f, 0.23f, 0.19f);

QColor rightCapsuleWithAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QString withKey(const QString& prefix, const QString& key)
{
    return prefix + key + QStringLiteral(")");
}

QString shortcutKey(PresentationRightCapsuleShortcut shortcut)
{
    return PresentationRightCapsuleShortcuts::keyLabel(shortcut);
}

// A red disc with a white dot at its centre (REC and the time code).
void paintRecordDisc(QPainter& painter, const QPointF& center, qreal diameter, qreal opacity)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(rightCapsuleWithAlpha(rightCapsuleRed, opacity));
    painter.drawEllipse(center, diameter / 2, diameter / 2);
    painter.setBrush(Qt::white);
    painter.drawEllipse(center, 2, 2);
    painter.restore();
}

struct ModeRow {
    LectureTheme theme;
};

// In the menu's order; names and symbols are the themes' own.
constexpr ModeRow modeRows[] = {
    { LectureTheme::slideDeck },
    { LectureTheme::whiteboard },
    { LectureTheme::blackboard },
    { LectureTheme::transparent },
};

} // namespace

PresentationRightCapsule::PresentationRightCapsule(AppSettings& settings, Actions actions, QWidget* parent)
    : ChromeItemSurface(parent)
    , settings_(settings)
    , sessionRecorder_(*settings.sessionRecorder())
    , actions_(std::move(actions))
    , clock_([] { return QDateTime::currentDateTime(); })
    , now_(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("presentationRightCapsule"));
    connect(this, &ChromeItemSurface::rebuilt, this, &PresentationRightCapsule::contentOutlineChanged);
    showToast
        = [](const QString& text) { TransientToast::show(text, QColor::fromRgbF(0.19f, 0.55f, 1.0f, 1.0f), 2.0); };
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &PresentationRightCapsule::tick);
    tick_.start();
    connect(&settings_, &AppSettings::objectWillChange, this, &PresentationRightCapsule::scheduleRebuild);
    connect(&sessionRecorder_, &SessionRecorder::objectWillChange, this, &PresentationRightCapsule::scheduleRebuild);
    connect(&sessionRecorder_, &SessionRecorder::isRecordingChanged, this, &PresentationRightCapsule::scheduleRebuild);
    connect(&sessionRecorder_, &SessionRecorder::timerRunningChanged, this, &PresentationRightCapsule::scheduleRebuild);
    connect(&sessionRecorder_, &SessionRecorder::currentEventCountChanged, this,
        &PresentationRightCapsule::scheduleRebuild);
    // The mascot of the minimized capsule: 26 points, untinted, its pupils aimed from its own view.
    logo_ = new QuorlinHeaderLogo(26, std::nullopt, false, CursorReferenceMode::fixedToView, this);
    logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    logo_->hide();
    rebuild();
    // The hosting panel learns the first size once it listens.
    lastPreferredSize_ = preferredSize();
    QTimer::singleShot(0, this, [this] { emit preferredSizeChanged(lastPreferredSize_); });
}

PresentationRightCapsule::~PresentationRightCapsule()
{
    delete modeMenu_.data();
    delete effectsMenu_.data();
    delete sessionMenu_.data();
}

PresentationRightCapsule::State PresentationRightCapsule::stateFor(bool minimized, bool recording)
{
    if (minimized)
        return State::minimized;
    return recording ? State::recording : State::full;
}

PresentationRightCapsule::State PresentationRightCapsule::state() const
{
    return stateFor(settings_.lectureToolsMinimized(), settings_.isRecording());
}

qreal PresentationRightCapsule::frameWidth() const
{
    return PresentationChromeLayout::rightCapsuleWidth(
        settings_.isRecording(), settings_.lectureToolsMinimized(), presentationChromeLabel(settings_.lectureTheme()));
}

QSize PresentationRightCapsule::preferredSize() const
{
    return QSize(int(std::ceil(frameWidth())), int(PresentationChromeLayout::rightCapsulePanelHeight));
}

void PresentationRightCapsule::scheduleRebuild()
{
    // Change signals come before the change: lay out on the next turn, once.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
        const QSize size = preferredSize();
        if (size != lastPreferredSize_) {
            lastPreferredSize_ = size;
            emit preferredSizeChanged(size);
        }
    });
}

void PresentationRightCapsule::setClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
    now_ = clock_();
    rebuild();
}

QString PresentationRightCapsule::timecodeText() const
{
    return RecordingTimecodeFormatter::string(settings_.recordingStartDate(), now_);
}

void PresentationRightCapsule::tick()
{
    now_ = clock_();
    lastTickRepaint_ = QRect();
    if (state() != State::recording)
        return;
    // Only the time code changes with time: repaint its pill, unless its text changed width.
    const qreal textWidth = QFontMetricsF(CP::systemFont(12, QFont::DemiBold, true)).horizontalAdvance(timecodeText());
    if (std::abs(textWidth - timecodeTextWidth_) > 0.01) {
        rebuild();
        lastTickRepaint_ = rect();
        return;
    }
    lastTickRepaint_ = timecodeRect_.toAlignedRect();
    update(lastTickRepaint_);
}

void PresentationRightCapsule::toggleSessionRecording()
{
    LectureSessionMenu::toggleSessionRecording(
        sessionRecorder_, PresentationPageModel::pageCount(settings_), showToast);
}

void PresentationRightCapsule::resetSessionTimer()
{
    LectureSessionMenu::resetSessionTimer(sessionRecorder_, showToast);
}

void PresentationRightCapsule::addSessionBookmark(SessionBookmarkCategory category)
{
    LectureSessionMenu::addSessionBookmark(sessionRecorder_, category, showToast);
}

QMenu* PresentationRightCapsule::makeSessionMenu(QWidget* parent)
{
    LectureSessionMenu::Actions actions;
    actions.toggleSession = [this] { toggleSessionRecording(); };
    actions.toggleTimer = [this] { LectureSessionMenu::toggleSessionTimer(sessionRecorder_); };
    actions.resetTimer = [this] { resetSessionTimer(); };
    actions.addBookmark = [this](SessionBookmarkCategory category) { addSessionBookmark(category); };
    return LectureSessionMenu::make(sessionRecorder_, settings_.lectureChromeTheme(), this, std::move(actions), parent);
}

void PresentationRightCapsule::openSessionMenu()
{
    if (sessionMenu_) {
        sessionMenu_->close();
        return;
    }
    sessionMenu_ = makeSessionMenu(nullptr);
    sessionMenu_->setAttribute(Qt::WA_DeleteOnClose);
    const QRectF anchor = itemRect(QStringLiteral("session")).value_or(QRectF());
    sessionMenu_->popup(mapToGlobal(QPoint(int(anchor.left()), int(anchor.bottom()) + 4)));
}

LiveOverlayEffectState PresentationRightCapsule::liveOverlayEffectState() const
{
    return LiveEffectsMenu::state(settings_);
}

void PresentationRightCapsule::applyLiveOverlayEffectState(const LiveOverlayEffectState& state)
{
    LiveEffectsMenu::apply(settings_, state);
}

void PresentationRightCapsule::setModeMenuOpen(bool open)
{
    if (!open) {
        if (modeMenu_)
            modeMenu_->close();
        return;
    }
    if (modeMenu_)
        return;
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    auto* list = new ChromeFunctionSurface([this, chrome](QList<ChromeItem>& items, QSizeF& size, QPainterPath&) {
        qreal y = 8;
        for (const ModeRow& entry : modeRows) {
            ChromeItem row;
            row.id = QStringLiteral("theme.") + rawValue(entry.theme);
            row.rect = QRectF(8, y, 160 - 16, 30);
            const bool selected = settings_.lectureTheme() == entry.theme;
            // The menu sets the theme at once: no minimum interval, and Slides also without a deck.
            row.action = [this, theme = entry.theme] {
                if (settings_.lectureTheme() != theme)
                    settings_.setLectureTheme(theme);
                setModeMenuOpen(false);
            };
            row.paint = [chrome, selected, symbol = presentationChromeSymbolName(entry.theme),
                            label = presentationChromeLabel(entry.theme)](
                            QPainter& painter, const QRectF& rect, bool) {
                if (selected)
                    CP::roundedRect(painter, rect, 8, rightCapsuleWithAlpha(chrome.accent(), 0.12));
                CP::symbol(painter, symbol, QPointF(rect.left() + 8 + 9, rect.center().y()), 12,
                    selected ? chrome.accent() : chrome.muted());
                CP::text(painter, QRectF(rect.left() + 8 + 18 + 9, rect.top(), rect.width() - 60, rect.height()), label,
                    CP::systemFont(13, QFont::Medium), chrome.ink(), Qt::AlignLeft | Qt::AlignVCenter);
                if (selected)
                    CP::symbol(painter, QStringLiteral("checkmark"), QPointF(rect.right() - 8 - 6, rect.center().y()),
                        11, chrome.accent());
            };
            items.append(row);
            y += 30 + 4;
        }
        size = QSizeF(160, y - 4 + 8);
    });
    list->setObjectName(QStringLiteral("modeMenu"));
    const QRectF anchor = itemRect(QStringLiteral("mode")).value_or(QRectF());
    modeMenu_ = openChromePopup(list, QRect(mapToGlobal(anchor.topLeft().toPoint()), anchor.size().toSize()), false, 12,
        chrome.panel(), chrome.line());
    modeMenu_->setPalette(appearancePalette(chrome.theme));
    connect(modeMenu_, &QObject::destroyed, this, &PresentationRightCapsule::scheduleRebuild);
}

void PresentationRightCapsule::setEffectsMenuOpen(bool open)
{
    if (!open) {
        if (effectsMenu_)
            effectsMenu_->close();
        return;
    }
    if (effectsMenu_)
        return;
    const QRectF anchor = itemRect(QStringLiteral("effects")).value_or(QRectF());
    effectsMenu_
        = LiveEffectsMenu::open(settings_, QRect(mapToGlobal(anchor.topLeft().toPoint()), anchor.size().toSize()));
    connect(effectsMenu_, &QObject::destroyed, this, &PresentationRightCapsule::scheduleRebuild);
}

void PresentationRightCapsule::build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    const QColor ink = chrome.ink();
    const State current = state();
    const qreal width = frameWidth();
    size = QSizeF(width, rightCapsuleHeight);
    outline.addRoundedRect(QRectF(0, 0, width, rightCapsuleHeight), rightCapsuleHeight / 2, rightCapsuleHeight / 2);

    QList<ChromeItem> row;
    auto plainIcon
        = [&](const QString& id, const QString& symbol, const QColor& color, const QString& tooltip,
              std::function<void()> action, qreal side = 26, qreal points = 12, QColor capsule = Qt::transparent) {
              ChromeItem item;
              item.id = id;
              item.rect = QRectF(0, 0, side, side);
              item.bubbleTooltip = tooltip;
              item.action = std::move(action);
              item.paint = [symbol, color, capsule, points](QPainter& painter, const QRectF& rect, bool) {
                  if (capsule.alpha() > 0)
                      CP::roundedRect(painter, rect, rect.height() / 2, capsule);
                  CP::symbol(painter, symbol, rect.center(), points, color);
              };
              row.append(item);
          };
    auto divider = [&] {
        ChromeItem line;
        line.id = QStringLiteral("divider.%1").arg(row.size());
        line.rect = QRectF(0, 0, 1, 14);
        line.paint
            = [stroke = chrome.line()](QPainter& painter, const QRectF& rect, bool) { painter.fillRect(rect, stroke); };
        row.append(line);
    };
    auto sessionButton = [&] {
        const bool on = sessionRecorder_.isRecording();
        const int count = sessionRecorder_.currentEventCount();
        const QFont countFont = CP::systemFont(10, QFont::Bold, true);
        const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(QString::number(count));
        ChromeItem item;
        item.id = QStringLiteral("session");
        item.rect = QRectF(0, 0, on ? std::max(38.0, 5 + 14 + 4 + countWidth + 5) : 26, 26);
        item.bubbleTooltip = withKey(L::t(QStringLiteral("세션 녹화 · 타이머 · 북마크 ("),
                                         QStringLiteral("Session recording, timer, and bookmarks (")),
            SessionBookmarkShortcut::keyLabel());
        item.action = [this] { openSessionMenu(); };
        item.paint = [on, count, countFont, ink](QPainter& painter, const QRectF& rect, bool) {
            if (!on) {
                CP::symbol(painter, QStringLiteral("record.circle"), rect.center(), 12, ink);
                return;
            }
            CP::roundedRect(painter, rect, rect.height() / 2, rightCapsuleWithAlpha(rightCapsuleRed, 0.12));
            CP::symbol(painter, QStringLiteral("record.circle.fill"), QPointF(rect.left() + 5 + 7, rect.center().y()),
                12, rightCapsuleRed);
            CP::text(painter, QRectF(rect.left() + 5 + 14 + 4, rect.top(), rect.width() - 5 - 14 - 4, rect.height()),
                QString::number(count), countFont, rightCapsuleRed, Qt::AlignLeft | Qt::AlignVCenter);
        };
        row.append(item);
    };

    qreal spacing = 3;
    logo_->hide();
    timecodeRect_ = QRectF();
    if (current == State::minimized) {
        spacing = 6;
        ChromeItem logo;
        logo.id = QStringLiteral("logo");
        logo.rect = QRectF(0, 0, 28, 28);
        logo.bubbleTooltip = L::t(QStringLiteral("Quorlin 메인 메뉴 열기"), QStringLiteral("Open Quorlin main menu"));
        logo.action = [this] {
            if (actions_.onOpenMainUI)
                actions_.onOpenMainUI();
        };
        row.append(logo);
        plainIcon(
            QStringLiteral("restore"), QStringLiteral("arrow.up.left.and.arrow.down.right"), chrome.accent(),
            L::t(QStringLiteral("도구 전체 복귀"), QStringLiteral("Restore all tools")),
            [this] {
                if (actions_.onToggleToolMinimized)
                    actions_.onToggleToolMinimized();
            },
            28);
    } else if (current == State::recording) {
        spacing = 4;
        const bool paused = settings_.isRecordingPaused();
        const QFont codeFont = CP::systemFont(12, QFont::DemiBold, true);
        timecodeTextWidth_ = QFontMetricsF(codeFont).horizontalAdvance(timecodeText());
        ChromeItem pill;
        pill.id = QStringLiteral("timecode");
        pill.rect = QRectF(0, 0, 6 + 12 + 6 + std::ceil(timecodeTextWidth_) + 6, 26);
        // The text is read when painted, so a tick repaints the pill without a new layout.
        pill.paint = [this, codeFont, paused](QPainter& painter, const QRectF& rect, bool) {
            paintRecordDisc(painter, QPointF(rect.left() + 6 + 6, rect.center().y()), 12, paused ? 0.45 : 1.0);
            CP::text(painter, QRectF(rect.left() + 6 + 12 + 6, rect.top(), rect.width() - 24, rect.height()),
                timecodeText(), codeFont, rightCapsuleRed, Qt::AlignLeft | Qt::AlignVCenter);
        };
        row.append(pill);
        divider();
        sessionButton();
        const QString pauseKey = RecordingPauseShortcut::keyLabel();
        plainIcon(QStringLiteral("pause"), paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), ink,
            paused ? withKey(L::t(QStringLiteral("녹화 재개 ("), QStringLiteral("Resume recording (")), pauseKey)
                   : withKey(L::t(QStringLiteral("녹화 일시정지 ("), QStringLiteral("Pause recording (")), pauseKey),
            [this] {
                if (actions_.onTogglePauseRecording)
                    actions_.onTogglePauseRecording();
            });
        plainIcon(QStringLiteral("stop"), QStringLiteral("stop.fill"), rightCapsuleRed,
            withKey(L::t(QStringLiteral("녹화 정지 ("), QStringLiteral("Stop recording (")),
                shortcutKey(PresentationRightCapsuleShortcut::recording)),
            [this] {
                if (actions_.onToggleRecording)
                    actions_.onToggleRecording();
            });
    } else {
        const bool control = settings_.mousePassThroughEnabled();
        const QString controlKey = ScreenControlShortcut::toggleKeyLabel();
        plainIcon(
            QStringLiteral("screenControl"),
            control ? QStringLiteral("pencil.and.ruler") : QStringLiteral("macwindow.and.cursorarrow"),
            control ? chrome.accent() : ink,
            control ? withKey(
                L::t(QStringLiteral("드로잉 툴바 열기 ("), QStringLiteral("Open drawing toolbar (")), controlKey)
                    : withKey(L::t(QStringLiteral("화면 조작 · 클릭/스크롤 ("),
                                  QStringLiteral("Screen control · click/scroll (")),
                        controlKey),
            [this] { settings_.setMousePassThroughEnabled(!settings_.mousePassThroughEnabled()); }, 26, 12,
            control ? rightCapsuleWithAlpha(chrome.accent(), 0.15) : QColor(Qt::transparent));
        divider();
        {
            const LectureTheme theme = settings_.lectureTheme();
            const QString label = presentationChromeLabel(theme);
            const QFont labelFont = CP::systemFont(11.5, QFont::DemiBold);
            const qreal labelWidth = std::ceil(QFontMetricsF(labelFont).horizontalAdvance(label));
            ChromeItem mode;
            mode.id = QStringLiteral("mode");
            mode.rect = QRectF(0, 0, 6 + 18 + 5 + labelWidth + 5 + 8 + 6, 26);
            mode.bubbleTooltip = L::t(QStringLiteral("배경 테마: "), QStringLiteral("Background theme: ")) + label
                + QStringLiteral(" (") + shortcutKey(PresentationRightCapsuleShortcut::backdropTheme)
                + QStringLiteral(")");
            mode.action = [this] { setModeMenuOpen(!modeMenu_); };
            mode.paint = [chrome, ink, label, labelFont, labelWidth, symbol = presentationChromeSymbolName(theme)](
                             QPainter& painter, const QRectF& rect, bool) {
                const QRectF tile(rect.left() + 6, rect.center().y() - 9, 18, 18);
                CP::roundedRect(painter, tile, 5, chrome.subtleIconFill());
                CP::symbol(painter, symbol, tile.center(), 11, ink);
                CP::text(painter, QRectF(tile.right() + 5, rect.top(), labelWidth + 1, rect.height()), label, labelFont,
                    ink, Qt::AlignLeft | Qt::AlignVCenter);
                CP::symbol(painter, QStringLiteral("chevron.down"),
                    QPointF(tile.right() + 5 + labelWidth + 5 + 4, rect.center().y()), 8, chrome.muted());
            };
            row.append(mode);
        }
        divider();
        sessionButton();
        {
            const QFont recFont = CP::systemFont(11, QFont::DemiBold);
            const qreal recWidth = std::ceil(QFontMetricsF(recFont).horizontalAdvance(QStringLiteral("REC")));
            ChromeItem record;
            record.id = QStringLiteral("record");
            record.rect = QRectF(0, 0, 5 + 11 + 3 + recWidth + 5, 24);
            record.bubbleTooltip = withKey(L::t(QStringLiteral("녹화 시작 ("), QStringLiteral("Start recording (")),
                shortcutKey(PresentationRightCapsuleShortcut::recording));
            record.action = [this] {
                if (actions_.onToggleRecording)
                    actions_.onToggleRecording();
            };
            record.paint = [ink, recFont](QPainter& painter, const QRectF& rect, bool) {
                paintRecordDisc(painter, QPointF(rect.left() + 5 + 5.5, rect.center().y()), 11, 1.0);
                CP::text(painter, QRectF(rect.left() + 5 + 11 + 3, rect.top(), rect.width() - 19, rect.height()),
                    QStringLiteral("REC"), recFont, ink, Qt::AlignLeft | Qt::AlignVCenter);
            };
            row.append(record);
        }
        const bool webcam = settings_.webcamPIPEnabled();
        const QString webcamKey = shortcutKey(PresentationRightCapsuleShortcut::webcamPIP);
        plainIcon(QStringLiteral("webcam"), webcam ? QStringLiteral("video.fill") : QStringLiteral("video"), ink,
            webcam
                ? withKey(L::t(QStringLiteral("웹캠 PIP 끄기 ("), QStringLiteral("Turn webcam PIP off (")), webcamKey)
                : withKey(L::t(QStringLiteral("웹캠 PIP 켜기 ("), QStringLiteral("Turn webcam PIP on (")), webcamKey),
            [this] { toggleSetting(settings_, &AppSettings::webcamPIPEnabled, &AppSettings::setWebcamPIPEnabled); });
        plainIcon(QStringLiteral("effects"), QStringLiteral("sparkles"),
            liveOverlayEffectState().anyEnabled() ? chrome.accent() : ink,
            L::t(QStringLiteral("헤일로·레이저·클릭·키 표시"), QStringLiteral("Halo, laser, click, and key display")),
            [this] { setEffectsMenuOpen(!effectsMenu_); });
        const bool dark = chrome.isDark();
        const QString themeKey = shortcutKey(PresentationRightCapsuleShortcut::chromeTheme);
        plainIcon(QStringLiteral("chromeTheme"), dark ? QStringLiteral("sun.max.fill") : QStringLiteral("moon.fill"),
            ink,
            dark ? withKey(
                L::t(QStringLiteral("라이트 모드로 전환 ("), QStringLiteral("Switch to light mode (")), themeKey)
                 : withKey(
                     L::t(QStringLiteral("다크 모드로 전환 ("), QStringLiteral("Switch to dark mode (")), themeKey),
            [this] {
                settings_.setLectureChromeTheme(settings_.lectureChromeTheme() == LectureChromeTheme::dark
                        ? LectureChromeTheme::light
                        : LectureChromeTheme::dark);
            });
        plainIcon(QStringLiteral("minimize"), QStringLiteral("arrow.down.right.and.arrow.up.left"), ink,
            withKey(L::t(QStringLiteral("도구 전체 최소화 ("), QStringLiteral("Minimize all tools (")),
                shortcutKey(PresentationRightCapsuleShortcut::toolMinimized)),
            [this] {
                if (actions_.onToggleToolMinimized)
                    actions_.onToggleToolMinimized();
            });
    }

    // Lay the row out centred in the frame; the four icons of the full state sit without spacing.
    const bool closeUpIcons = current == State::full;
    const qsizetype groupStart = closeUpIcons ? row.size() - 4 : row.size();
    qreal total = 0;
    for (qsizetype i = 0; i < row.size(); ++i)
        total += row[i].rect.width() + (i > 0 && !(i > groupStart) ? spacing : 0);
    qreal x = (width - total) / 2;
    for (qsizetype i = 0; i < row.size(); ++i) {
        ChromeItem item = row[i];
        if (i > 0 && !(i > groupStart))
            x += spacing;
        item.rect.moveTopLeft(QPointF(x, (rightCapsuleHeight - item.rect.height()) / 2));
        x += item.rect.width();
        if (item.id == QStringLiteral("timecode"))
            timecodeRect_ = item.rect;
        items.append(item);
    }
    if (current == State::minimized) {
        const QRectF spot = items.first().rect;
        logo_->move(int(spot.center().x() - logo_->width() / 2.0), int(spot.center().y() - logo_->height() / 2.0));
        logo_->show();
    }
}

void PresentationRightCapsule::paintBackground(QPainter& painter)
{
    const PresentationChromePalette chrome { settings_.lectureChromeTheme() };
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    CP::roundedRect(painter, pill, pill.height() / 2, chrome.panel(), chrome.line());
}
