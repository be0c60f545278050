#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>

struct xcb_connection_t;

namespace ostrane {

/// Passive key grabs on the root windows of an X11 display, through the connection the
/// application already holds, and the presses of grabbed keys picked out of its event stream.
/// X11 has no registry of global shortcuts: the first client to grab a key combination holds it,
/// and a second one is refused with BadAccess. Each combination is grabbed with every state of
/// Caps Lock and Num Lock, which X counts as modifiers. Main thread.
class X11KeyGrabs : public QAbstractNativeEventFilter
{
public:
    enum class Outcome {
        grabbed,
        /// another client holds the combination
        taken,
        /// the keyboard has no such key, or the server refused for another reason
        refused,
    };

    /// The grabs of the running application's X11 connection; none where the application
    /// has none (a Wayland session without XWayland, the offscreen platform).
    static std::unique_ptr<X11KeyGrabs> forApplication();
    /// Presses are read from the application's event stream: only grabs on the application's
    /// own connection report them (tests hold keys on connections of their own).
    explicit X11KeyGrabs(xcb_connection_t *connection);
    ~X11KeyGrabs() override;
    X11KeyGrabs(const X11KeyGrabs &) = delete;
    X11KeyGrabs &operator=(const X11KeyGrabs &) = delete;

    /// Grabs Control-Super with the key of the keysym under `id`; a combination that fails
    /// for any of its lock states is released again and not held at all.
    Outcome grab(std::uint32_t id, std::uint32_t keysym);
    /// Releases what was grabbed under `id`; the keys are free for others when it returns.
    void release(std::uint32_t id);

    /// Called with the id of a grabbed combination when it is pressed.
    void setOnPress(std::function<void(std::uint32_t id)> onPress) { m_onPress = std::move(onPress); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab {
        std::uint32_t id = 0;
        QList<std::uint8_t> keycodes;
    };

    void readKeyboard();
    QList<std::uint8_t> keycodesOf(std::uint32_t keysym) const;
    std::uint16_t maskOf(std::uint32_t keysym) const;
    QList<std::uint16_t> lockVariants() const;
    void ungrab(const QList<std::uint8_t> &keycodes);

    xcb_connection_t *m_connection;
    QList<std::uint32_t> m_roots;
    /// The keyboard map: keysymsPerKeycode entries per keycode from minKeycode on.
    QList<std::uint32_t> m_keysyms;
    int m_keysymsPerKeycode = 0;
    std::uint8_t m_minKeycode = 0;
    /// Keycodes per modifier bit (Shift, Lock, Control, Mod1 … Mod5).
    QList<QList<std::uint8_t>> m_modifierKeys;
    std::uint16_t m_modifiers = 0;
    std::uint16_t m_numLock = 0;
    QList<Grab> m_grabs;
    std::function<void(std::uint32_t)> m_onPress;
};

} // namespace ostrane
