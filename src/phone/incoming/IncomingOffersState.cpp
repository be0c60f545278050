/*
 * Mirrors the coordinator's offers into two row models, one for the cards and one for the
 * overflow. A coordinator signal leads to read(), which gathers the inputs, has make() build all
 * panels afresh and splits them between the models. The button methods only pass the offer's id on
 * to the coordinator; what changes there returns through those signals.
 */
#include "phone/incoming/IncomingOffersState.h"

#include "coordinator/CallerWords.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "phone/incoming/IncomingWords.h"

#include <QCoreApplication>

#include <algorithm>

namespace ostrane {

IncomingOffersState::IncomingOffersState(QObject *parent)
    : QObject(parent)
{
}

void IncomingOffersState::setCoordinator(MacCallCoordinator *coordinator)
{
    // These signals cover each value that read() takes from the coordinator; a further input needs
    // its signal added here, or the panels go stale.
    if (!follow(
            m_coordinator, coordinator, this, [this] { read(); }, &MacCallCoordinator::offersChanged,
            &MacCallCoordinator::answeringChanged, &MacCallCoordinator::dialedChanged, &MacCallCoordinator::lineChanged,
            &MacCallCoordinator::callsChanged, &MacCallCoordinator::listensChanged))
        return;
    // Fills the panels at once instead of waiting for the new coordinator's first signal; with a
    // null coordinator it empties them.
    read();
    Q_EMIT coordinatorChanged();
}

void IncomingOffersState::read()
{
    QList<Panel> panels;
    if (m_coordinator) {
        const auto line = m_coordinator->line();
        panels =
            make(m_coordinator->offers(),
                 {m_coordinator->answering(), m_coordinator->dialed(),
                  line ? std::optional(line->number) : std::nullopt, m_coordinator->calls(), m_coordinator->listens()});
    }
    // Taken before the rows are replaced, because moreCount() counts the rows of `m_more`.
    const int waiting = moreCount();
    // first() must not be asked for more than the list holds, hence the minimum. Five offers give
    // two cards and three waiting rows; one offer gives one card and none waiting.
    m_panels.setRows(panels.first(std::min(panels.size(), shownPanels)));
    m_more.setRows(panels.size() > shownPanels ? panels.sliced(shownPanels) : QList<Panel>());
    if (moreCount() != waiting)
        Q_EMIT moreCountChanged();
}

QList<IncomingOffersState::Panel> IncomingOffersState::make(const QList<coordinator::Offer> &offers,
                                                            const Inputs &inputs)
{
    // The names bind by position, so they must follow the member order of Inputs, as must the
    // braced list in read().
    const auto &[answering, dialed, lineNumber, calls, listens] = inputs;
    QList<Panel> panels;
    for (const coordinator::Offer &offer : offers) {
        Panel panel;
        panel.id = offer.id;
        panel.phaseTitle = IncomingWords::phaseTitle(offer.phase);
        panel.ringing = offer.phase == CallBarWords::IncomingPhase::ringing;
        // An offer past ringing keeps `calling` empty.
        if (panel.ringing) {
            const auto called = dialed.constFind(offer.id);
            panel.calling =
                IncomingWords::calling(called != dialed.cend() ? std::optional(*called) : std::nullopt, lineNumber)
                    .value_or(QString());
        }
        const CallParty caller = coordinator::callerWords(offer);
        panel.title = caller.name;
        panel.detail = caller.detail.value_or(QString());
        // While offer B is being answered, B can be neither declined nor answered, and offer A can
        // still be declined but not answered.
        panel.answeringThis = answering == offer.id;
        panel.canDecline = !panel.answeringThis;
        panel.canAnswer = !answering.has_value();
        // Stays empty when no call is current or the offer does not ring.
        panel.waiting = CallWaiting::make(offer, answering, dialed, calls, listens);
        panels.append(panel);
    }
    return panels;
}

// A plain call, whereas the three answering methods below start tasks that have to be detached.
// With the coordinator gone, all four do nothing.
void IncomingOffersState::decline(const QString &offerId)
{
    if (m_coordinator)
        m_coordinator->decline(offerId);
}

void IncomingOffersState::answer(const QString &offerId)
{
    if (m_coordinator)
        detach(m_coordinator->answer(offerId));
}

void IncomingOffersState::holdAndAnswer(const QString &offerId)
{
    if (m_coordinator)
        detach(m_coordinator->holdAndAnswer(offerId));
}

void IncomingOffersState::endAndAnswer(const QString &offerId)
{
    if (m_coordinator)
        detach(m_coordinator->endAndAnswer(offerId));
}

} // namespace ostrane
