/*
 * Turns a main-window section into its strings by plain lookup, keeping no state. The order of the
 * list in numbered() decides the digit that shortcut() gives, so moving an entry changes the
 * users' keys.
 */
#include "shell/state/RailSections.h"

namespace ostrane::RailSections {

QList<MacShell::Section> numbered()
{
    using S = MacShell::Section;
    return {S::phone, S::calls, S::contacts, S::messages, S::voicemail, S::team};
}

QString symbol(MacShell::Section section)
{
    switch (section) {
    case MacShell::Section::phone:
        return QStringLiteral("phone");
    case MacShell::Section::calls:
        return QStringLiteral("clock.arrow.circlepath");
    case MacShell::Section::contacts:
        return QStringLiteral("person.crop.square");
    case MacShell::Section::messages:
        return QStringLiteral("bubble.left.and.bubble.right");
    case MacShell::Section::voicemail:
        return QStringLiteral("recordingtape");
    case MacShell::Section::team:
        return QStringLiteral("person.2");
    case MacShell::Section::settings:
        return QStringLiteral("gearshape");
    }
    // With no default label above, a compiler's switch warning can point out a new section that
    // lacks a symbol; such a value gives an empty string.
    return {};
}

QString shortcut(MacShell::Section section)
{
    // Calls sits at index 1 and so gives Ctrl+2; a section outside the list gives -1 and takes the
    // comma.
    const qsizetype position = numbered().indexOf(section);
    if (position < 0)
        return QStringLiteral("Ctrl+,");
    return QStringLiteral("Ctrl+") + QString::number(position + 1);
}

QString identifier(MacShell::Section section)
{
    return QStringLiteral("section") + MacShell::title(section);
}

} // namespace ostrane::RailSections
