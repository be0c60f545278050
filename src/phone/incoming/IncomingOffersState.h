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
/// with what each says and which of its buttons work. Only the first few offers get a card of
/// their own; the others wait as rows of `more`, which the person opens from the cards' "+N
/// more". The panels keep no state of their own. Main thread.
class IncomingOffersState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// The panels shown as cards: the first `shownPanels` offers, in offer order.
    Q_PROPERTY(ostrane::IncomingPanelsModel *panels READ panels CONSTANT)
    /// The panels of the offers after those, in offer order.
    Q_PROPERTY(ostrane::IncomingPanelsModel *more READ more CONSTANT)
    /// How many offers wait in `more`.
    Q_PROPERTY(int moreCount READ moreCount NOTIFY moreCountChanged)

public:
    using Panel = IncomingPanelsModel::Panel;

    /// How many offers show as cards at once: a storm of offers must not build a card each.
    static constexpr qsizetype shownPanels = 2;

    explicit IncomingOffersState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    IncomingPanelsModel *panels() { return &m_panels; }
    IncomingPanelsModel *more() { return &m_more; }
    int moreCount() const { return m_more.rowCount(); }

    /// What the panels read of the coordinator.
    struct Inputs {
        std::optional<QString> answering;
        /// What each caller dialled, by offer id.
        QHash<QString, QString> dialed;
        /// The number of this computer's line.
        std::optional<QString> lineNumber;
        /// The calls in progress and the listen sessions, for the call-waiting strip.
        CallList::Entries calls;
        QHash<QString, coordinator::Listening> listens;
    };

    /// The panels of the offers, given what the coordinator knows.
    static QList<Panel> make(const QList<coordinator::Offer> &offers, const Inputs &inputs);

    /// Decline: the offer leaves at once; never fails towards the caller.
    Q_INVOKABLE void decline(const QString &offerId);
    /// Answer: a task of the application that nothing waits for.
    Q_INVOKABLE void answer(const QString &offerId);
    /// "Hold & answer" on the call-waiting strip: the current call is held (a listen session
    /// ends), and only once the way is clear is the offer answered.
    Q_INVOKABLE void holdAndAnswer(const QString &offerId);
    /// "End & answer": the current call ends, then the offer is answered.
    Q_INVOKABLE void endAndAnswer(const QString &offerId);

Q_SIGNALS:
    void coordinatorChanged();
    void moreCountChanged();

private:
    void read();

    QPointer<MacCallCoordinator> m_coordinator;
    IncomingPanelsModel m_panels;
    IncomingPanelsModel m_more;
};

} // namespace ostrane
