#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "foundation/models/KeyedListModel.h"
#include "foundation/session/QuorvelSession.h"
#include "history/waiting/WaitingCaller.h"
#include "ui/toasts/MacToasts.h"

#include <QDateTime>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

class CallHistoryStore;

/// The call-back strip at the head of the call list: the first three callers still waiting for
/// a call back, as the store works them out, each with its label and when it was missed, keyed
/// by number. Marks a caller handled (with an undo in the confirming toast) and calls one back.
/// Main thread.
class WaitingCallersModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Calls screen")

public:
    enum Role { NumberRole = Qt::UserRole + 1, LabelRole, MissedRole, CallBackTitleRole };
    Q_ENUM(Role)

    static constexpr int shownCallers = 3;

    explicit WaitingCallersModel(QObject *parent = nullptr);
    ~WaitingCallersModel() override;

    void setStore(CallHistoryStore *store);
    void setSession(QuorvelSession *session);
    void setToasts(MacToasts *toasts);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Marks the caller of that row handled; a toast confirms it with an undo, or shows why not.
    Q_INVOKABLE void markHandled(int row);
    /// Calls the caller of that row back, named by its label unless the address book knows it.
    Q_INVOKABLE void callBack(int row, ostrane::MacCallCoordinator *coordinator);

    /// The name of a waiting caller: the caller label of its newest call whose name has a
    /// letter, else its number formatted.
    static QString label(const WaitingCaller &caller);
    /// What follows "Missed ": "today at 9:05 AM" for a time on today's date here, else
    /// "Monday at 4:30 PM", both read in `zone`.
    static QString missedTimeText(const QDateTime &at, const QTimeZone &zone,
                                  const QDateTime &now = QDateTime::currentDateTime());

private:
    void follow();
    /// The options name the zone every "Missed …" is read in: every row may read anew.
    void reread();

    QPointer<CallHistoryStore> m_store;
    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    QList<WaitingCaller> m_callers;
};

} // namespace ostrane
