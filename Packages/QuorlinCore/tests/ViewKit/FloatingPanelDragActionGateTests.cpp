#include <QuorlinCore/ViewKit/FloatingPanelDragActionGate.h>

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

using Kind = FloatingPanelDragActionGate::Kind;

struct Step {
    Kind kind;
    QPointF at;
};

// Feeds the steps to a fresh gate; returns what it says about the last one.
bool lastSuppressed(std::initializer_list<Step> steps)
{
    FloatingPanelDragActionGate gate(4);
    bool suppressed = false;
    for (const Step& step : steps)
        suppressed = gate.shouldSuppress(step.kind, step.at);
    return suppressed;
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& local, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(FloatingPanelDragActionGate, OnlyTheReleaseAfterMoreThanFourPointsIsSwallowed)
{
    struct Case {
        const char* name;
        std::initializer_list<Step> steps;
        bool suppressed;
    };
    const Case cases[] = {
        {"a click", {{Kind::leftDown, {100, 100}}, {Kind::leftUp, {100, 100}}}, false},
        {"3,2 away", {{Kind::leftDown, {100, 100}}, {Kind::leftDragged, {103, 102}}, {Kind::leftUp, {103, 102}}},
            false},
        {"exactly 4", {{Kind::leftDown, {100, 100}}, {Kind::leftDragged, {104, 100}}, {Kind::leftUp, {104, 100}}},
            false},
        {"4,1 away", {{Kind::leftDown, {100, 100}}, {Kind::leftDragged, {104, 101}}, {Kind::leftUp, {104, 101}}}, true},
        {"out and back",
            {{Kind::leftDown, {100, 100}}, {Kind::leftDragged, {130, 100}}, {Kind::leftDragged, {100, 100}},
                {Kind::leftUp, {100, 100}}},
            true},
        {"release without a press", {{Kind::leftUp, {100, 100}}}, false},
        {"drag without a press", {{Kind::leftDragged, {200, 200}}, {Kind::leftUp, {200, 200}}}, false},
        {"other events pass", {{Kind::leftDown, {100, 100}}, {Kind::leftDragged, {150, 100}}, {Kind::other, {0, 0}}},
            false},
        {"next press starts afresh",
            {{Kind::leftDown, {100, 100}}, {Kind::leftDragged, {150, 100}}, {Kind::leftUp, {150, 100}},
                {Kind::leftDown, {100, 100}}, {Kind::leftUp, {100, 100}}},
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lastSuppressed(c.steps), c.suppressed);
    }
}

TEST(FloatingPanelDragActionGate, ReadsRealMouseEventsAndIgnoresOtherButtons)
{
    FloatingPanelDragActionGate gate(4);
    const auto mouse = [](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        return QMouseEvent(type, QPointF(), global, button, buttons, Qt::NoModifier);
    };
    auto right = mouse(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(gate.shouldSuppress(&right));
    EXPECT_FALSE(gate.mouseDownScreenLocation().has_value());

    // Qt events of one pointing device share their point: make each just before it is read.
    auto down = mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(gate.shouldSuppress(&down));
    auto drag = mouse(QEvent::MouseMove, {20, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(gate.shouldSuppress(&drag));
    EXPECT_TRUE(gate.didDragBeyondClickThreshold());
    QWheelEvent wheel(
        QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_FALSE(gate.shouldSuppress(&wheel));
    auto up = mouse(QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(gate.shouldSuppress(&up));
    EXPECT_FALSE(gate.mouseDownScreenLocation().has_value());
}

TEST(FloatingPanelDragActionGate, ButtonOfTheInstalledPanelClicksUnlessThePanelWasDragged)
{
    QWidget panel;
    panel.setGeometry(50, 50, 200, 100);
    auto* button = new QPushButton(QStringLiteral("Stop"), &panel);
    button->setGeometry(10, 10, 100, 40);
    panel.show();
    FloatingPanelDragActionGate gate(4, &panel);
    gate.install(&panel);
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    // Moved by exactly 4 points: a click.
    sendMouse(button, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    sendMouse(button, QEvent::MouseMove, {24, 20}, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, {24, 20}, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 1);

    // Moved by more: the release is swallowed and the button lets go without clicking.
    sendMouse(button, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    sendMouse(button, QEvent::MouseMove, {24, 21}, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, {24, 21}, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(button->isDown());

    // The next press clicks again.
    sendMouse(button, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 2);
}
