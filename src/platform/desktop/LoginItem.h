#pragma once

#include "platform/desktop/DesktopEntry.h"

namespace ostrane {

/// Starting this application at login, the freedesktop.org way: a desktop entry in the user's
/// autostart folder ($XDG_CONFIG_HOME/autostart). Main thread or any one thread at a time.
class LoginItem
{
public:
    explicit LoginItem(DesktopEntry entry);

    /// Writes the entry (true) or removes it (false). Throws ValidationError with the file
    /// system's reason when that fails; removing an entry that is not there succeeds.
    void setEnabled(bool enabled) const;
    bool isEnabled() const;
    /// Where the entry lives.
    QString path() const;

private:
    DesktopEntry m_entry;
};

} // namespace ostrane
