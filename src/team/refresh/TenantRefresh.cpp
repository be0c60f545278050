/*
 * Keeps one slot of state per resource: events such as a demand, a hint, an attach or a start set
 * marks in it and call schedule. That function turns the marks into the next read time and arms a
 * timer or goes straight to beginRead; runRead awaits the installed read, and finish records the
 * outcome and schedules again. Staleness runs beside this loop on a second timer per slot. A read
 * installed after start waits for the next such event.
 */
#include "team/refresh/TenantRefresh.h"

#include "calling/timing/SyncScheduler.h"
#include "calling/timing/SyncTimer.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Detach.h"

#include <QPointer>

#include <array>
#include <limits>

namespace ostrane {

namespace {

constexpr double kStaleAfter = 15;
// Indexed by the number of earlier failures, capped at 3: waits of 2, 5, 10, 30, then 30 again.
constexpr std::array<double, 4> kRetryDelays{2, 5, 10, 30};

/// How long after the start of the previous read a hinted change is read.
double followUpDelay(TenantResource resource)
{
    return resource == TenantResource::parking ? 1.8 : 4.5;
}

} // namespace

// The clock and random source are called unchecked, so both must be set; an empty std::function
// would throw.
TenantRefresh::TenantRefresh(std::shared_ptr<SyncScheduler> scheduler, Clock now, Unit unit, QObject *parent)
    : QObject(parent)
    , m_scheduler(std::move(scheduler))
    , m_now(std::move(now))
    , m_unit(std::move(unit))
    , m_watching([] { return true; })
    , m_onStale([](TenantResource, bool) {})
{
    for (Slot &each : m_slots)
        each.jitter = m_unit();
}

TenantRefresh::~TenantRefresh()
{
    for (Slot &each : m_slots) {
        cancel(each.timer);
        cancel(each.graceTimer);
    }
}

void TenantRefresh::cancel(std::unique_ptr<SyncTimer> &timer)
{
    if (timer)
        timer->invalidate();
    timer.reset();
}

void TenantRefresh::setRead(TenantResource resource, Read read)
{
    slot(resource).read = std::move(read);
}

void TenantRefresh::setWatching(std::function<bool()> watching)
{
    m_watching = watching ? std::move(watching) : [] { return true; };
}

void TenantRefresh::setOnStale(std::function<void(TenantResource, bool)> onStale)
{
    m_onStale = onStale ? std::move(onStale) : [](TenantResource, bool) {};
}

double TenantRefresh::pollingPeriod(TenantResource resource) const
{
    switch (resource) {
    case TenantResource::parking:
        return m_attached ? 30 : 2;
    case TenantResource::queues:
        if (!m_watching())
            return 60;
        return m_attached ? 30 : 5;
    case TenantResource::phones:
        return 60;
    case TenantResource::calls:
    case TenantResource::directory:
    case TenantResource::ownLines:
    case TenantResource::ownAgent:
        break;
    }
    return m_attached ? 30 : 5;
}

// Recomputes the wait from scratch, in order of rank: urgent, retry, change, polling. A hint
// during a backoff therefore cannot bring the retry forward, while refreshNow can.
void TenantRefresh::schedule(TenantResource resource)
{
    Slot &s = slot(resource);
    cancel(s.timer);
    if (!m_running || s.demand <= 0 || s.reading || s.refused || !s.read)
        return;
    // A parking read begun at 100 s and hinted at 100.5 s is due again at 101.8 s; hinted at 110
    // s, it is overdue and starts at once. With jitter 0.5, a 30 s period becomes 28.5 s.
    double due = 0;
    const double now = m_now();
    if (s.urgent)
        due = now;
    else if (s.retryAt)
        due = *s.retryAt;
    else if (s.dirty || !s.lastSuccess)
        due = s.lastStart ? *s.lastStart + followUpDelay(resource) : -std::numeric_limits<double>::infinity();
    else
        due = *s.lastSuccess + pollingPeriod(resource) * (1 - 0.1 * s.jitter);
    const double delay = due - now;
    if (delay <= 0) {
        beginRead(resource);
        return;
    }
    s.timer = m_scheduler->after(delay, [self = QPointer(this), resource] {
        if (self)
            self->beginRead(resource);
    });
}

void TenantRefresh::beginRead(TenantResource resource)
{
    Slot &s = slot(resource);
    if (!s.read || !m_running || s.reading)
        return;
    const double t = m_now();
    s.timer.reset(); // fired, or about to be replaced: nothing of it runs any more
    s.reading = true;
    // Cleared before the read starts: a hint or refresh arriving while it runs sets the marks
    // again, and finish then schedules another read.
    s.dirty = false;
    s.urgent = false;
    s.lastStart = t;
    // Failed reads leave this set, so the 15 s count from the first read of the series, not from
    // the latest retry.
    if (!s.pendingSince) {
        s.pendingSince = t;
        cancel(s.graceTimer);
        s.graceTimer = m_scheduler->after(kStaleAfter, [self = QPointer(this), resource, t] {
            if (self)
                self->graceExpired(resource, t);
        });
    }
    detach(runRead(resource, m_generation, s.read));
}

QCoro::Task<> TenantRefresh::runRead(TenantResource resource, quint64 generation, Read read)
{
    QPointer self(this);
    std::exception_ptr error;
    try {
        co_await read();
    } catch (...) {
        error = std::current_exception();
    }
    // The await may outlast this object or a stop. After a restart the number differs, so a late
    // result cannot clear the reading mark of a newer read.
    if (!self || self->m_generation != generation)
        co_return;
    self->finish(resource, error);
}

void TenantRefresh::finish(TenantResource resource, const std::exception_ptr &error)
{
    Slot &s = slot(resource);
    s.reading = false;
    bool withdrawStale = false;
    if (error) {
        s.dirty = true;
        if (isRefusal(error)) {
            s.refused = true;
        } else {
            s.retryAt = m_now() + kRetryDelays[std::size_t(std::min(s.failures, 3))];
            ++s.failures;
        }
    } else {
        // Judged before pendingSince is reset below; afterwards the answer would be false.
        withdrawStale = isStale(resource);
        s.lastSuccess = m_now();
        s.failures = 0;
        s.retryAt.reset();
        s.pendingSince.reset();
        cancel(s.graceTimer);
        s.jitter = m_unit();
    }
    if (withdrawStale)
        m_onStale(resource, false);
    schedule(resource);
}

// The start time identifies the series: a timer armed for an earlier one finds another value, or
// none, and stays silent.
void TenantRefresh::graceExpired(TenantResource resource, double startedAt)
{
    const Slot &s = slot(resource);
    if (s.pendingSince && *s.pendingSince == startedAt)
        m_onStale(resource, true);
}

bool TenantRefresh::isStale(TenantResource resource) const
{
    const Slot &s = slot(resource);
    return s.pendingSince && m_now() - *s.pendingSince >= kStaleAfter;
}

bool TenantRefresh::isRefusal(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        return e.status() >= 400 && e.status() < 500 && e.status() != 408 && e.status() != 429;
    } catch (...) {
        return false;
    }
}

