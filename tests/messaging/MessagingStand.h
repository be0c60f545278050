#pragma once

#include "MessagingJson.h"
#include "messaging/store/MessagingStore.h"
#include "support/calling/ManualScheduler.h"
#include "support/session/SessionFixture.h"

#include <QJsonDocument>

namespace ostrane::test {

/// A messaging store on a signed-in session (user u1 of tenant t1) against the stand-in API,
/// on a manual clock. The stand-in answers the unread check, the numbers, the list, the
/// assignees, the account and one thread until a test says otherwise.
struct MessagingStand {
    static constexpr auto kBase = "tenants/t1/messaging/";

    // The pages come first: the stand-in's routes read them, and it answers what is still on its
    // way as the fixture goes.
    QJsonObject unreadPage = pageJson({summaryJson(QStringLiteral("T1"))});
    QJsonObject listPage = pageJson({summaryJson(QStringLiteral("T1")), summaryJson(QStringLiteral("T2"))});
    /// Thread T1 as it loads, newest text first, and its page of earlier texts (any cursor).
    QJsonObject threadOne =
        threadJson(QStringLiteral("T1"),
                   {textJson(QStringLiteral("m2"), QStringLiteral("T1"), QStringLiteral("outbound")),
                    textJson(QStringLiteral("m1"), QStringLiteral("T1"), QStringLiteral("inbound"))});
    QJsonObject earlierOfOne = threadJson(QStringLiteral("T1"), {});
    SessionFixture fixture{true};
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::unique_ptr<MessagingStore> store;

    static StubResponse noContent()
    {
        StubResponse response;
        response.status = 204;
        return response;
    }

    static QString path(const char *subPath) { return QString::fromLatin1(kBase) + QString::fromLatin1(subPath); }

    MessagingStand()
    {
        fixture.signIn(QStringLiteral("tok"));
        fixture.server.clearRequests();
        store = std::make_unique<MessagingStore>(true, clock, [clock = clock] { return clock->now(); });
        fixture.server.route("GET", path("conversations"), [this](const RecordedRequest &request) {
            return StubResponse::json(200, request.query.startsWith(u"filter=unread") ? unreadPage : listPage);
        });
        fixture.server.route(
            "GET", path("numbers"),
            StubResponse::json(200, numbersJson({numberJson(QStringLiteral("d1"), QStringLiteral("+14805550100"))})));
        fixture.server.route("GET", path("assignees"),
                             StubResponse::data(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}}}));
        fixture.server.route(
            "GET", QStringLiteral("tenants/t1"),
            StubResponse::data(QJsonObject{{QStringLiteral("name"), QStringLiteral("Acme")},
                                           {QStringLiteral("timezone"), QStringLiteral("America/Phoenix")}}));
        fixture.server.route("GET", path("conversations/T1"), [this](const RecordedRequest &request) {
            return StubResponse::data(request.query.isEmpty() ? threadOne : earlierOfOne);
        });
        fixture.server.route("GET", path("conversations/T2"), StubResponse::data(threadJson(QStringLiteral("T2"), {})));
        // A read mark makes the thread read on the server too, so later loads agree.
        fixture.server.route("POST", path("conversations/T1/read"), [this](const RecordedRequest &) {
            threadOne.insert(QStringLiteral("unread"), false);
            return noContent();
        });
    }

    ~MessagingStand()
    {
        store.reset();
        clock.reset();
    }

    /// The requests that reached a path (any query), oldest first.
    qsizetype count(const QByteArray &method, const QString &fullPath) const
    {
        return fixture.server.requestsTo(method, fullPath).size();
    }

    static QJsonObject bodyOf(const RecordedRequest &request) { return QJsonDocument::fromJson(request.body).object(); }
};

} // namespace ostrane::test
