/*
 * Builds the application around the launcher's window: the constructor creates and connects the
 * parts, start() puts the content in the window and passes on the first arguments, and
 * openArguments() forwards those of later starts.
 */
#include "app/entry/LaunchedApp.h"

#include "app/entry/DunmarraMacApp.h"
#include "app/entry/MacDelegate.h"
#include "foundation/core/BundleInfo.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/instance/EndSignals.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "ui/style/Theme.h"

namespace ostrane {

LaunchedApp::LaunchedApp(QQuickWindow *window, std::unique_ptr<QQmlEngine> engine)
    : m_appearance(std::make_unique<DesktopAppearance>())
{
    // The appearance is the first member, so it is destroyed last and outlives the application
    // that the theme draws.
    Theme::followDesktop(m_appearance.get());
    m_app = std::make_unique<DunmarraMacApp>(
        std::make_unique<MacDelegate>(std::make_shared<SecretServiceKeychain>(), BundleInfo::load().reverseDomain()));
    // Adoption has to come before start(), or showWindow() would make a second window.
    m_app->adoptWindow(window, std::move(engine));
    m_endSignals = std::make_unique<EndSignals>();
    connect(m_endSignals.get(), &EndSignals::requested, m_app.get(), &DunmarraMacApp::endRequested);
}

LaunchedApp::~LaunchedApp() = default;

bool LaunchedApp::start(const QStringList &arguments)
{
    if (!m_app->showWindow())
        return false;
    // The card gets a function, not a pointer, because the main window can be closed and built
    // anew during the run.
    m_app->delegate()->applicationDidFinishLaunching([app = m_app.get()] { return app->window(); });
    // The desktop starts the app with a phone link to open as its argument.
    m_app->openArguments(arguments);
    return true;
}

void LaunchedApp::openArguments(const QStringList &arguments)
{
    m_app->openArguments(arguments);
}

} // namespace ostrane
