#include "Controller/SettingsBindings.h"

#include "Controller/ModeController.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PointerBroadcaster.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QPointer>

#include <algorithm>

namespace {
template <typename Hook, typename... Args> void call(const Hook& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}
} // namespace

SettingsBindings::SettingsBindings(AppSettings& settings, ModeController& modes, PointerBroadcaster& pointer,
    PerDisplayWindowSet& windows, HotkeyManager& hotkeys, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , modes_(modes)
    , pointer_(pointer)
    , windows_(windows)
    , hotkeys_(hotkeys)
{
}

SettingsBindings::~SettingsBindings()
{
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
}

void SettingsBindings::hop(std::function<void()> fn)
{
    QPointer<SettingsBindings> self(this);
    auto guarded = [self, fn = std::move(fn)] {
        if (self)
            fn();
    };
    if (hooks.defer)
        hooks.defer(std::move(guarded));
    else
        QMetaObject::invokeMethod(this, std::move(guarded), Qt::QueuedConnection);
}

bool SettingsBindings::displaySettingsFrozen() const
{
    return (hooks.isRebuildingWindows && hooks.isRebuildingWindows())
        || (hooks.lectureDisplaySyncDepth && hooks.lectureDisplaySyncDepth() >= 1);
}

void SettingsBindings::setupBindings()
{
    AppSettings* s = &settings_;
    auto subscribe = [this](QList<QMetaObject::Connection> made) {
        connections_ += made;
        ++subscriptions_;
    };

    // 1. The mode, applied at once (also with the current value now).
    subscribe(
        { connect(s, &AppSettings::modeChanged, this, [this](OverlayMode mode) { modes_.modeDidChange(mode); }) });
    modes_.modeDidChange(settings_.mode());

    // 2. The presentation's pointer effect; a chosen effect leaves the select tool for the brush.
    subscribe(
        { connect(s, &AppSettings::presentationPointerEffectChanged, this, [this](PresentationPointerEffect effect) {
            hop([this, effect] {
                call(hooks.applyPresentationPointerEffectState);
                if (effect != PresentationPointerEffect::none && settings_.drawTool() == DrawingTool::select)
                    settings_.setDrawTool(DrawingTool::brush);
            });
        }) });

    // 3. The interface language.
    subscribe({ connect(s, &AppSettings::languageChanged, this, [this](AppLanguage) { call(hooks.setupMenuBar); }) });

    // 4, 5. The cursor halo and the laser pointer exclude each other.
    subscribe({ connect(s, &AppSettings::cursorHaloEnabledChanged, this, [this](bool enabled) {
        if (enabled && settings_.laserPointerEnabled())
            settings_.setLaserPointerEnabled(false);
    }) });
    subscribe({ connect(s, &AppSettings::laserPointerEnabledChanged, this, [this](bool enabled) {
        if (enabled && settings_.cursorHaloEnabled())
            settings_.setCursorHaloEnabled(false);
    }) });

    // 6. Nine live-overlay properties: broadcast the pointer and redraw the overlays.
    const auto overlay = [this] { liveOverlayChanged(); };
    subscribe({
        connect(s, &AppSettings::cursorHaloEnabledChanged, this, overlay),
        connect(s, &AppSettings::laserPointerEnabledChanged, this, overlay),
        connect(s, &AppSettings::clickEffectsEnabledChanged, this, overlay),
        connect(s, &AppSettings::keyDisplayEnabledChanged, this, overlay),
        connect(s, &AppSettings::spotlightRadiusChanged, this, overlay),
        connect(s, &AppSettings::dimOpacityChanged, this, overlay),
        connect(s, &AppSettings::haloColorChanged, this, overlay),
        connect(s, &AppSettings::haloRadiusChanged, this, overlay),
        connect(s, &AppSettings::haloOpacityChanged, this, overlay),
    });
    for (int property = 0; property < 9; ++property)
        liveOverlayChanged();

    // 7. Text editing on a canvas changes what the keys mean.
    subscribe({ connect(s, &AppSettings::drawTextEditingActiveChanged, this,
        [this](bool active) { hotkeys_.setTextEditingActive(active); }) });
    hotkeys_.setTextEditingActive(settings_.drawTextEditingActive());

    // 8. The drawing tool (also once now, on the next turn).
    subscribe({ connect(
        s, &AppSettings::drawToolChanged, this, [this](DrawingTool) { hop([this] { drawToolChanged(); }); }) });
    hop([this] { drawToolChanged(); });

    // 9. The webcam picture-in-picture.
    subscribe({ connect(s, &AppSettings::webcamPIPEnabledChanged, this,
        [this](bool enabled) { call(hooks.applyWebcamState, enabled); }) });

    // 10. The lecture theme.
    subscribe({ connect(
        s, &AppSettings::lectureThemeChanged, this, [this](LectureTheme theme) { lectureThemeChanged(theme); }) });

    // 11. The tool bar position.
    subscribe({ connect(s, &AppSettings::lectureToolbarPositionChanged, this,
        [this](LectureToolbarPosition) { call(hooks.repositionDrawingTools); }) });

    // 12. The display of the drawing tools.
    subscribe({ connect(s, &AppSettings::drawingToolDisplayIDChanged, this, [this](quint32) {
        if (displaySettingsFrozen())
            return;
        modes_.applyMode(settings_.mode());
        if (settings_.isRecording())
            call(hooks.showRecordingHUD);
    }) });

    // 13. Pointer pass-through.
    subscribe({ connect(s, &AppSettings::mousePassThroughEnabledChanged, this,
        [this](bool enabled) { hop([this, enabled] { passThroughChanged(enabled); }); }) });

    // 14. The presenter and control displays.
    const auto roles = [this](quint32) {
        if (!hooks.lectureDisplaySyncDepth || hooks.lectureDisplaySyncDepth() < 1)
            call(hooks.handleLectureDisplayRoleChange);
    };
    subscribe({
        connect(s, &AppSettings::presenterDisplayIDChanged, this, roles),
        connect(s, &AppSettings::controlDisplayIDChanged, this, roles),
    });

    // 15. The recording display.
    subscribe(
        { connect(s, &AppSettings::recordingDisplayIDChanged, this, [this](quint32) { recordingDisplayChanged(); }) });

    // 16. The board page.
    subscribe(
        { connect(s, &AppSettings::blackboardPageIndexChanged, this, [this](int index) { boardPageChanged(index); }) });

    // 17. The deck's page count.
    subscribe({ connect(settings_.slideDeckLoader(), &SlideDeckLoader::pageCountChanged, this, [this](int) {
        call(hooks.refreshBackdropsForPageChange);
        call(hooks.refreshPresentationOutputState);
    }) });

    // 18. The lecture session recorder (asking for it makes it, so it exists from launch on).
    subscribe({ connect(settings_.sessionRecorder(), &SessionRecorder::isRecordingChanged, this, [this](bool) {
        hop([this] {
            if (settings_.isRecording())
                call(hooks.showRecordingHUD);
        });
    }) });

    // 19. The screen recording.
    subscribe({ connect(s, &AppSettings::isRecordingChanged, this, [this](bool recording) {
        if (recording)
            call(hooks.showRecordingHUD);
        else
            call(hooks.orderOutRecordingHUD);
    }) });

    // 20-22. The webcam device, shape and corner.
    subscribe({ connect(s, &AppSettings::webcamDeviceUIDChanged, this, [this](const std::optional<QString>& device) {
        if (settings_.webcamPIPEnabled())
            call(hooks.restartWebcamPreview, device);
    }) });
    subscribe({ connect(s, &AppSettings::webcamPIPShapeChanged, this,
        [this](WebcamPIPWindow::Shape shape) { call(hooks.refreshWebcamAppearance, shape); }) });
    subscribe({ connect(s, &AppSettings::webcamPIPCornerChanged, this,
        [this](WebcamPIPWindow::Corner corner) { call(hooks.moveWebcamToCorner, corner); }) });
}

void SettingsBindings::liveOverlayChanged()
{
    pointer_.broadcastOverlayCursor(pointer_.currentPointerLocation());
    for (OverlayWindow* window : windows_.overlayWindows())
        window->needsRedraw();
}

void SettingsBindings::drawToolChanged()
{
    modes_.refreshDrawingInputRouting();
    call(hooks.updatePresentationMouseModePolling);
    if (settings_.mode() == OverlayMode::draw)
        modes_.focusDrawingInputWindow();
}

void SettingsBindings::lectureThemeChanged(LectureTheme theme)
{
    const bool show = settings_.mode() == OverlayMode::draw || settings_.mode() == OverlayMode::presentation;
    call(hooks.applyLectureBackdropState, show, std::optional<LectureTheme>(theme));
    hop([this] {
        modes_.refreshDrawingInputRouting();
        call(hooks.updatePresentationMouseModePolling);
        call(hooks.updatePresentationWindowMouseMode);
        call(hooks.applyLiveMirrorState, settings_.mode());
    });
}

void SettingsBindings::passThroughChanged(bool enabled)
{
    modes_.refreshDrawingInputRouting();
    call(hooks.updatePresentationMouseModePolling);
    call(hooks.updatePresentationWindowMouseMode);
    if (settings_.mode() == OverlayMode::draw)
        modes_.applyDrawingToolbarState(!enabled && !settings_.lectureToolsMinimized());
}

void SettingsBindings::recordingDisplayChanged()
{
    if (displaySettingsFrozen())
        return;
    modes_.applyMode(settings_.mode());
    if (settings_.webcamPIPEnabled())
        call(hooks.moveWebcamToRecordingScreen);
    call(hooks.scheduleStatusItemReconciliation);
}

void SettingsBindings::boardPageChanged(int index)
{
    BlackboardPagesStore* store = settings_.blackboardPagesStore();
    store->ensurePageExists(index);
    settings_.setBlackboardPageCount(std::max(settings_.blackboardPageCount(), store->pageCount()));
    if (settings_.lectureTheme() == LectureTheme::slideDeck || settings_.lecturePresentationActive())
        call(hooks.refreshBackdropsForPageChange);
}
