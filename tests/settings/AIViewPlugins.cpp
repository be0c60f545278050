// The QML modules of the AI consent views, linked statically into the test runner: imported once
// for every test that loads their QML.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ostrane_FoundationPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_SettingsPlugin)
