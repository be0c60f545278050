#pragma once

#include "foundation/api/JSONValue.h"
#include "foundation/records/PhoneLine.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class MacToasts;
class QuorvelSession;

/// The user's own line as the menu-bar menu and the status strip read and change it (do not
/// disturb); the own-line store implements it. Main thread.
class OwnLineSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// None until the line has been read.
    virtual std::optional<PhoneLine> line() const = 0;
    /// A change of the line's settings is being sent.
    virtual bool saving() const = 0;
    /// Sends the changed fields of the line; true on success. A failure is shown as an error
    /// toast (when toasts are given) and gives false.
    virtual QCoro::Task<bool> updateLine(JSONObject fields, QuorvelSession *session, MacToasts *toasts) = 0;

Q_SIGNALS:
    void lineChanged();
    void savingChanged();
};

} // namespace ostrane