void TenantRefresh::demand(TenantResource resource)
{
    Slot &s = slot(resource);
    if (++s.demand != 1)
        return;
    s.dirty = true;
    s.urgent = true;
    schedule(resource);
}

// A read still out is left to finish and record its result; schedule then stops at the zero
// demand.
void TenantRefresh::release(TenantResource resource)
{
    Slot &s = slot(resource);
    if (s.demand <= 0)
        return;
    if (--s.demand == 0)
        cancel(s.timer);
}

void TenantRefresh::refreshNow(TenantResource resource)
{
    Slot &s = slot(resource);
    s.dirty = true;
    s.urgent = true;
    schedule(resource);
}

void TenantRefresh::hint(const QStringList &kinds)
{
    // Collected first, so a resource named by several kinds is scheduled once: "calls" and
    // "agents" together mark the queues a single time.
    std::array<bool, kTenantResources.size()> marked{};
    const auto mark = [&marked](TenantResource r) { marked[std::size_t(r)] = true; };
    for (const QString &kind : kinds) {
        if (kind == u"extensions") {
            mark(TenantResource::directory);
            mark(TenantResource::ownLines);
            mark(TenantResource::phones);
        } else if (kind == u"parking") {
            mark(TenantResource::parking);
        } else if (kind == u"calls" || kind == u"queues") {
            mark(TenantResource::queues);
        } else if (kind == u"agents") {
            mark(TenantResource::queues);
            mark(TenantResource::ownAgent);
        }
    }
    for (const TenantResource r : kTenantResources) {
        if (!marked[std::size_t(r)])
            continue;
        slot(r).dirty = true;
        schedule(r);
    }
}

void TenantRefresh::setAttached(bool attached, bool resumed)
{
    m_attached = attached;
    // An attach that did not resume may have missed events, so all resources are marked changed;
    // otherwise only the polling period differs, and the waits are recomputed for it.
    for (const TenantResource r : kTenantResources) {
        if (attached && !resumed)
            slot(r).dirty = true;
        schedule(r);
    }
}

void TenantRefresh::start()
{
    m_running = true;
    for (const TenantResource r : kTenantResources) {
        Slot &s = slot(r);
        s.dirty = true;
        // Outranks a retry time left from before a stop, so the first read after a start does not
        // wait out an old backoff.
        s.urgent = true;
        s.refused = false;
        schedule(r);
        if (isStale(r))
            m_onStale(r, true);
    }
}

// Demand counts stay untouched, which lets start resume the reads without the views asking again.
void TenantRefresh::stop()
{
    ++m_generation;
    m_running = false;
    for (Slot &s : m_slots) {
        cancel(s.timer);
        cancel(s.graceTimer);
        // The read still out is dropped by the generation: nothing would ever clear its mark,
        // and its series of failures ends with it.
        if (s.reading) {
            s.reading = false;
            s.pendingSince.reset();
        }
    }
}

} // namespace ostrane
