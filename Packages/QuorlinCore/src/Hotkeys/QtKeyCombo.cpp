#include "Hotkeys/QtKeyCombo.h"

#include "Hotkeys/HotkeyKeyPress.h"

#include <QHash>

namespace {

// The keys without a character, by Qt key.
std::optional<quint16> specialKeyCode(int key)
{
    static const QHash<int, quint16> codes {
        { Qt::Key_Return, 36 },
        { Qt::Key_Enter, 76 },
        { Qt::Key_Tab, 48 },
        { Qt::Key_Space, 49 },
        { Qt::Key_Backspace, 51 },
        { Qt::Key_Escape, 53 },
        { Qt::Key_Delete, 117 },
        { Qt::Key_Home, 115 },
        { Qt::Key_End, 119 },
        { Qt::Key_PageUp, 116 },
        { Qt::Key_PageDown, 121 },
        { Qt::Key_Left, 123 },
        { Qt::Key_Right, 124 },
        { Qt::Key_Down, 125 },
        { Qt::Key_Up, 126 },
        { Qt::Key_F1, 122 },
        { Qt::Key_F2, 120 },
        { Qt::Key_F3, 99 },
        { Qt::Key_F4, 118 },
        { Qt::Key_F5, 96 },
        { Qt::Key_F6, 97 },
        { Qt::Key_F7, 98 },
        { Qt::Key_F8, 100 },
        { Qt::Key_F9, 101 },
        { Qt::Key_F10, 109 },
        { Qt::Key_F11, 103 },
        { Qt::Key_F12, 111 },
    };
    const auto found = codes.constFind(key);
    if (found == codes.constEnd())
        return std::nullopt;
    return *found;
}

// The US layout's shifted symbols and the key that types each.
std::optional<QChar> unshiftedSymbol(QChar symbol)
{
    static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    static const QString plain = QStringLiteral("`1234567890-=[]\\;',./");
    const qsizetype at = shifted.indexOf(symbol);
    if (at < 0)
        return std::nullopt;
    return plain.at(at);
}

// The virtual key code whose unshifted US text is `text`.
std::optional<quint16> ansiKeyCode(const QString& text)
{
    static const QHash<QString, quint16> codes = [] {
        QHash<QString, quint16> byText;
        for (quint16 code = 0; code < 128; ++code) {
            if (const auto keyText = HotkeyKeyPress::ansiKeyString(code))
                byText.insert(*keyText, code);
        }
        return byText;
    }();
    const auto found = codes.constFind(text);
    if (found == codes.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

std::optional<HotkeyKeyCombo> hotkeyComboForQtKey(QKeyCombination keys)
{
    HotkeyModifiers modifiers;
    const Qt::KeyboardModifiers qt = keys.keyboardModifiers();
    if (qt & Qt::ControlModifier)
        modifiers |= HotkeyModifiers::command();
    if (qt & Qt::ShiftModifier)
        modifiers |= HotkeyModifiers::shift();
    if (qt & Qt::AltModifier)
        modifiers |= HotkeyModifiers::option();
    if (qt & Qt::MetaModifier)
        modifiers |= HotkeyModifiers::control();
    const int key = keys.key();
    if (const auto code = specialKeyCode(key))
        return HotkeyKeyCombo(*code, modifiers);
    if (key <= 0x20 || key >= 0x7f)
        return std::nullopt;
    QChar character { static_cast<char16_t>(key) };
    if (const auto plain = unshiftedSymbol(character)) {
        character = *plain;
        modifiers |= HotkeyModifiers::shift();
    }
    const auto code = ansiKeyCode(QString(character).toUpper());
    if (!code)
        return std::nullopt;
    return HotkeyKeyCombo(*code, modifiers);
}
