#pragma once

#include <QString>

#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// The X keyboard as the global input monitor needs it, read through XKB (xkbcommon-x11): the
// keymap and the server's current modifier and layout state, which modifier masks the Alt, Super
// and Num Lock keys sit on, and the text of a key in the current layout. Used on the monitor's
// thread only.
class XkbKeyboard {
public:
    XkbKeyboard();
    ~XkbKeyboard();
    XkbKeyboard(const XkbKeyboard&) = delete;
    XkbKeyboard& operator=(const XkbKeyboard&) = delete;

    // Sets up XKB on the connection, loads the keymap and state of the core keyboard and asks for
    // the keyboard's change and state events. False when the server offers no usable XKB.
    bool setUp(xcb_connection_t* connection);

    // Handles an event of the XKB extension (any other event is ignored). True when the keymap
    // was reloaded, so that every grab must be made again.
    bool handleEvent(const xcb_generic_event_t* event);
    bool isXkbEvent(const xcb_generic_event_t* event) const;

    // GlobalInputModifier bits of the modifiers held or latched now (not the locks).
    quint32 heldModifiers() const;
    // The key's text with only Shift and Caps Lock of the current state applied, in the current
    // layout; may be empty or a control character.
    QString layoutText(xcb_keycode_t keycode) const;
    // The core modifier mask of GlobalInputModifier bits.
    uint16_t coreMask(quint32 modifierBits) const;
    // The core mask of Num Lock (0 when no key sits on one).
    uint16_t numLockMask() const { return m_numLockMask; }

private:
    bool reload();
    void findModifierMasks();

    xcb_connection_t* m_connection = nullptr;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    int32_t m_deviceID = -1;
    uint8_t m_eventBase = 0;
    uint16_t m_altMask = XCB_MOD_MASK_1;
    uint16_t m_superMask = XCB_MOD_MASK_4;
    uint16_t m_numLockMask = XCB_MOD_MASK_2;
};
