#pragma once

#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace ostrane {

/// Blocking one caller from any screen that shows a number, after the confirmation: adds it to
/// the account's blocked numbers (BlockNumber::block) and says so in a toast ("(480) 555-0123 is
/// blocked."), or shows why not as an error toast. The request is held by the application, so
/// it finishes when the asking view goes. The own-line store's list is not read again: the
/// settings show the number after their next load. Main thread.
class BlockCaller : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit BlockCaller(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    /// The confirmation's title: "Block (480) 555-0123?".
    Q_INVOKABLE static QString question(const QString &number);
    Q_INVOKABLE static void block(const QString &number, ostrane::QuorvelSession *session, ostrane::MacToasts *toasts);
    /// The block without a note, then the toast.
    static QCoro::Task<> blockNumber(QString number, QPointer<QuorvelSession> session, QPointer<MacToasts> toasts);
};

} // namespace ostrane
