#pragma once

#include "foundation/api/JSONValue.h"
#include "foundation/records/PhoneLine.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class MacToasts;
class QuorvelSession;

/// The user's own line as the main window's strip, the menu-bar menu and the settings read and
/// change it (do not disturb). The own-line settings store implements it. Main thread.
class OwnLineSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("implemented by the own-line store")

public:
    using QObject::QObject;

    /// None until read.
    virtual std::optional<PhoneLine> line() const = 0;
    /// A change of the line settings is being sent.
    virtual bool saving() const = 0;
    /// Sends the changed fields; true on success. A failure shows its error toast (when toasts
    /// are given) and gives false.
    virtual QCoro::Task<bool> updateLine(JSONObject changes, QuorvelSession *session, MacToasts *toasts) = 0;
    /// Turns do not disturb on or off, wherever the person switches it: sends the new value and,
    /// once the server took it, says so in a toast. The result and failures are updateLine's.
    QCoro::Task<bool> switchDoNotDisturb(bool on, QuorvelSession *session, MacToasts *toasts);

Q_SIGNALS:
    void lineChanged();
    void savingChanged();
};

} // namespace ostrane
