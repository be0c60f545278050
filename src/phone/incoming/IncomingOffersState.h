#pragma once

#include "calling/words/CallBarWords.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/Offer.h"
#include "phone/incoming/IncomingPanelsModel.h"

#include <QHash>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The incoming panels of the main window: one per offer of the coordinator, in offer order,
/// with what each says and which of its buttons work. The panels keep no state of their own.
/// Main thread.
class IncomingOffersState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// One panel per offer, in offer order.
    Q_PROPERTY(ostrane::IncomingPanelsModel *panels READ panels CONSTANT)

public:
    using Panel = IncomingPanelsModel::Panel;

    explicit IncomingOffersState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    IncomingPanelsModel *panels() { return &m_panels; }

    /// The panels of the offers, given what the coordinator knows: the offer being answered, what
    /// each caller dialled, and the number of this computer's line.
    static QList<Panel> make(const QList<coordinator::Offer> &offers, const std::optional<QString> &answering,
                             const QHash<QString, QString> &dialed, const std::optional<QString> &lineNumber);

    /// Decline: the offer leaves at once; never fails towards the caller.
    Q_INVOKABLE void decline(const QString &offerId);
    /// Answer: a task of the application that nothing waits for.
    Q_INVOKABLE void answer(const QString &offerId);

Q_SIGNALS:
    void coordinatorChanged();

private:
    void read();

    QPointer<MacCallCoordinator> m_coordinator;
    IncomingPanelsModel m_panels;
};

} // namespace ostrane
