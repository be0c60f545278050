#pragma once

#include "foundation/records/QuorvelUser.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// Which content fills the main window. The first gate that holds decides: a blocking update,
/// the start-up screen while the saved session is restored, sign-in, the finish-on-the-web step,
/// the main window for an account this app serves, the account notice for every other one.
namespace RootGate {
Q_NAMESPACE
QML_NAMED_ELEMENT(RootGate)

enum class Screen { UpdateBlock, Startup, SignIn, FinishOnWeb, MainWindow, AccountGate };
Q_ENUM_NS(Screen)

/// What the gates read, as plain values, so the choice is a pure function.
struct Inputs {
    bool updateBlocks = false;
    bool restoring = true;
    std::optional<QuorvelUser> user;
    bool finishOnWeb = false;
};

Screen choose(const Inputs &inputs);
/// A user of a business account with the hosted phone service, signed in as the account's
/// own user: the only one the main window is for.
bool servesUser(const QuorvelUser &user);
/// The accessibility identifier of a screen's root item.
QString identifier(Screen screen);

} // namespace RootGate

} // namespace ostrane
