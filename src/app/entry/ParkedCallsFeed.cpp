/*
 * Relays the parked calls of whichever store the hub holds now, moving its signal connection along
 * when the hub changes stores.
 */
#include "app/entry/ParkedCallsFeed.h"

#include "team/hub/MacTenantLive.h"
#include "team/store/ParkedCallsStore.h"

namespace ostrane {

ParkedCallsFeed::ParkedCallsFeed(MacTenantLive *hub, QObject *parent)
    : ParkedCallsSource(parent)
    , m_hub(hub)
{
    connect(hub, &MacTenantLive::parkedChanged, this, [this] {
        follow();
        Q_EMIT rowsChanged();
    });
    follow();
}

ParkedCallsFeed::~ParkedCallsFeed() = default;

void ParkedCallsFeed::follow()
{
    // Without this, a second parkedChanged for the same store would connect twice, and one change
    // would emit rowsChanged twice. On the first run there is no connection yet and this does
    // nothing.
    disconnect(m_rowsWatch);
    if (ParkedCallsStore *store = m_hub ? m_hub->parked() : nullptr)
        m_rowsWatch = connect(store, &ParkedCallsStore::rowsChanged, this, &ParkedCallsSource::rowsChanged);
}

QList<ParkedCall> ParkedCallsFeed::rows() const
{
    ParkedCallsStore *store = m_hub ? m_hub->parked() : nullptr;
    return store ? store->rows() : QList<ParkedCall>();
}

void ParkedCallsFeed::refreshNow()
{
    if (m_hub)
        m_hub->refreshNow({TenantResource::parking});
}

} // namespace ostrane
