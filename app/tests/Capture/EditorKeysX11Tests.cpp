// The keys of our editors, typed as a teacher types them while drawing: in the annotation editor
// Ctrl+Z undoes, Ctrl+Shift+Z redoes (the magnifier's shortcut elsewhere), Ctrl++ and Ctrl+0 zoom
// and Ctrl+S asks where to save (pass-through elsewhere), in English and in Korean; in the video
// trim editor I, O, Ctrl+K and Space edit and play and Escape closes it, while drawing goes on.
// No drawing key or global shortcut acts on them meanwhile, and the magnifier's shortcut acts again
// once the annotation editor has lost the keyboard. In one launch, with the real global input
// monitor (the keys are read and grabbed as in the running application).
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/App/CaptureStartup.h>
#include <QuorlinApp/Capture/CaptureCommands.h>
#include <QuorlinApp/Capture/CaptureFileWindows.h>
#include <QuorlinApp/Controller/ModeController.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorWindow.h>
#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimWindow.h>
#include <QuorlinRecordingKit/VideoTrim/TrimEditorModel.h>

#include "LavfiClip.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using namespace X11Test::Keycodes;

// The keys the hotkey manager keeps from the focused window, as it last applied them on the server.
class AppliedGrabs {
public:
    explicit AppliedGrabs(HotkeyManager& hotkeys)
        : applied_(hotkeys.swallowedCombos())
    {
        QObject::connect(&hotkeys, &HotkeyManager::grabsChanged, &hotkeys,
            [this, &hotkeys] { applied_ = hotkeys.swallowedCombos(); });
    }
    bool holds(const HotkeyKeyCombo& combo) const { return applied_.contains(combo); }

private:
    QList<HotkeyKeyCombo> applied_;
};

QFileDialog* visibleFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// What drawing holds, which no key typed at an editor may change.
struct DrawingState {
    OverlayMode mode;
    DrawingTool tool;
    QColor colour;
    bool passthrough;
    bool operator==(const DrawingState&) const = default;
};

DrawingState drawingState(AppDelegate& delegate)
{
    const AppSettings& settings = *delegate.settings();
    return { settings.mode(), settings.drawTool(), settings.drawColor(),
        delegate.modeController().isDrawingPointerPassthroughActive() };
}

std::string describeDrawing(const DrawingState& state)
{
    return QStringLiteral("mode=%1 tool=%2 colour=%3 passthrough=%4")
        .arg(rawValue(state.mode), rawValue(state.tool), state.colour.name())
        .arg(state.passthrough)
        .toStdString();
}

// One key typed at an editor and what it must have done there.
struct EditorKey {
    const char* name;
    QList<int> modifiers;
    int key;
    std::function<bool()> done;
};

// Types each key at the editor that has the keyboard: each does its editor's work, and drawing
// stays as it was.
void typeAtEditor(AppDelegate& delegate, const QList<EditorKey>& keys)
{
    for (const EditorKey& key : keys) {
        SCOPED_TRACE(key.name);
        const DrawingState before = drawingState(delegate);
        ASSERT_TRUE(X11Test::typeKeyCombination(key.modifiers, key.key));
        EXPECT_TRUE(QuorlinTest::waitUntil(key.done)) << "the editor did not act on its key";
        // A global or drawing key acts on the next turns of the event loop: a little time for one
        // to show.
        QTest::qWait(300);
        EXPECT_EQ(drawingState(delegate), before) << describeDrawing(before) << " became " << describeDrawing(drawingState(delegate));
    }
}

} // namespace

