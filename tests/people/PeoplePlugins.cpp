// The QML modules the Contacts screen imports, linked statically into the test runner: imported
// once for every test that loads its QML.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ostrane_PeoplePlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ContactsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CoordinatorPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_StartupPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_FoundationPlugin)
