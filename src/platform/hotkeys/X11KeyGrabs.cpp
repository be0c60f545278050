/*
 * Holds system-wide key combinations through passive grabs on the X server's root windows. The
 * constructor reads the keyboard and modifier maps once and joins Qt's native event filters;
 * grab() then turns a keysym into keycodes and claims each one in every lock state. Key presses
 * reach nativeEventFilter(), which matches them against m_grabs and calls the handler with the
 * grab's id. The same root windows, keycodes and lockVariants() serve grabbing and ungrabbing, so
 * they must not change in between.
 */
#include "platform/hotkeys/X11KeyGrabs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>

namespace ostrane {

namespace {

constexpr std::uint32_t kSuperL = 0xffeb;
constexpr std::uint32_t kSuperR = 0xffec;
constexpr std::uint32_t kNumLock = 0xff7f;
// The X error code a key grab gets when another client already holds the combination.
constexpr std::uint8_t kBadAccess = 10;
/// Shift, Lock, Control and Mod1 to Mod5: the modifier bits of a key event's state.
constexpr std::uint16_t kModifierBits = 0xff;

// xcb hands out replies and errors allocated with malloc, so they must be freed with free() and
// not delete.
template<typename T>
struct FreeDeleter {
    void operator()(T *pointer) const { std::free(pointer); }
};
template<typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

} // namespace

std::unique_ptr<X11KeyGrabs> X11KeyGrabs::forApplication()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    // Null on other platforms such as Wayland; HotKeys takes a null result as having no X11
    // display.
    auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11KeyGrabs>(x11->connection());
}

X11KeyGrabs::X11KeyGrabs(xcb_connection_t *connection)
    : m_connection(connection)
{
    // A display can have several screens, each with its own root window, and a grab on one does
    // not cover the others.
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); roots.rem; xcb_screen_next(&roots))
        m_roots.append(roots.data->root);
    readKeyboard();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyGrabs::~X11KeyGrabs()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Grab &grab : std::as_const(m_grabs))
        ungrab(grab.keycodes);
    xcb_flush(m_connection);
}

void X11KeyGrabs::readKeyboard()
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    m_minKeycode = setup->min_keycode;
    const auto count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
    const XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr));
    if (mapping) {
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
        m_keysyms = QList<std::uint32_t>(keysyms, keysyms + length);
        m_keysymsPerKeycode = mapping->keysyms_per_keycode;
    }
    const XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    m_modifierKeys = QList<QList<std::uint8_t>>(8);
    if (modifiers) {
        const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        const int perModifier = modifiers->keycodes_per_modifier;
        for (int bit = 0; bit < 8; ++bit) {
            for (int i = 0; i < perModifier; ++i) {
                // Keycode 0 marks an unused slot. With 4 slots per modifier, those of bit 6 (Mod4)
                // are 24 to 27.
                if (const xcb_keycode_t keycode = keycodes[bit * perModifier + i])
                    m_modifierKeys[bit].append(keycode);
            }
        }
    }
    // Super is Mod4 and Num Lock Mod2 on nearly every keyboard map; the map says for sure.
    std::uint16_t super = maskOf(kSuperL) | maskOf(kSuperR);
    // Also the way out when the server gave no maps: Control (4) with Mod4 (64) makes m_modifiers
    // 68.
    if (!super)
        super = XCB_MOD_MASK_4;
    m_modifiers = XCB_MOD_MASK_CONTROL | super;
    m_numLock = maskOf(kNumLock);
}

QList<std::uint8_t> X11KeyGrabs::keycodesOf(std::uint32_t keysym) const
{
    QList<std::uint8_t> keycodes;
    if (m_keysymsPerKeycode <= 0)
        return keycodes;
    for (qsizetype i = 0; i < m_keysyms.size(); ++i) {
        // The table holds a fixed number of keysyms for each keycode in turn: with a minimum of 8
        // and 7 per keycode, index 210 belongs to keycode 8 + 30 = 38. A keysym in several columns
        // of one key is counted once.
        const auto keycode = std::uint8_t(m_minKeycode + i / m_keysymsPerKeycode);
        if (m_keysyms.at(i) == keysym && !keycodes.contains(keycode))
            keycodes.append(keycode);
    }
    return keycodes;
}