TEST(EditorKeysX11, AnEditorsKeysAreItsOwnWhileItHasTheKeyboard)
{
    QUORLIN_REQUIRE_X11();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString board = dir.filePath(QStringLiteral("Lesson Board.png"));
    QImage picture(480, 320, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    ASSERT_TRUE(picture.save(board));
    const QString clip = dir.filePath(QStringLiteral("Lesson Clip.mp4"));
    ASSERT_TRUE(writeLavfiClip(clip, QStringLiteral("testsrc2=s=320x240:r=30:d=8")));

    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    HotkeyManager& hotkeys = delegate.hotkeyManager();
    AppliedGrabs grabs(hotkeys);
    const HotkeyKeyCombo magnifier = keyCombo(GlobalModeShortcut::zoom);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return grabs.holds(magnifier); })) << "the global shortcuts were never grabbed";
    CaptureFileWindows& files = delegate.capture().captures().fileWindows();

    settings.setMode(OverlayMode::draw);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.modeController().controlDrawingWindow() != nullptr; }));

    // The annotation editor, in each language.
    for (const AppLanguage language : { AppLanguage::english, AppLanguage::korean }) {
        SCOPED_TRACE(rawValue(language).toStdString());
        settings.setLanguage(language);
        const qsizetype open = files.annotationEditorWindows().size();
        files.openAnnotationEditor(QUrl::fromLocalFile(board), false);
        ASSERT_EQ(files.annotationEditorWindows().size(), open + 1);
        AnnotationEditorWindow* editor = files.annotationEditorWindows().last();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return editor->isActiveWindow() && X11Test::focusedWindowTitleContains(editor->windowTitle());
        })) << "the editor has no keyboard";
        // Its redo is its own: the magnifier's shortcut lets the key through to it.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !grabs.holds(magnifier); }))
            << "Ctrl+Shift+Z stays grabbed while the editor has the keyboard";

        AnnotationEditorModel& model = editor->model();
        AnnotationItem item;
        item.shape = AnnotationShapes::Rect { QRectF(40, 40, 120, 80) };
        item.color = Qt::red;
        model.addItem(item);
        ASSERT_EQ(model.items().size(), 1);
        AnnotationCanvasView* canvas = editor->canvas();
        ASSERT_NE(canvas, nullptr);

        const QList<EditorKey> keys {
            { "undo", { controlKey }, zKey, [&] { return model.items().isEmpty(); } },
            { "redo", { controlKey, shiftKey }, zKey, [&] { return model.items().size() == 1; } },
            { "zoom in", { controlKey, shiftKey }, equalKey, [&] { return canvas->zoomScale() > 1.01; } },
            { "fit", { controlKey }, zeroKey, [&] { return canvas->zoomScale() < 1.01; } },
            { "save", { controlKey }, sKey, [&] { return visibleFileDialog() != nullptr; } },
        };
        ASSERT_NO_FATAL_FAILURE(typeAtEditor(delegate, keys));
        QFileDialog* save = visibleFileDialog();
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return save->isActiveWindow(); }));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([] { return visibleFileDialog() == nullptr; }));
        EXPECT_EQ(settings.mode(), OverlayMode::draw) << "Escape in the save dialog ended drawing";
        EXPECT_TRUE(editor->isVisible()) << "Escape in the save dialog closed the editor";
    }

    // The video trim editor takes the keyboard from the annotation editor: the magnifier's shortcut
    // is global again, the trim editor's keys are its own.
    files.openTrim(QUrl::fromLocalFile(clip));
    ASSERT_EQ(files.videoTrimWindows().size(), 1);
    RecordingTrimWindow* trim = files.videoTrimWindows().first();
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return trim->isActiveWindow() && X11Test::focusedWindowTitleContains(trim->windowTitle()); }))
        << "the trim editor has no keyboard";
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return grabs.holds(magnifier); }))
        << "Ctrl+Shift+Z is not global again once the annotation editor lost the keyboard";
    TrimEditorModel& model = trim->model();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.duration() > 7.5; })) << "the clip was not read";
    const auto seekTo = [&](double t) {
        model.seek(t);
        return QuorlinTest::waitUntil([&] { return std::abs(model.currentTime() - t) < 0.3; });
    };
    ASSERT_TRUE(seekTo(2));
    const QList<EditorKey> trimKeys {
        { "set IN", {}, iKey, [&] { return std::abs(model.trimIn() - 2) < 0.3; } },
    };
    ASSERT_NO_FATAL_FAILURE(typeAtEditor(delegate, trimKeys));
    ASSERT_TRUE(seekTo(6));
    ASSERT_NO_FATAL_FAILURE(typeAtEditor(
        delegate, { { "set OUT", {}, oKey, [&] { return std::abs(model.trimOut() - 6) < 0.3; } } }));
    ASSERT_TRUE(seekTo(4));
    ASSERT_NO_FATAL_FAILURE(typeAtEditor(delegate,
        { { "insert cut", { controlKey }, kKey, [&] { return model.cuts().size() == 1; } },
            { "play", {}, spaceKey, [&] { return model.isPlaying(); } },
            { "pause", {}, spaceKey, [&] { return !model.isPlaying(); } } }));

    // The trim editor binds no Ctrl+Shift+Z: the magnifier comes on.
    ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey, shiftKey }, zKey));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return settings.mode() == OverlayMode::zoom; }))
        << "the magnifier's shortcut did not act once no editor bound it";

    // Escape closes the trim editor and leaves drawing on.
    settings.setMode(OverlayMode::draw);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.mode() == OverlayMode::draw && trim->isActiveWindow(); }));
    ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return files.videoTrimWindows().isEmpty(); }))
        << "Escape did not close the trim editor";
    QTest::qWait(300);
    EXPECT_EQ(settings.mode(), OverlayMode::draw) << "Escape in the trim editor ended drawing";

    settings.setMode(OverlayMode::none);
    delegate.applicationWillTerminate();
}
