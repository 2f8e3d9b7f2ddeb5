#include "Modal/QuorlinModalRouter.h"

#include "Localization/L.h"
#include "Modal/FileDialogSizing.h"
#include "Tooltips/CapturePanelTooltipBridge.h"
#include "Windows/WindowLevel.h"
#include "Windows/WindowRoles.h"
#include "Windows/WindowStacker.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Hooks {
    QuorlinModalRouter::RunAlertHook runAlert;
    QuorlinModalRouter::RunPanelHook runPanel;
    QuorlinModalRouter::BeginPanelHook beginPanel;
    QuorlinModalRouter::BeginSheetPanelHook beginSheetPanel;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

// Brings the dialog to the front and activates it once it is on screen. It has no meta-object of
// its own (qobject_cast and findChild<FrontOnShow*> cannot tell it apart from any other child), so
// a dialog finds its filter by the object name.
class FrontOnShow : public QObject {
public:
    static constexpr auto objectNameText = "quorlinFrontOnShow";

    explicit FrontOnShow(QWidget* dialog)
        : QObject(dialog)
        , dialog_(dialog)
    {
        setObjectName(QLatin1String(objectNameText));
        dialog->installEventFilter(this);
    }

    static bool isInstalledOn(const QWidget* dialog)
    {
        return dialog->findChild<QObject*>(QLatin1String(objectNameText), Qt::FindDirectChildrenOnly) != nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialog_ && event->type() == QEvent::Show) {
            QTimer::singleShot(0, dialog_, [dialog = dialog_] {
                if (!dialog || !dialog->isVisible())
                    return;
                WindowStacker::shared().orderFront(dialog);
                WindowStacker::shared().activate(dialog);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> dialog_;
};

// The default path's frontmost state around one dialog; `orderFront`: bring it forward on show.
std::shared_ptr<WindowStacker::LevelRestore> enterFrontmostState(QWidget* dialog, QWidget* exclusion, bool orderFront)
{
    CapturePanelTooltipBridge::hide();
    auto& stacker = WindowStacker::shared();
    QList<QWidget*> exclusions;
    if (exclusion)
        exclusions.append(exclusion);
    auto restore = std::make_shared<WindowStacker::LevelRestore>(stacker.beginModalState(dialog, exclusions));
    stacker.setOnAllWorkspaces(dialog, true);
    if (orderFront && !FrontOnShow::isInstalledOn(dialog))
        new FrontOnShow(dialog);
    return restore;
}

// Runs the dialog to its end in the frontmost state and returns its result.
int execFrontmost(QDialog& dialog)
{
    WindowRoles::letToolsWorkBeside(dialog);
    const auto restore = enterFrontmostState(&dialog, nullptr, true);
    const int result = dialog.exec();
    restore->restore();
    return result;
}

// Opens the dialog with the modality and returns at once; the frontmost state (without
// `exclusion`) lasts until the dialog finishes, then the completion gets its result.
void openFrontmost(
    QDialog& dialog, QWidget* exclusion, Qt::WindowModality modality, QuorlinModalRouter::Completion completion)
{
    auto restore = enterFrontmostState(&dialog, exclusion, false);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        &dialog, &QDialog::finished, &dialog, [restore, connection, completion = std::move(completion)](int result) {
            QObject::disconnect(*connection);
            restore->restore();
            if (completion)
                completion(result);
        });
    dialog.setWindowModality(modality);
    dialog.open();
}

// A long informative text (a server's release notes) scrolls inside the alert, so that the
// alert and its buttons stay on the screen. It shows in a plain text view, which lays out its
// text once and draws only the lines in sight: a word-wrapped label of a hundred thousand
// characters was laid out anew for every size the dialog's layout asked about (seconds of a
// frozen alert).
void keepOnScreen(QMessageBox& box)
{
    constexpr qsizetype longText = 1200;
    constexpr qsizetype manyLines = 16;
    const QString text = box.informativeText();
    if (text.size() < longText && text.count(QLatin1Char('\n')) < manyLines)
        return;
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid)
        return;
    const int index = grid->indexOf(label);
    if (index < 0)
        return;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    // The message box keeps its label: it stays, out of sight and out of the layout.
    label->hide();
    label->clear();
    auto* view = new QPlainTextEdit(&box);
    view->setObjectName(QStringLiteral("quorlinAlertScroll"));
    view->setFrameShape(QFrame::NoFrame);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The buttons keep the keyboard: Return and Escape answer the alert.
    view->setFocusPolicy(Qt::ClickFocus);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The alert's own background, as the label had.
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    view->document()->setDocumentMargin(0);
    view->setPlainText(text);
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 600;
    view->setMinimumHeight(std::min(200, available / 3));
    view->setMaximumHeight(available / 2);
    view->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
    grid->addWidget(view, row, column, rowSpan, columnSpan);
}

// An alert of a short text is as wide as a comfortable line of text, and never narrower than its
// window's title with the window manager's icon and buttons beside it: left to itself, the box
// takes the width of its text and leaves its title no more room than the title's own width (a
// short refusal in Korean left "Qu…in" of "Quorlin" in the title bar).
void keepTitleWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QFontMetrics text(box.font());
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // What a title bar holds beside its text: an icon and three buttons, with their margins.
    constexpr int decorations = 160;
    const int width = std::max(
        text.averageCharWidth() * 44, QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 2 + decorations);
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() * 9 / 10 : width;
    grid->addItem(new QSpacerItem(std::min(width, available), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
}

// The position of the alert's button that changes nothing (see QuorlinAlert::cancelButton).
std::optional<qsizetype> cancelButtonOf(const QuorlinAlert& description, const QStringList& titles)
{
    if (description.cancelButton)
        return *description.cancelButton >= 0 && *description.cancelButton < titles.size() ? description.cancelButton
                                                                                           : std::nullopt;
    // Our Cancel, whatever the language it was put in.
    static const QStringList cancelTitles { QStringLiteral("취소"), QStringLiteral("Cancel"), QStringLiteral("បោះបង់") };
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (cancelTitles.contains(titles.at(i).trimmed()))
            return i;
    }
    if (titles.size() == 1)
        return 0;
    if (titles.size() == 2)
        return 1;
    return std::nullopt;
}

}  // namespace

