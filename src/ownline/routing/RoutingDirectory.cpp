/*
 * Reads lists of routing targets from the server, one detached read per kind, and keeps the names,
 * the kinds read and the failures. load marks a kind in m_loading before starting its read, then
 * waits on readFinished until none of its kinds is marked. A failed kind stays out of m_loaded, so
 * a later load tries it again.
 */
#include "ownline/routing/RoutingDirectory.h"

#include "calling/media/SignalWait.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"

#include <chrono>

namespace ostrane {

namespace {

// Longer than any request may take: the wait only guards against a read that never reports.
constexpr std::chrono::minutes kDirectoryReadLimit{10};

} // namespace

RoutingDirectory::RoutingDirectory(QuorvelSession *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
}

bool RoutingDirectory::mayRead(TargetKind kind, const QuorvelUser &user)
{
    if (kind == TargetKind::phoneNumber)
        return false;
    const bool business = user.tenant.kind == AccountKind::business;
    // An account without a list of services counts as having hosted_pbx alone, which leaves SIP
    // trunks unreadable for it.
    const QList<QString> services = user.tenant.active_services.value_or(QList<QString>{QStringLiteral("hosted_pbx")});
    if (kind == TargetKind::sipTrunk) {
        const QString visibility = user.tenant.quorvel_visibility.value_or(QStringLiteral("can_change"));
        return business && services.contains(QStringLiteral("sip_trunking")) && user.isOwnerOrAdmin()
            && visibility == QStringLiteral("can_change");
    }
    if (business)
        return services.contains(QStringLiteral("hosted_pbx"));
    // Accounts that are not business ones get these two kinds whatever their services.
    return kind == TargetKind::phoneExtension || kind == TargetKind::voicemail;
}

QCoro::Task<> RoutingDirectory::load(QList<TargetKind> kinds)
{
    QPointer self(this);
    const QPointer<QuorvelSession> session = m_session;
    if (!session || !session->user())
        co_return;
    const QuorvelUser user = *session->user();
    for (const TargetKind kind : kinds) {
        if (m_loaded.contains(kind) || m_loading.contains(kind) || !mayRead(kind, user))
            continue;
        // Marked before the read starts: the read removes the mark when it ends, which may be
        // before detach returns, and a mark set afterwards would then stay. It also makes a kind
        // listed twice in kinds start one read only.
        m_loading.insert(kind);
        detach(read(kind, session));
    }
    const auto running = [&kinds, this] {
        return std::any_of(kinds.cbegin(), kinds.cend(), [this](TargetKind kind) { return m_loading.contains(kind); });
    };
    // self is tested first because running() reads members of an object that may have gone during
    // the wait. The signal does not name its kind, so the marks are checked again after each one.
    while (self && running()) {
        if (!co_await SignalWait(this, &RoutingDirectory::readFinished, kDirectoryReadLimit))
            co_return;
    }
}

QCoro::Task<> RoutingDirectory::read(TargetKind kind, QPointer<QuorvelSession> session)
{
    QPointer self(this);
    std::optional<QList<RoutingResource>> resources;
    std::exception_ptr failure;
    try {
        // Thrown into the catch below so that a vanished session also reaches the end, where the
        // mark is cleared and the waiting loads are woken.
        if (!session)
            throw CancelledError();
        if (kind == TargetKind::phoneExtension)
            resources = co_await session->request<QList<RoutingResource>>(targetKindListPath(kind));
        else
            resources = co_await session->tenantRequest<QList<RoutingResource>>(targetKindListPath(kind));
    } catch (...) {
        failure = std::current_exception();
    }
    // The directory may be destroyed during the request; no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (resources) {
        QList<RoutingEntry> entries;
        entries.reserve(resources->size());
        for (const RoutingResource &resource : *resources)
            entries.append(RoutingEntry::from(resource, kind));
        m_names.entries[kind] = std::move(entries);
        m_loaded.insert(kind);
        // Emitted once both the names and the loaded mark are in place, so a listener finds the
        // kind complete.
        Q_EMIT namesChanged();
        noteOutcome(kind, std::nullopt);
    } else if (std::optional<QString> text = userText(failure)) {
        // A failure for which userText gives no text leaves the recorded failures as they were.
        noteOutcome(kind, std::move(text));
    }
    // Cleared before the signal, or a woken load would find the kind still marked and wait again.
    m_loading.remove(kind);
    Q_EMIT readFinished();
}

void RoutingDirectory::noteOutcome(TargetKind kind, std::optional<QString> failure)
{
    // Dropping the kind's old entry keeps one per kind and moves a repeated failure to the end. If
    // A and then B failed, a new failure of A leaves B, A and shows A's text; once A is read, B's
    // text shows.
    m_failures.removeIf([kind](const std::pair<TargetKind, QString> &entry) { return entry.first == kind; });
    if (failure)
        m_failures.append({kind, std::move(*failure)});
    setError(m_failures.isEmpty() ? std::nullopt : std::optional<QString>(m_failures.constLast().second));
}

void RoutingDirectory::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

} // namespace ostrane
