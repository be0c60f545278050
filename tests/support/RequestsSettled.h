#pragma once

#include "foundation/api/APIClient.h"
#include "support/EventsSettled.h"

#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QTest>

namespace ostrane::test {

/// Waits until every REST request the app has started is answered and its answer handled, and
/// a few turns of the event loop start no other: the point at which "no request was sent" can be
/// checked without a quiet period. The stand-ins on loopback record a request before they answer
/// it, so every request started before this returns is in their log. What waits on a timer of the
/// real clock is not waited for (a manual clock drives those in tests, or the test names its quiet
/// period). False when requests are still open at the deadline.
[[nodiscard]] inline bool requestsSettled(int timeoutMs = 5000)
{
    const QNetworkAccessManager *session = APIClient::sharedURLSession();
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // What an answer sets off (a coroutine resumed, a queued signal) may start a request.
        eventsSettled();
        if (session->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly).isEmpty())
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(1); // an answer is on its way: let the loop sleep until something comes in
    }
}

} // namespace ostrane::test
