#pragma once

#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinCaptureKit/Selector/SelectionResult.h>

#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>

class AppSettings;
class AreaScreenshot;
class QScreen;
class RegionSelectorPresenter;

// The area capture: the user drags a rectangle on any display and gets a screenshot of it (after
// 5 s with Ctrl held), asks for a recording of it (Alt held), copies a picked colour (Ctrl+C) or
// the text of a code (Ctrl+A). The pointer overlays stay hidden from the command's start until
// its work is over. GUI thread only.
class AreaCaptureCommand : public QObject {
    Q_OBJECT
public:
    // Texts of a code longer than this are cut in the toast.
    static constexpr qsizetype shownCodeTextLength = 40;

    // Each says what an area capture does without it.
    struct Hooks {
        // The capture panel goes before the selector opens; unset, that is logged and the
        // selector opens all the same.
        std::function<void()> hideCapturePanel;
        // Shows the capture toast ("Color #3366AA copied"); unset, none shows (the copy is made).
        std::function<void(const QString&)> showToast;
        // Test seam: puts text on the clipboard; OCRService's clipboard when unset.
        std::function<void(const QString&)> copyToClipboard;
        // A recording of the region on that display (the screen recorder's side, made after the
        // selector it shares, so it joins here); unset, an Alt drag is only logged.
        std::function<void(QScreen* screen, const QRectF& region)> startRegionRecording;
    };

    AreaCaptureCommand(AppSettings& settings, PointerOverlaySuppression& suppression, RegionSelectorPresenter& selector,
        AreaScreenshot& screenshot, QObject* parent = nullptr);

    Hooks hooks;

    // Hides the capture panel, hides the pointer overlays and opens the selector on every display.
    void captureScreenshotArea();
    // What the selection brought (`screen` is the display it was made on; none for a cancel).
    void areaCompletion(QScreen* screen, const SelectionResult& result, PointerOverlaySuppression::Lease lease);

    // The capture panel is not there to hide.
    static void logMissingCapturePanel();

    static QString colorCopiedMessage(const QString& hex);
    // The code's text as the toast shows it: at most 40 characters, then "…".
    static QString shownCodeText(const QString& text);
    static QString codeCopiedMessage(const QString& text);

private:
    void copy(const QString& text);
    void toast(const QString& text);

    AppSettings& settings_;
    PointerOverlaySuppression& suppression_;
    RegionSelectorPresenter& selector_;
    AreaScreenshot& screenshot_;
};
