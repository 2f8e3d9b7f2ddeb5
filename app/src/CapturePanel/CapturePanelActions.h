#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>

#include <QString>

#include <functional>

// The commands the capture panel hands to the application: one closure per action, supplied by
// whoever builds the panel and called only from the panel's controls. Files are absolute paths.
// An empty closure does nothing.
struct CapturePanelActions {
    std::function<void()> captureArea;
    std::function<void()> captureFull;
    std::function<void()> captureWindow;
    std::function<void()> captureScroll;
    std::function<void()> toggleRecording;
    std::function<void()> togglePauseRecording;
    std::function<void()> toggleVoiceRecording;
    std::function<void()> togglePauseVoiceRecording;
    std::function<void(OverlayMode)> toggleMode;
    // Accepted but offered by no control of the panel.
    std::function<void()> toggleKeyClickBundle;
    std::function<void()> openSlideDeck;
    std::function<void()> openPresentationDeck;
    std::function<void()> toggleLecturePresentation;
    // Accepted but offered by no control of the panel.
    std::function<void()> toggleLiveShare;
    std::function<void()> openPresentationURL;
    std::function<void()> openExcalidraw;
    std::function<void()> openPreferences;
    // Accepted but offered by no control of the panel.
    std::function<void()> openPermissions;
    std::function<void()> showContextMenu;
    std::function<void()> quit;
    std::function<void(const QString& path)> runOCR;
    std::function<void(const QString& path)> pinImage;
    std::function<void(const QString& path)> openImageEditor;
    std::function<void(const QString& path)> openTrim;
    // Moves the file to the desktop's trash; a failure is dropped without a message.
    std::function<void(const QString& path)> deleteItem = &CapturePanelActions::moveToTrash;

    static void moveToTrash(const QString& path);
};
