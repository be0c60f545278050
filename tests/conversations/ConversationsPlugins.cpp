// The QML modules the Messages screen and the window's command menus import, linked statically
// into the test runner: imported once for every test that loads its QML.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ostrane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ConversationsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_MailboxPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_VoicemailPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CallsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_TranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PhonePlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PeoplePlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ContactsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_TeamPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CoordinatorPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_StartupPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_FoundationPlugin)
