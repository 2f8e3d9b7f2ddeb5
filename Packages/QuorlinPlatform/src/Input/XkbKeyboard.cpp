#include "Input/XkbKeyboard.h"

#include "Input/GlobalInputMonitor.h"
#include "Platform/XcbReply.h"

// xcb/xkb.h names a structure field "explicit"; rename it for C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace {
// The layout of every XKB event's first bytes.
struct XkbAnyEvent {
    uint8_t responseType;
    uint8_t xkbType;
    uint16_t sequence;
    xcb_timestamp_t time;
    uint8_t deviceID;
};

bool keycodeHasKeysym(xkb_keymap* keymap, xcb_keycode_t keycode, std::initializer_list<xkb_keysym_t> wanted)
{
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms);
    for (int i = 0; i < count; ++i) {
        for (const xkb_keysym_t sym : wanted) {
            if (syms[i] == sym)
                return true;
        }
    }
    return false;
}
} // namespace

XkbKeyboard::XkbKeyboard() = default;

XkbKeyboard::~XkbKeyboard()
{
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

bool XkbKeyboard::setUp(xcb_connection_t* connection)
{
    m_connection = connection;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &m_eventBase, nullptr))
        return false;
    m_deviceID = xkb_x11_get_core_keyboard_device_id(connection);
    if (m_deviceID < 0)
        return false;
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!m_context || !reload())
        return false;

    const uint16_t events
        = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP
        | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS
        | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    const uint16_t stateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH
        | XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH
        | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details {};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    const xcb_void_cookie_t cookie = xcb_xkb_select_events_aux_checked(
        connection, static_cast<xcb_xkb_device_spec_t>(m_deviceID), events, 0, 0, mapParts, mapParts, &details);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    if (error)
        return false;
    // A key held past the repeat delay repeats as presses alone, not as a release and a press each
    // time: while one of our grabs is active the keys come as core events, and a made-up release
    // would turn a held hotkey into a second press of it (a pause undone at once). Without this
    // flag a repeat still looks like a fresh press, so a server that refuses it changes nothing else.
    const uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(connection,
        xcb_xkb_per_client_flags(
            connection, static_cast<xcb_xkb_device_spec_t>(m_deviceID), detectable, detectable, 0, 0, 0),
        nullptr));
    return true;
}

bool XkbKeyboard::reload()
{
    xkb_keymap* keymap
        = xkb_x11_keymap_new_from_device(m_context, m_connection, m_deviceID, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return false;
    xkb_state* state = xkb_x11_state_new_from_device(keymap, m_connection, m_deviceID);
    if (!state) {
        xkb_keymap_unref(keymap);
        return false;
    }
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_state = state;
    findModifierMasks();
    return true;
}

void XkbKeyboard::findModifierMasks()
{
    m_altMask = XCB_MOD_MASK_1;
    m_superMask = XCB_MOD_MASK_4;
    m_numLockMask = XCB_MOD_MASK_2;
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping)
        return;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    bool altFound = false;
    bool superFound = false;
    bool numLockFound = false;
    // Rows 3 to 7 are Mod1 to Mod5; the first row that holds the key wins.
    for (int row = 3; row < 8; ++row) {
        const auto mask = static_cast<uint16_t>(1u << row);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[row * perModifier + i];
            if (keycode == 0)
                continue;
            if (!altFound && keycodeHasKeysym(m_keymap, keycode, { XKB_KEY_Alt_L, XKB_KEY_Alt_R })) {
                m_altMask = mask;
                altFound = true;
            }
            if (!superFound && keycodeHasKeysym(m_keymap, keycode, { XKB_KEY_Super_L, XKB_KEY_Super_R })) {
                m_superMask = mask;
                superFound = true;
            }
            if (!numLockFound && keycodeHasKeysym(m_keymap, keycode, { XKB_KEY_Num_Lock })) {
                m_numLockMask = mask;
                numLockFound = true;
            }
        }
    }
    if (!numLockFound)
        m_numLockMask = 0;
}

bool XkbKeyboard::isXkbEvent(const xcb_generic_event_t* event) const
{
    return m_eventBase != 0 && (event->response_type & 0x7f) == m_eventBase;
}

bool XkbKeyboard::handleEvent(const xcb_generic_event_t* event)
{
    if (!isXkbEvent(event))
        return false;
    const auto* any = reinterpret_cast<const XkbAnyEvent*>(event);
    if (any->deviceID != m_deviceID)
        return false;
    switch (any->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
        if (notify->changed & XCB_XKB_NKN_DETAIL_KEYCODES)
            return reload();
        return false;
    }
    case XCB_XKB_MAP_NOTIFY:
        return reload();
    case XCB_XKB_STATE_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        xkb_state_update_mask(m_state, notify->baseMods, notify->latchedMods, notify->lockedMods,
            static_cast<xkb_layout_index_t>(notify->baseGroup), static_cast<xkb_layout_index_t>(notify->latchedGroup),
            static_cast<xkb_layout_index_t>(notify->lockedGroup));
        return false;
    }
    default:
        return false;
    }
}

quint32 XkbKeyboard::heldModifiers() const
{
    if (!m_state)
        return 0;
    const xkb_mod_mask_t mask = xkb_state_serialize_mods(
        m_state, static_cast<xkb_state_component>(XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LATCHED));
    quint32 bits = 0;
    if (mask & XCB_MOD_MASK_CONTROL)
        bits |= GlobalInputModifier::ctrl;
    if (mask & XCB_MOD_MASK_SHIFT)
        bits |= GlobalInputModifier::shift;
    if (mask & m_altMask)
        bits |= GlobalInputModifier::alt;
    if (mask & m_superMask)
        bits |= GlobalInputModifier::super;
    return bits;
}

QString XkbKeyboard::layoutText(xcb_keycode_t keycode) const
{
    if (!m_state)
        return QString();
    const xkb_mod_mask_t mods = xkb_state_serialize_mods(m_state, XKB_STATE_MODS_EFFECTIVE);
    const xkb_layout_index_t layout = xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE);
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> translation(xkb_state_new(m_keymap), &xkb_state_unref);
    if (!translation)
        return QString();
    xkb_state_update_mask(translation.get(), mods & XCB_MOD_MASK_SHIFT, 0, mods & XCB_MOD_MASK_LOCK, 0, 0, layout);
    char buffer[64] = {};
    const int length = xkb_state_key_get_utf8(translation.get(), keycode, buffer, sizeof buffer);
    if (length <= 0)
        return QString();
    return QString::fromUtf8(buffer, qMin<int>(length, static_cast<int>(sizeof buffer) - 1));
}

uint16_t XkbKeyboard::coreMask(quint32 modifierBits) const
{
    uint16_t mask = 0;
    if (modifierBits & GlobalInputModifier::ctrl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifierBits & GlobalInputModifier::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifierBits & GlobalInputModifier::alt)
        mask |= m_altMask;
    if (modifierBits & GlobalInputModifier::super)
        mask |= m_superMask;
    return mask;
}
