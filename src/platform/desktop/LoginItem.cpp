/*
 * Turns start at login on or off by writing or deleting one desktop entry file. No flag is cached:
 * isEnabled() and setEnabled() both work out path() anew and go by the disk, so a change made by
 * another program counts too.
 */
#include "platform/desktop/LoginItem.h"

#include "platform/desktop/DesktopFiles.h"

#include "foundation/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace ostrane {

LoginItem::LoginItem(DesktopEntry entry)
    : m_entry(std::move(entry))
{
}

QString LoginItem::path() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + m_entry.fileName();
}

bool LoginItem::isEnabled() const
{
    return QFile::exists(path());
}

void LoginItem::setEnabled(bool enabled) const
{
    const QString file = path();
    if (enabled) {
        DesktopFiles::write(file, m_entry.text({}, true));
        return;
    }
    QFile entry(file);
    if (entry.exists() && !entry.remove())
        throw ValidationError(QStringLiteral("Couldn't remove the login item: ") + entry.errorString());
}

} // namespace ostrane
