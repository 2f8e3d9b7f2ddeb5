#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class AppSettings;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The standby-screen editor of the bottom bar's options popover: Reset, the five templates in two
// columns, the title, message and footer fields (title and message with a font-size stepper) and
// the closing note. It keeps nothing: every keystroke and click writes the settings at once, so
// the audience display follows while typing, and every change of the settings (a template, the
// preferences' own editor) shows here in place without disturbing the caret. Texts are plain.
class PresentationStandbyEditor : public QWidget {
    Q_OBJECT
public:
    explicit PresentationStandbyEditor(AppSettings& settings, QWidget* parent = nullptr);

    static constexpr int editorWidth = 340;

    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* messageEditor() const { return message_; }
    QLineEdit* footerField() const { return footer_; }
    QAbstractButton* resetButton() const { return reset_; }
    const QList<QAbstractButton*>& templateButtons() const { return templates_; }
    // The template buttons shown marked.
    QList<QString> activeTemplateIds() const;

    struct Stepper {
        QAbstractButton* minus = nullptr;
        QLabel* reading = nullptr;
        QAbstractButton* plus = nullptr;
    };
    const Stepper& titleStepper() const { return titleStepper_; }
    const Stepper& messageStepper() const { return messageStepper_; }
    // The footer row has no stepper.
    bool footerHasStepper() const { return false; }

    // Shows the settings as they are now.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Stepper makeStepper(std::function<double()> read, std::function<void(double)> write, double lower, double upper,
        double defaultValue);
    QWidget* fieldHeader(const QString& caption, const Stepper* stepper);
    void scheduleRefresh();

    AppSettings& settings_;
    QAbstractButton* reset_ = nullptr;
    QList<QAbstractButton*> templates_;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLineEdit* footer_ = nullptr;
    Stepper titleStepper_;
    Stepper messageStepper_;
    QList<std::function<void()>> refreshers_;
    bool refreshPending_ = false;
    bool writing_ = false;
};
