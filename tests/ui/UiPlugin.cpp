// The kit's QML module, linked statically into the test runner: imported once for every test
// that loads QML.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ostrane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_StartupPlugin)
