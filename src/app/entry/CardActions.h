#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace ostrane {

class MacCallCoordinator;

/// What the floating call card's Open the call and End call do in the app: bring the main window
/// forward, and end the call on this computer. Main thread.
class CardActions : public QObject
{
    Q_OBJECT

public:
    /// `bringForward` shows the main window and makes it the active one.
    explicit CardActions(std::function<void()> bringForward, QObject *parent = nullptr);

    /// Open the call: the main window, in front.
    Q_INVOKABLE void showCall();
    /// End call: the call ends on this computer at once.
    Q_INVOKABLE void endCall(const QString &callId, ostrane::MacCallCoordinator *coordinator);

private:
    std::function<void()> m_bringForward;
};

} // namespace ostrane
