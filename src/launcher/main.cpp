// The program: the one-instance claim, the crash handler and the window with the start-up
// screen, on Qt Quick alone (no QML yet); once that window's first frame is on screen it makes the
// QML engine, loads the rest of the app (ostrane_app.so, beside the program) and hands it both.

#include "foundation/core/BundleInfo.h"
#include "foundation/core/OwnModule.h"
#include "launcher/AppStartup.h"
#include "launcher/StartupEngine.h"
#include "platform/crash/CrashHandler.h"
#include "platform/instance/SingleInstance.h"
#include "startup/StartupWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

Q_LOGGING_CATEGORY(lcLauncher, "ostrane.launcher")

namespace {

using AppStart = QObject *(*)(QQuickWindow *window, QQmlEngine *engine, const QStringList *arguments);
using AppOpen = void (*)(QObject *app, const QStringList *arguments);

/// Why the app cannot start goes to the log and to the person (in place of the start-up
/// window), and the program ends with a failure once the person has read it.
void failToStart(QQuickWindow *window, const QString &reason)
{
    qCCritical(lcLauncher).noquote() << reason;
    window->hide();
    QMessageBox message(QMessageBox::Critical, QStringLiteral("Ostrane could not start"),
                        QStringLiteral("A part of the app is missing or damaged. Install the app again to repair it."),
                        QMessageBox::Ok);
    message.setDetailedText(reason);
    message.exec();
    QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    ostrane::AppStartup::prepareProcess();
    QApplication app(argc, argv);
    ostrane::AppStartup::describeApplication();

    // One running application per user: a later start (the desktop handing over a phone link)
    // passes its arguments on and ends, with no window shown.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const ostrane::BundleInfo bundle = ostrane::BundleInfo::load();
    ostrane::SingleInstance instance(QDBusConnection::sessionBus(),
                                     ostrane::SingleInstance::busName(bundle.reverseDomain()));
    if (instance.claim() == ostrane::SingleInstance::Claim::running)
        return instance.handOver(arguments) ? 0 : 1;

    // A crash of this run leaves its report for the next signed-in run to deliver.
    const QString bundleID = bundle.text(QStringLiteral("CFBundleIdentifier"));
    ostrane::CrashHandler::install(ostrane::CrashHandler::folderFor(bundleID),
                                   ostrane::CrashHandler::identityOf(bundle));

    // The app takes the engine and the window over once it is loaded.
    ostrane::StartupEngine engine;
    std::unique_ptr<QQuickWindow> window = std::make_unique<ostrane::StartupWindow>();
    window->show();

    std::unique_ptr<QObject> running;
    // After the first frame's own work, not inside it.
    QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, &app,
        [&] {
            const QString path =
                QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("ostrane_app.so"));
            // Its symbols are offered to the modules loaded after it: the media module takes our
            // code from it.
            const auto entry = [&path](const char *name) {
                return ostrane::own_module::load(QStringLiteral("app library"), path, name,
                                                 QLibrary::ExportExternalSymbolsHint);
            };
            const ostrane::own_module::Entry start = entry("ostrane_app_start");
            const ostrane::own_module::Entry open = entry("ostrane_app_open");
            if (!start.function || !open.function) {
                failToStart(window.get(), start.function ? open.error : start.error);
                return;
            }
            // The QML engine, and with it Qt Quick's QML types, come with the app, after the
            // window's first frame (unless a screen reader came first).
            running.reset(
                reinterpret_cast<AppStart>(start.function)(window.release(), engine.take().release(), &arguments));
            if (!running) {
                qCCritical(lcLauncher) << "the app could not make its window";
                QCoreApplication::exit(1);
                return;
            }
            QObject::connect(&instance, &ostrane::SingleInstance::opened, running.get(),
                             [launched = running.get(), opens = reinterpret_cast<AppOpen>(open.function)](
                                 const QStringList &handed) { opens(launched, &handed); });
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));

    const int status = QApplication::exec();
    running.reset();
    window.reset();
    return status;
}
