#pragma once

#include "calling/words/CallBarWords.h"
#include "coordinator/Offer.h"

#include <QHash>
#include "coordinator/MacCallCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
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
    /// One map per offer: `id`, `phaseTitle`, `ringing`, `calling` (the header's "Calling …",
    /// empty when none), `title`, `detail`, `answeringThis`, `canDecline`, `canAnswer`.
    Q_PROPERTY(QVariantList panels READ panels NOTIFY panelsChanged)

public:
    /// What one panel shows.
    struct Panel {
        QString id;
        QString phaseTitle;
        bool ringing = false;
        QString calling;
        QString title;
        QString detail;
        bool answeringThis = false;
        bool canDecline = false;
        bool canAnswer = false;
        bool operator==(const Panel &) const = default;
    };

    explicit IncomingOffersState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QVariantList panels() const;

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
    void panelsChanged();

private:
    void read();

    QPointer<MacCallCoordinator> m_coordinator;
    QList<Panel> m_panels;
};

} // namespace ostrane
