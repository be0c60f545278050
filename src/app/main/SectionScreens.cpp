/*
 * Maps each section, and the call screen, to the resource URL of its QML file through a fixed
 * table.
 */
#include "app/main/SectionScreens.h"

#include <array>
#include <utility>

namespace ostrane::SectionScreens {

namespace {

// One line per section.
constexpr std::array<std::pair<MacShell::Section, const char *>, 7> kScreens{{
    {MacShell::Section::phone, "qrc:/Ostrane/Phone/pane/PhoneView.qml"},
    {MacShell::Section::calls, "qrc:/Ostrane/Calls/screen/MacCallsView.qml"},
    {MacShell::Section::contacts, "qrc:/Ostrane/People/screen/MacContactsView.qml"},
    {MacShell::Section::messages, "qrc:/Ostrane/Conversations/screen/MacMessagesView.qml"},
    {MacShell::Section::voicemail, "qrc:/Ostrane/Mailbox/screen/MacVoicemailView.qml"},
    {MacShell::Section::team, "qrc:/Ostrane/Roster/screen/MacTeamView.qml"},
    {MacShell::Section::settings, "qrc:/Ostrane/Settings/page/MacSettingsView.qml"},
}};

constexpr const char *kCallScreen = "qrc:/Ostrane/Phone/screen/CallScreen.qml";

} // namespace

QUrl of(MacShell::Section section)
{
    // A section missing from the table gives an empty URL, which ScreenLoader shows as nothing.
    // The table's size is written out, so it must grow with a new row; a size larger than the rows
    // would leave entries with a null file name.
    for (const auto &[listed, file] : kScreens) {
        if (listed == section)
            return QUrl(QString::fromLatin1(file));
    }
    return {};
}

QUrl callScreen()
{
    return QUrl(QString::fromLatin1(kCallScreen));
}

} // namespace ostrane::SectionScreens
