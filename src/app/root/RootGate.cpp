/*
 * Picks the window's screen from plain inputs and names each screen for accessibility. The order
 * of the tests in choose() is the priority.
 */
#include "app/root/RootGate.h"

namespace ostrane::RootGate {

Screen choose(const Inputs &inputs)
{
    // A blocking update wins even during a restore or with a user signed in.
    if (inputs.updateBlocks)
        return Screen::UpdateBlock;
    if (inputs.restoring)
        return Screen::Startup;
    // finishOnWeb counts only without a user; past this line the user can be dereferenced.
    if (!inputs.user)
        return inputs.finishOnWeb ? Screen::FinishOnWeb : Screen::SignIn;
    return servesUser(*inputs.user) ? Screen::MainWindow : Screen::AccountGate;
}

bool servesUser(const QuorvelUser &user)
{
    return user.user_type == u"tenant" && user.tenant.kind == AccountKind::business
        && user.hasService(QuorvelUser::Service::hosted_pbx);
}

QString identifier(Screen screen)
{
    switch (screen) {
    case Screen::UpdateBlock:
        return QStringLiteral("appUpdateBlock");
    case Screen::Startup:
        return QStringLiteral("startupScreen");
    case Screen::SignIn:
        return QStringLiteral("signInScreen");
    case Screen::FinishOnWeb:
        return QStringLiteral("finishOnWebGate");
    case Screen::MainWindow:
        return QStringLiteral("mainWindow");
    case Screen::AccountGate:
        return QStringLiteral("accountGate");
    }
    // There is no default case, so a new Screen value needs its own case: reaching this line is
    // undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace ostrane::RootGate
