#include <QuorlinPlatform/Input/KeyPositionTable.h>

#include <gtest/gtest.h>

TEST(KeyPositionTable, MapsAnsiPositionsToXKeycodesBothWays)
{
    struct Case {
        quint16 virtualKeyCode;
        quint8 xKeycode;
    } cases[] = {
        { 0, 38 }, // A
        { 1, 39 }, // S
        { 6, 52 }, // Z
        { 13, 25 }, // W
        { 21, 13 }, // 4
        { 27, 20 }, // -
        { 49, 65 }, // Space
        { 53, 9 }, // Escape
        { 123, 113 }, // Left
        { 124, 114 }, // Right
        { 122, 67 }, // F1
        { 111, 96 }, // F12
        { 92, 81 }, // keypad 9
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyPositionTable::xKeycode(c.virtualKeyCode), std::optional<quint8>(c.xKeycode)) << c.virtualKeyCode;
        EXPECT_EQ(KeyPositionTable::virtualKeyCodeForXKeycode(c.xKeycode), std::optional<quint16>(c.virtualKeyCode))
            << int(c.xKeycode);
    }
}

TEST(KeyPositionTable, ModifierKeysAndUnknownCodesHaveNoPosition)
{
    for (const quint8 modifier : { quint8(37), quint8(50), quint8(64), quint8(133), quint8(66), quint8(77) })
        EXPECT_FALSE(KeyPositionTable::virtualKeyCodeForXKeycode(modifier)) << int(modifier);
    EXPECT_FALSE(KeyPositionTable::xKeycode(52)); // no key at that position
    EXPECT_FALSE(KeyPositionTable::xKeycode(500));
    EXPECT_FALSE(KeyPositionTable::virtualKeyCodeForXKeycode(3));
}
