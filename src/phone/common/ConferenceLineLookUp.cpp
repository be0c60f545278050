/*
 * Asks for the conference line in a coroutine when the first session is set, and announces the
 * result with lineChanged, also when it is empty.
 */
#include "phone/common/ConferenceLineLookUp.h"

#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

ConferenceLineLookUp::ConferenceLineLookUp(QObject *parent)
    : QObject(parent)
{
}

ConferenceLineLookUp::~ConferenceLineLookUp() = default;

void ConferenceLineLookUp::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
    // A later session does not ask again.
    if (!m_asked && m_session) {
        m_asked = true;
        detach(lookUp());
    }
}

QCoro::Task<> ConferenceLineLookUp::lookUp()
{
    // This object or the session may be gone when the request ends, so members are touched after
    // the wait only if self still holds.
    QPointer self(this);
    QPointer session(m_session);
    std::optional<ConferenceLine> line;
    try {
        if (session)
            line = co_await session->request<std::optional<ConferenceLine>>(QStringLiteral("me/conference"));
    } catch (...) {
        line.reset();
    }
    if (!self)
        co_return;
    m_line = std::move(line);
    Q_EMIT lineChanged();
}

} // namespace ostrane
