// The QML modules of the settings views, linked statically into the test runner: imported once
// for every test that loads their QML.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ostrane_FoundationPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_StartupPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_OwnLinePlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CoordinatorPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PhonePlugin)
