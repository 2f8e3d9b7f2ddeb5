#pragma once

#include <QStringList>

#include <QtGlobal>

// A set of the four hotkey modifiers over a 32-bit raw value. The members keep the bit values of
// the stored shortcut model (command 1, shift 2, option 4, control 8); on Linux they are the keys
// Ctrl, Shift, Alt and Super in that order (Command → Ctrl, Option → Alt, Control → Super).
class HotkeyModifiers {
public:
    static constexpr quint32 commandBit = 1;
    static constexpr quint32 shiftBit = 2;
    static constexpr quint32 optionBit = 4;
    static constexpr quint32 controlBit = 8;

    constexpr HotkeyModifiers() = default;
    constexpr explicit HotkeyModifiers(quint32 rawValue)
        : m_rawValue(rawValue)
    {
    }

    static constexpr HotkeyModifiers command() { return HotkeyModifiers(commandBit); }
    static constexpr HotkeyModifiers shift() { return HotkeyModifiers(shiftBit); }
    static constexpr HotkeyModifiers option() { return HotkeyModifiers(optionBit); }
    static constexpr HotkeyModifiers control() { return HotkeyModifiers(controlBit); }

    constexpr quint32 rawValue() const { return m_rawValue; }
    constexpr bool isEmpty() const { return m_rawValue == 0; }
    constexpr bool contains(HotkeyModifiers member) const
    {
        return (m_rawValue & member.m_rawValue) == member.m_rawValue;
    }
    constexpr bool isSubset(HotkeyModifiers other) const { return (m_rawValue & ~other.m_rawValue) == 0; }
    constexpr bool isSuperset(HotkeyModifiers other) const { return other.isSubset(*this); }
    constexpr bool isDisjoint(HotkeyModifiers other) const { return (m_rawValue & other.m_rawValue) == 0; }

    constexpr HotkeyModifiers operator|(HotkeyModifiers other) const
    {
        return HotkeyModifiers(m_rawValue | other.m_rawValue);
    }
    constexpr HotkeyModifiers operator&(HotkeyModifiers other) const
    {
        return HotkeyModifiers(m_rawValue & other.m_rawValue);
    }
    constexpr HotkeyModifiers operator^(HotkeyModifiers other) const
    {
        return HotkeyModifiers(m_rawValue ^ other.m_rawValue);
    }
    constexpr HotkeyModifiers operator-(HotkeyModifiers other) const
    {
        return HotkeyModifiers(m_rawValue & ~other.m_rawValue);
    }
    constexpr HotkeyModifiers& operator|=(HotkeyModifiers other)
    {
        m_rawValue |= other.m_rawValue;
        return *this;
    }
    constexpr HotkeyModifiers& operator&=(HotkeyModifiers other)
    {
        m_rawValue &= other.m_rawValue;
        return *this;
    }
    constexpr HotkeyModifiers& operator-=(HotkeyModifiers other)
    {
        m_rawValue &= ~other.m_rawValue;
        return *this;
    }
    constexpr void insert(HotkeyModifiers member) { m_rawValue |= member.m_rawValue; }
    constexpr void remove(HotkeyModifiers member) { m_rawValue &= ~member.m_rawValue; }
    constexpr bool operator==(const HotkeyModifiers&) const = default;

    // The names of the held members in key-caption order, the same as the labels': Ctrl, Alt,
    // Shift, Super.
    QStringList captionKeys() const;
    // The names of the held members in shortcut-label order: Ctrl, Alt, Shift, Super (command,
    // option, shift, control), the order the fixed shortcut labels use ("Ctrl+Shift+S").
    QStringList labelKeys() const;

    // The Linux names of the four keys.
    static QString commandName() { return QStringLiteral("Ctrl"); }
    static QString shiftName() { return QStringLiteral("Shift"); }
    static QString optionName() { return QStringLiteral("Alt"); }
    static QString controlName() { return QStringLiteral("Super"); }

private:
    quint32 m_rawValue = 0;
};

// "Ctrl+Shift+S": the label keys and the key's own text joined with "+".
QString hotkeyLabel(HotkeyModifiers modifiers, const QString& key);
// "Ctrl", "Shift", "S": the label keys followed by the key's own text.
QStringList hotkeyLabels(HotkeyModifiers modifiers, const QString& key);
