#pragma once

#include "foundation/session/QuorvelSession.h"
#include "ownline/store/OwnLineStore.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ostrane {

/// What every settings sheet shares: the store it changes, the session and toasts its save
/// uses, the `busy` flag of a running save (which disables the footer's buttons), and the
/// request to close after a successful save. A save reads the form once, at its start; closing
/// the sheet does not stop it. Main thread.
class SheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the settings sheets' states")
    Q_PROPERTY(ostrane::OwnLineStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts READ toasts WRITE setToasts NOTIFY inputsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;

    OwnLineStore *store() const { return m_store; }
    void setStore(OwnLineStore *store);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacToasts *toasts() const { return m_toasts; }
    void setToasts(MacToasts *toasts);
    bool busy() const { return m_busy; }

    /// The Save (or Block) button.
    Q_INVOKABLE void save();
    /// The save itself; true when it went through and the sheet asked to close.
    virtual QCoro::Task<bool> saving() = 0;

Q_SIGNALS:
    void storeChanged();
    void inputsChanged();
    void busyChanged();
    /// The save went through: the sheet closes.
    void dismiss();

protected:
    /// Runs a save's store call, started by `change` once the sheet is busy: busy until the call
    /// ends, and when it went through the sheet asks to close. The call's result.
    QCoro::Task<bool> busyWhile(std::function<QCoro::Task<bool>()> change);
    /// The failure's text as an error toast (none for a cancellation).
    void showError(const std::exception_ptr &failure) const;

private:
    void setBusy(bool busy);

    QPointer<OwnLineStore> m_store;
    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    bool m_busy = false;
};

} // namespace ostrane
