#pragma once

#include <QuorlinCore/Lecture/LectureTheme.h>

#include <QPointer>
#include <QScreen>
#include <QWidget>

class LectureBackdropSettingsProviding;
class LectureBackdropView;

// One display's lecture backdrop: a frameless window over the whole screen, below the drawing
// windows, that never takes the pointer or the keyboard focus and shows on every workspace. It
// paints the lecture theme (LectureBackdropView); the backdrop of the audience display is raised
// to the audience-output level while a presentation runs.
//
// Without a compositing manager a see-through backdrop (the transparent theme) cuts itself away
// with an empty shape instead of painting clear, which would show black. The backdrop repaints
// after every change of the settings object and when the page it shows has been rendered.
// GUI thread only.
class LectureBackdropWindow : public QWidget {
    Q_OBJECT
public:
    // The settings must outlive the window.
    LectureBackdropWindow(LectureBackdropSettingsProviding* settings, QScreen* screen);
    ~LectureBackdropWindow() override;

    quint32 displayID() const { return displayID_; }
    QScreen* targetScreen() const { return screen_; }
    LectureBackdropView* backdropView() const { return view_; }

    void applyTheme(LectureTheme theme);
    // Output: the audience-output level; otherwise the backdrop level. Always click-through.
    void setPresentationOutput(bool output);
    bool isPresentationOutput() const;
    // Covers the screen again, takes its display identifier and makes new chalk dust.
    void fit(QScreen* screen);
    void refreshForPageChange();
    // Brings the shape in line with what the view paints (see-through without a compositor).
    void refreshShape();

private:
    void scheduleRefresh();
    void followLoader();

    LectureBackdropSettingsProviding* settings_;
    LectureBackdropView* view_;
    QPointer<QScreen> screen_;
    quint32 displayID_ = 0;
    bool refreshQueued_ = false;
};
