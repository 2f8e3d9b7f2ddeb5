#include "Controller/SettingsBindings.h"

#include "Controller/ModeController.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PermissionFlows.h"
#include "Controller/PointerBroadcaster.h"
#include "Controller/SettingsSurfaces.h"
#include "Controller/ShellControls.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QPointer>

#include <algorithm>

SettingsBindings::SettingsBindings(AppSettings& settings, ModeController& modes, PointerBroadcaster& pointer,
    PerDisplayWindowSet& windows, HotkeyManager& hotkeys, PermissionFlows& permissions, SettingsSurfaces& surfaces,
    ShellControls& shell, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , modes_(modes)
    , pointer_(pointer)
    , windows_(windows)
    , hotkeys_(hotkeys)
    , permissions_(permissions)
    , surfaces_(surfaces)
    , shell_(shell)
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
    return surfaces_.isRebuildingWindows() || surfaces_.lectureDisplaySyncDepth() >= 1;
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
                surfaces_.applyPresentationPointerEffectState();
                if (effect != PresentationPointerEffect::none && settings_.drawTool() == DrawingTool::select)
                    settings_.setDrawTool(DrawingTool::brush);
            });
        }) });

    // 3. The interface language.
    subscribe({ connect(s, &AppSettings::languageChanged, this, [this](AppLanguage) { shell_.setupMenuBar(); }) });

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
        [this](bool enabled) { permissions_.applyWebcamState(enabled); }) });

    // 10. The lecture theme.
    subscribe({ connect(
        s, &AppSettings::lectureThemeChanged, this, [this](LectureTheme theme) { lectureThemeChanged(theme); }) });

    // 11. The tool bar position.
    subscribe({ connect(s, &AppSettings::lectureToolbarPositionChanged, this,
        [this](LectureToolbarPosition) { surfaces_.repositionDrawingTools(); }) });

    // 12. The display of the drawing tools.
    subscribe({ connect(s, &AppSettings::drawingToolDisplayIDChanged, this, [this](quint32) {
        if (displaySettingsFrozen())
            return;
        modes_.applyMode(settings_.mode());
        if (settings_.isRecording())
            surfaces_.showRecordingHUD();
    }) });

    // 13. Pointer pass-through.
    subscribe({ connect(s, &AppSettings::mousePassThroughEnabledChanged, this,
        [this](bool enabled) { hop([this, enabled] { passThroughChanged(enabled); }); }) });

    // 14. The presenter and control displays.
    const auto roles = [this](quint32) {
        if (surfaces_.lectureDisplaySyncDepth() >= 1)
            return;
        if (hooks.lectureDisplayRolesChanged)
            hooks.lectureDisplayRolesChanged();
        surfaces_.handleLectureDisplayRoleChange();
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
        surfaces_.refreshBackdropsForPageChange();
        surfaces_.refreshPresentationOutputState();
    }) });

    // 18. The lecture session recorder (asking for it makes it, so it exists from launch on).
    subscribe({ connect(settings_.sessionRecorder(), &SessionRecorder::isRecordingChanged, this, [this](bool) {
        hop([this] {
            if (settings_.isRecording())
                surfaces_.showRecordingHUD();
        });
    }) });

    // 19. The screen recording.
    subscribe({ connect(s, &AppSettings::isRecordingChanged, this, [this](bool recording) {
        if (recording)
            surfaces_.showRecordingHUD();
        else
            surfaces_.orderOutRecordingHUD();
    }) });

    // 20-22. The webcam device, shape and corner.
    subscribe({ connect(s, &AppSettings::webcamDeviceUIDChanged, this, [this](const std::optional<QString>& device) {
        if (settings_.webcamPIPEnabled())
            permissions_.restartWebcamPreview(device);
    }) });
    subscribe({ connect(s, &AppSettings::webcamPIPShapeChanged, this, [this](WebcamPIPWindow::Shape shape) {
        if (WebcamPIPWindow* window = permissions_.webcamWindow())
            window->refreshAppearance(shape);
    }) });
    subscribe({ connect(s, &AppSettings::webcamPIPCornerChanged, this, [this](WebcamPIPWindow::Corner corner) {
        if (WebcamPIPWindow* window = permissions_.webcamWindow())
            window->moveToCorner(corner, surfaces_.activeRecordingScreen());
    }) });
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
    surfaces_.updatePresentationMouseModePolling();
    if (settings_.mode() == OverlayMode::draw)
        modes_.focusDrawingInputWindow();
}

void SettingsBindings::lectureThemeChanged(LectureTheme theme)
{
    const bool show = settings_.mode() == OverlayMode::draw || settings_.mode() == OverlayMode::presentation;
    surfaces_.applyLectureBackdropState(show, std::optional<LectureTheme>(theme));
    hop([this] {
        modes_.refreshDrawingInputRouting();
        surfaces_.updatePresentationMouseModePolling();
        surfaces_.updatePresentationWindowMouseMode();
        surfaces_.applyLiveMirrorState(settings_.mode());
    });
}

void SettingsBindings::passThroughChanged(bool enabled)
{
    quorlinLog(QStringLiteral("Quorlin: screen control %1").arg(enabled ? QStringLiteral("on") : QStringLiteral("off")));
    modes_.refreshDrawingInputRouting();
    surfaces_.updatePresentationMouseModePolling();
    surfaces_.updatePresentationWindowMouseMode();
    if (settings_.mode() == OverlayMode::draw)
        modes_.applyDrawingToolbarState(!enabled && !settings_.lectureToolsMinimized());
}

void SettingsBindings::recordingDisplayChanged()
{
    if (displaySettingsFrozen())
        return;
    modes_.applyMode(settings_.mode());
    if (settings_.webcamPIPEnabled())
        permissions_.moveWebcamToScreen(surfaces_.activeRecordingScreen());
    shell_.scheduleStatusItemReconciliation();
}

void SettingsBindings::boardPageChanged(int index)
{
    BlackboardPagesStore* store = settings_.blackboardPagesStore();
    store->ensurePageExists(index);
    settings_.setBlackboardPageCount(std::max(settings_.blackboardPageCount(), store->pageCount()));
    if (settings_.lectureTheme() == LectureTheme::slideDeck || settings_.lecturePresentationActive())
        surfaces_.refreshBackdropsForPageChange();
}
