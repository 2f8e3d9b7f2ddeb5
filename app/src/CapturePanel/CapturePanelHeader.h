#pragma once

#include <QWidget>

#include <functional>

class FittedText;
class HeaderActionButton;
class HeaderPillButton;
class QLabel;
class QuorlinHeaderLogo;

// The strip at the top of the capture panel: the logo, the edition's name with its one-line
// description, the Update pill while a newer release is known, and the More, Preferences and Quit
// buttons. It keeps no state of its own.
class CapturePanelHeader : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> showContextMenu;
        std::function<void()> openPreferences;
        std::function<void()> quit;
        // Whether the update checker knows a newer release, and what the pill then does.
        std::function<bool()> hasAvailableUpdate;
        std::function<void()> openAvailableUpdateOrCheck;
    };

    explicit CapturePanelHeader(Actions actions, QWidget* parent = nullptr);

    // Shows or hides the pill as the update checker says now.
    void refreshUpdatePill();
    // Looks up the edition's texts and the help texts again.
    void refreshTexts();

    QString titleText() const;
    QString subtitleText() const;
    HeaderPillButton* updatePill() const { return updatePill_; }
    QuorlinHeaderLogo* logo() const { return logo_; }
    QList<HeaderActionButton*> actionButtons() const { return { moreButton_, preferencesButton_, quitButton_ }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Actions actions_;
    QuorlinHeaderLogo* logo_;
    FittedText* title_;
    FittedText* subtitle_;
    HeaderPillButton* updatePill_;
    HeaderActionButton* moreButton_;
    HeaderActionButton* preferencesButton_;
    HeaderActionButton* quitButton_;
};
