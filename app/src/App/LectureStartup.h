#pragma once

#include <QObject>

#include <memory>

#include <QuorlinApp/Lecture/SlideDeckSurfaces.h>

class AppScheduler;
class AppSettings;
class ApplicationShell;
class LectureDisplayController;
class LiveToolsStartup;
class PermissionFlows;
class PresentationController;
class RecordingStartup;
class SlidePanelPreferences;
class SlideDeckOpening;

// Lecture and presentation: loading slide decks (the open dialog and files handed to the
// application), the lecture displays (roles, backdrops, the live mirror, the pointer effects) and
// presentation mode (the stage, its chrome panels and the presentation commands). A loaded deck
// reaches the drawing tools, the canvases and the stage through this start-up (SlideDeckSurfaces).
class LectureStartup : public QObject, private SlideDeckSurfaces {
    Q_OBJECT
public:
    LectureStartup(AppSettings& settings, LiveToolsStartup& liveTools, RecordingStartup& recording,
        PermissionFlows& permissions, ApplicationShell& shell, AppScheduler& scheduler, QObject* parent = nullptr);
    ~LectureStartup() override;

    void wire();

    SlideDeckOpening& slideDecks() const { return *slideDecks_; }
    LectureDisplayController& displays() const { return *displays_; }
    PresentationController& presentation() const { return *presentation_; }

private:
    void wireSlideDecks();
    void wirePresentation();
    void wireSessionRecorder();

    // SlideDeckSurfaces.
    void moveDrawingToolsToMouseScreen() override;
    void applyMode(OverlayMode mode) override;
    QList<DrawingView*> drawingViews() const override;
    void refreshPresentationOutputState() override;

    AppSettings& settings_;
    LiveToolsStartup& liveTools_;
    RecordingStartup& recording_;
    PermissionFlows& permissions_;
    ApplicationShell& shell_;
    AppScheduler& scheduler_;
    std::unique_ptr<SlideDeckOpening> slideDecks_;
    std::unique_ptr<LectureDisplayController> displays_;
    std::unique_ptr<PresentationController> presentation_;
};