QuorlinModalRouter::RunAlertHook QuorlinModalRouter::runAlert()
{
    return hooks().runAlert;
}

void QuorlinModalRouter::setRunAlert(RunAlertHook hook)
{
    hooks().runAlert = std::move(hook);
}

QuorlinModalRouter::RunPanelHook QuorlinModalRouter::runPanel()
{
    return hooks().runPanel;
}

void QuorlinModalRouter::setRunPanel(RunPanelHook hook)
{
    hooks().runPanel = std::move(hook);
}

QuorlinModalRouter::BeginPanelHook QuorlinModalRouter::beginPanel()
{
    return hooks().beginPanel;
}

void QuorlinModalRouter::setBeginPanel(BeginPanelHook hook)
{
    hooks().beginPanel = std::move(hook);
}

QuorlinModalRouter::BeginSheetPanelHook QuorlinModalRouter::beginSheetPanel()
{
    return hooks().beginSheetPanel;
}

void QuorlinModalRouter::setBeginSheetPanel(BeginSheetPanelHook hook)
{
    hooks().beginSheetPanel = std::move(hook);
}

int QuorlinModalRouter::exec(QMessageBox& alert)
{
    if (const auto hook = hooks().runAlert)
        return hook(alert);
    return execFrontmost(alert);
}

int QuorlinModalRouter::exec(QFileDialog& panel)
{
    // Every file dialog of ours is Qt's own, sized for its texts, whoever runs it.
    FileDialogSizing::prepare(panel);
    if (const auto hook = hooks().runPanel)
        return hook(panel);
    return execFrontmost(panel);
}

void QuorlinModalRouter::open(QFileDialog& panel, Completion completion)
{
    FileDialogSizing::prepare(panel);
    if (const auto hook = hooks().beginPanel) {
        hook(panel, std::move(completion));
        return;
    }
    openFrontmost(panel, nullptr, Qt::ApplicationModal, std::move(completion));
}

void QuorlinModalRouter::openSheet(QFileDialog& panel, QWidget* parent, Completion completion)
{
    FileDialogSizing::prepare(panel);
    if (const auto hook = hooks().beginSheetPanel) {
        hook(panel, parent, std::move(completion));
        return;
    }
    if (parent && panel.parentWidget() != parent)
        panel.setParent(parent, panel.windowFlags() | Qt::Dialog);
    openFrontmost(panel, parent, Qt::WindowModal, std::move(completion));
}

int QuorlinModalRouter::alert(const QuorlinAlert& description, QWidget* parent)
{
    QMessageBox box(parent);
    switch (description.style) {
    case QuorlinAlert::Style::informational:
        box.setIcon(QMessageBox::Information);
        break;
    case QuorlinAlert::Style::warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case QuorlinAlert::Style::critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(description.title);
    box.setInformativeText(description.text);
    // The texts may carry outside words (a server's release notes): never read them as markup.
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);

    const QStringList titles = description.buttons.isEmpty()
        ? QStringList {L::t(QStringLiteral("확인"), QStringLiteral("OK"))}
        : description.buttons;
    // The first button is the default (Return). Escape answers the cancel button alone: it is the
    // only one in the rejecting role, so that no other button is taken for it, and without one
    // Escape and the window's close button do nothing.
    const std::optional<qsizetype> cancel = cancelButtonOf(description, titles);
    std::vector<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const auto role = i == 0 && titles.size() == 1 ? QMessageBox::AcceptRole
            : i == cancel                              ? QMessageBox::RejectRole
            : i == 0                                   ? QMessageBox::AcceptRole
                                                       : QMessageBox::ActionRole;
        QPushButton* button = box.addButton(titles.at(i), role);
        if (i == 0)
            box.setDefaultButton(button);
        buttons.push_back(button);
    }
    if (cancel)
        box.setEscapeButton(buttons.at(size_t(*cancel)));
    keepOnScreen(box);
    keepTitleWhole(box);

    const int hookOrExec = exec(box);
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked)
            return QuorlinAlert::firstButtonReturn + static_cast<int>(i);
    }
    return hookOrExec;
}

QStringList QuorlinModalRouter::runOpenPanel(
    const QString& caption, const QString& directory, const QStringList& nameFilters, bool allowsMultipleSelection)
{
    QFileDialog panel(nullptr, caption, directory);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!nameFilters.isEmpty())
        panel.setNameFilters(nameFilters);
    if (exec(panel) != QDialog::Accepted)
        return {};
    return panel.selectedFiles();
}

std::optional<QString> QuorlinModalRouter::runOpenDirectoryPanel(const QString& caption, const QString& directory)
{
    QFileDialog panel(nullptr, caption, directory);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    if (exec(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

std::optional<QString> QuorlinModalRouter::runSavePanel(
    const QString& caption, const QString& directory, const QString& suggestedName, const QStringList& nameFilters)
{
    QFileDialog panel(nullptr, caption, directory);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    if (!nameFilters.isEmpty())
        panel.setNameFilters(nameFilters);
    if (!suggestedName.isEmpty())
        panel.selectFile(suggestedName);
    if (exec(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}
