#pragma once

#include <QWidget>

#include <QHash>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QPushButton;
class WindowCapturePickerCard;
class WindowCapturePickerModel;

// The picker's content: a header with the search field, refresh and close, and below it the
// loading state, the error with "Try Again", "No windows to choose from", or the grid of cards,
// one section per display. Cells are 176–220 points wide, as many as fit.
class WindowCapturePickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumCellWidth = 176;
    static constexpr int maximumCellWidth = 220;
    static constexpr int spacing = 14;
    static constexpr int margin = 22;

    enum class State { loading, error, empty, grid };

    explicit WindowCapturePickerView(WindowCapturePickerModel& model, QWidget* parent = nullptr);

    State state() const { return state_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* refreshButton() const { return refresh_; }
    QToolButton* closeButton() const { return close_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    QLabel* errorMessageLabel() const { return errorMessage_; }
    QList<WindowCapturePickerCard*> cards() const { return cards_; }

    // Columns and cell width for a content width (inside the 22-point margins).
    static std::pair<int, int> columnLayout(int contentWidth);

private:
    void refresh(bool contentChanged);
    void rebuildGrid();
    void layoutGrid();
    void thumbnailArrived(int index);
    bool eventFilter(QObject* watched, QEvent* event) override;

    WindowCapturePickerModel& model_;
    State state_ = State::empty;
    QLineEdit* search_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QToolButton* close_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* errorMessage_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QList<QLabel*> titles_;
    QList<WindowCapturePickerCard*> cards_;
    // Which card shows which window, for arriving thumbnails.
    QHash<quint32, QPointer<WindowCapturePickerCard>> cardOf_;
    QTimer* spinner_ = nullptr;
    qreal spinnerPhase_ = 0;
};
