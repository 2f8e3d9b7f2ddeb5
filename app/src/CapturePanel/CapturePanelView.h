#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelActions.h>
#include <QuorlinApp/CapturePanel/CapturePanelCardLayout.h>

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class CapturePanelCardShell;
class CapturePanelDeck;
class CapturePanelHeader;
class CapturePanelSettings;
class CaptureToolContent;
class DeviceDiscoveryCache;
class LectureOverlayToolsMenu;
class LectureToolContent;
class QVBoxLayout;
class RecentCapturesContent;
class RecentCapturesStore;
class RecentFolderButton;
class RecordingQuickContent;

// The capture panel: inside the notched outline, the header over the deck of cards in the user's
// order (lecture tools, capture tiles, record card, recent captures, as the edition offers them).
// It owns the panel's view state (card order, collapsed cards, the card being dragged) and sends
// every command through the action closures it was built with. 400 points wide; as high as the
// window gives it, at most 720.
class CapturePanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 400;
    static constexpr int panelHeight = 720;

    // What the view observes besides the settings: the update checker and the recent captures.
    struct Sources {
        std::function<bool()> hasAvailableUpdate;
        std::function<void()> openAvailableUpdateOrCheck;
        std::function<void()> refreshRecents;
        // The recent captures the recent card shows (none: the card stays empty).
        RecentCapturesStore* recents = nullptr;
        // The microphones the record card offers (none: the card offers none).
        DeviceDiscoveryCache* deviceCache = nullptr;
    };

    CapturePanelView(
        CapturePanelSettings& settings, CapturePanelActions actions, Sources sources, QWidget* parent = nullptr);
    ~CapturePanelView() override;

    const CapturePanelActions& actions() const { return actions_; }
    CapturePanelDeck& deck() const { return *deck_; }
    CapturePanelHeader* header() const { return header_; }
    LectureToolContent* lectureToolContent() const { return lectureContent_; }
    CaptureToolContent* captureToolContent() const { return captureContent_; }
    LectureOverlayToolsMenu* lectureOverlayToolsMenu() const { return overlayMenu_; }
    RecentCapturesContent* recentCompactContent() const { return recentContent_; }
    RecentFolderButton* recentFolderButton() const { return recentFolderButton_; }
    RecordingQuickContent* recordingQuickContent() const { return recordContent_; }
    // The shell of a card, if the deck shows that card.
    CapturePanelCardShell* dashboardCard(CapturePanelCardID card) const;
    // The cards shown, top to bottom.
    QList<CapturePanelCardShell*> shownCards() const;

    // The appearance action: refreshes the recent captures, brings the deck in line with the
    // edition and the texts in line with the language. Runs each time the view is shown.
    void appear();
    // Looks up every text again (the interface language may have changed while it was hidden).
    void refreshTexts();
    // The update checker published a change.
    void refreshUpdateState();

    // The screen under the pointer, or none.
    static QScreen* screenUnderMouse();

    // Where the outline's notch points, in the view's x (none: the centre).
    void setNotchX(std::optional<qreal> x);
    std::optional<qreal> notchX() const { return notchX_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::optional<qreal> notchX_;
    CapturePanelCardShell* makeCard(CapturePanelCardID card);
    void layOutCards();

    CapturePanelSettings& settings_;
    CapturePanelActions actions_;
    Sources sources_;
    CapturePanelDeck* deck_;
    CapturePanelHeader* header_;
    QVBoxLayout* deckLayout_;
    QMap<CapturePanelCardID, CapturePanelCardShell*> cards_;
    LectureToolContent* lectureContent_ = nullptr;
    CaptureToolContent* captureContent_ = nullptr;
    LectureOverlayToolsMenu* overlayMenu_ = nullptr;
    RecentCapturesContent* recentContent_ = nullptr;
    RecentFolderButton* recentFolderButton_ = nullptr;
    RecordingQuickContent* recordContent_ = nullptr;
};