std::uint16_t X11KeyGrabs::maskOf(std::uint32_t keysym) const
{
    std::uint16_t mask = 0;
    const QList<std::uint8_t> keycodes = keycodesOf(keysym);
    for (int bit = 0; bit < m_modifierKeys.size(); ++bit) {
        const auto &keys = m_modifierKeys.at(bit);
        if (std::any_of(keys.cbegin(), keys.cend(), [&](std::uint8_t key) { return keycodes.contains(key); }))
            mask |= std::uint16_t(1U << bit);
    }
    return mask;
}

QList<std::uint16_t> X11KeyGrabs::lockVariants() const
{
    // X matches a grab's modifiers exactly, so Caps Lock or Num Lock would defeat a single grab.
    // With 68 and Num Lock on Mod2 (16) the variants are 68, 70, 84 and 86.
    QList<std::uint16_t> variants{m_modifiers, std::uint16_t(m_modifiers | XCB_MOD_MASK_LOCK)};
    if (m_numLock) {
        variants.append(m_modifiers | m_numLock);
        variants.append(m_modifiers | m_numLock | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

X11KeyGrabs::Outcome X11KeyGrabs::grab(std::uint32_t id, std::uint32_t keysym)
{
    // An id holds one grab at most, so an earlier one goes first.
    release(id);
    const QList<std::uint8_t> keycodes = keycodesOf(keysym);
    if (keycodes.isEmpty() || m_roots.isEmpty())
        return Outcome::refused;
    // All requests are queued before the first check, so the wait for the server is not paid once
    // per combination.
    QList<xcb_void_cookie_t> cookies;
    for (const xcb_window_t root : std::as_const(m_roots)) {
        for (const std::uint8_t keycode : keycodes) {
            for (const std::uint16_t modifiers : lockVariants())
                cookies.append(xcb_grab_key_checked(m_connection, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC));
        }
    }
    Outcome outcome = Outcome::grabbed;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        // Taken outranks refused whatever the order: one combination held elsewhere decides the
        // outcome, and a later error cannot change it.
        if (error && outcome != Outcome::taken)
            outcome = error->error_code == kBadAccess ? Outcome::taken : Outcome::refused;
    }
    if (outcome != Outcome::grabbed) {
        // Half a grab would take the key from its holder in some lock states only.
        ungrab(keycodes);
        // xcb only queues the ungrab requests; without a flush they might not reach the server
        // yet.
        xcb_flush(m_connection);
        return outcome;
    }
    m_grabs.append({id, keycodes});
    return outcome;
}

void X11KeyGrabs::release(std::uint32_t id)
{
    const auto found = std::find_if(m_grabs.cbegin(), m_grabs.cend(), [id](const Grab &grab) { return grab.id == id; });
    if (found == m_grabs.cend())
        return;
    ungrab(found->keycodes);
    m_grabs.erase(found);
    // A round trip: once it returns the server has let the keys go, so a program that
    // grabs them next (or this one again) cannot reach the server before the release.
    const XcbReply<xcb_get_input_focus_reply_t> settled(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void X11KeyGrabs::ungrab(const QList<std::uint8_t> &keycodes)
{
    // Releasing a combination this client does not hold does nothing: the holder keeps it.
    for (const xcb_window_t root : std::as_const(m_roots)) {
        for (const std::uint8_t keycode : keycodes) {
            for (const std::uint16_t modifiers : lockVariants())
                xcb_ungrab_key(m_connection, keycode, root, modifiers);
        }
    }
}

bool X11KeyGrabs::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || m_grabs.isEmpty())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit flags events sent with SendEvent; the low seven bits give the type.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // Grabbed presses are reported on the root window; one for another window is left to Qt.
    if (!m_roots.contains(press->event))
        return false;
    // Undoes lockVariants(): 86 comes back to 68, while an added Shift (1) gives 69 and is turned
    // down.
    const std::uint16_t state = press->state & kModifierBits & ~std::uint16_t(XCB_MOD_MASK_LOCK | m_numLock);
    if (state != m_modifiers)
        return false;
    const auto found = std::find_if(m_grabs.cbegin(), m_grabs.cend(),
                                    [press](const Grab &grab) { return grab.keycodes.contains(press->detail); });
    if (found == m_grabs.cend())
        return false;
    // The handler may release grabs, or end this object: nothing of it is touched afterwards.
    const std::uint32_t id = found->id;
    // The copy keeps the handler alive while it runs, even if it ends this object and m_onPress
    // with it.
    if (const auto onPress = m_onPress)
        onPress(id);
    return true;
}

} // namespace ostrane
