#pragma once

#include "coordinator/MacCallCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

namespace ostrane {

/// Calling from a Contacts pane: the notice about another call (its text, and whether it
/// stops new calls, which disables the pane's call buttons), and placing a call to a number for
/// the person on show. Follows the coordinator's calls. Main thread.
class PaneCalling : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY changed)
    /// The notice under the pane's header; empty when there is nothing to say.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    /// The notice stops new calls.
    Q_PROPERTY(bool blocks READ blocks NOTIFY changed)

public:
    using QObject::QObject;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QString notice() const;
    bool blocks() const;

    /// Calls `number` for `name` (the desktop contacts' name for the number wins).
    Q_INVOKABLE void call(const QString &number, const QString &name) const;

Q_SIGNALS:
    void changed();

private:
    QPointer<MacCallCoordinator> m_coordinator;
};

} // namespace ostrane
