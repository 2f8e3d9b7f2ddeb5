#pragma once

#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinCaptureKit/Screenshot/CaptureFileFailure.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotPostAction.h>
#include <QuorlinCaptureKit/Selector/SelectionResult.h>

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class QScreen;
class RegionSelectorPresenter;
class ScreenAccessCheck;
class ScrollCaptureController;
class ScrollCaptureSettingsProviding;

// The scrolling capture: the user selects a rectangle, scrolls it (or lets auto mode scroll) and
// gets one stitched PNG, which then takes the screenshot post-action and opens in the editor. The
// pointer overlays stay hidden from the selection until the capture is over. GUI thread only.
class ScrollCaptureCommand : public QObject {
    Q_OBJECT
public:
    // Each says what a scrolling capture does without it.
    struct Hooks {
        // Unset, an open capture panel stays.
        std::function<void()> hideCapturePanel;
        // Says why the joined picture reached the clipboard alone; unset, nothing says it (the
        // failure is logged).
        std::function<void(const QString&)> showToast;
        // The recent captures list the stitched file; unset, it is listed at the next refresh.
        std::function<void(const std::optional<QUrl>&)> refreshRecentCapturesNowAndSoon;
        // The post-actions and the editor that follow the file; unset, the file is saved all the
        // same and that step is left out.
        std::function<void(const QUrl&)> runOCR;
        std::function<void(const QUrl&)> pinImage;
        std::function<void(const QUrl&, bool sourceIsTemporary)> openAnnotationEditor;
        // Test seam: makes the controller of one capture (tests give one with fakes); a
        // ScrollCaptureController over the settings when unset.
        std::function<std::unique_ptr<ScrollCaptureController>(ScrollCaptureSettingsProviding&)> makeController;
    };

    // `screenAccess` is asked, with this capture's texts, whether the screen can be read before the
    // selection opens.
    ScrollCaptureCommand(AppSettings& settings, PointerOverlaySuppression& suppression,
        RegionSelectorPresenter& selector, ScreenAccessCheck& screenAccess, QObject* parent = nullptr);
    ~ScrollCaptureCommand() override;

    Hooks hooks;

    void captureScrollArea();
    // What the selection brought (`screen` is the display it was made on; none for a cancel).
    void scrollCompletion(QScreen* screen, const SelectionResult& result, PointerOverlaySuppression::Lease lease);
    // The capture ended with a saved file, or without one; `unsaved`: the picture was taken but
    // its file could not be written (the picture is on the clipboard).
    void scrollFinished(
        const std::optional<QString>& file, const std::optional<CaptureFileFailure>& unsaved = std::nullopt);

    // Whether the editor that follows a scrolling capture may delete the file when it closes:
    // only when the editor is the chosen post-action.
    static bool editorSourceIsTemporary(ScreenshotPostAction action);

    static QString permissionMessage();
    static QString permissionInformation();

    ScrollCaptureController* controller() const { return controller_.get(); }

private:
    AppSettings& settings_;
    PointerOverlaySuppression& suppression_;
    RegionSelectorPresenter& selector_;
    ScreenAccessCheck& screenAccess_;
    std::unique_ptr<ScrollCaptureController> controller_;
    PointerOverlaySuppression::Lease lease_;
};
