/*
 * Builds the loop's three server requests on an API client. Each is a coroutine, and forEndpoint
 * wraps them in function objects that hold their own copy of the client and can be called
 * repeatedly.
 */
#include "calling/sync/IncomingSyncDeps.h"

#include "calling/endpoint/EndpointCalls.h"
#include "calling/endpoint/RealtimeAuthorization.h"

namespace ostrane {

namespace {

// The client is taken by value because a coroutine keeps its parameters in its frame; a reference
// could dangle during the await.
QCoro::Task<RealtimeAuthorization> requestRealtimeGrant(APIClient client)
{
    co_return co_await client.fetch<RealtimeAuthorization>(QStringLiteral("calling/endpoint/realtime-token"),
                                                           QStringLiteral("POST"));
}

QCoro::Task<QList<MobileCall>> readOfferedCalls(APIClient client)
{
    const EndpointCalls snapshot =
        co_await client.fetch<EndpointCalls>(QStringLiteral("calling/endpoint/calls"), QStringLiteral("GET"));
    co_return snapshot.calls;
}

QCoro::Task<> postHeartbeat(APIClient client)
{
    APIRequest request{.path = QStringLiteral("calling/endpoint/heartbeat"), .method = QStringLiteral("POST")};
    co_await client.request(std::move(request));
}

} // namespace

IncomingSyncDeps IncomingSyncDeps::forEndpoint(const APIClient &client)
{
    IncomingSyncDeps deps;
    deps.authorize = [client] { return requestRealtimeGrant(client); };
    deps.snapshot = [client] { return readOfferedCalls(client); };
    deps.heartbeat = [client] { return postHeartbeat(client); };
    return deps;
}

} // namespace ostrane
