#pragma once

#include "foundation/keychain/MemoryKeychain.h"
#include "foundation/session/QuorvelSession.h"

#include "support/Await.h"
#include "support/ManualClock.h"
#include "support/RequestsSettled.h"
#include "support/StubApiServer.h"

#include <QJsonObject>
#include <QTest>

namespace ostrane::test {

/// A session that talks to a stand-in server over loopback HTTP, keeps its item in a memory
/// keychain and reads a manual clock (2030-01-01 12:00 UTC at the start).
struct SessionFixture {
    StubApiServer server;
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    ManualClock clock;
    std::unique_ptr<QuorvelSession> session;

    /// A token that expires a day after the fixture's clock starts.
    static constexpr auto kLater = "2030-01-02T12:00:00Z";

    explicit SessionFixture(bool inMemory = false)
    {
        server.start();
        session = std::make_unique<QuorvelSession>(
            QuorvelSession::Options{.allowLocalHTTP = true, .inMemory = inMemory}, keychain, clock);
    }

    ~SessionFixture()
    {
        // Requests nobody awaits (revocations) end with the session; their replies finish on
        // the event loop, which must turn once more before the server and the test go.
        session.reset();
        QVERIFY(requestsSettled());
    }

    /// The server text as the session stores it.
    QString serverText() const { return server.baseUrl().toString() + u'/'; }

    static QJsonObject user(QString tenantId = QStringLiteral("t1"))
    {
        return QJsonObject{{QStringLiteral("user_id"), QStringLiteral("u1")},
                           {QStringLiteral("user_type"), QStringLiteral("tenant")},
                           {QStringLiteral("email_verified"), true},
                           {QStringLiteral("must_set_password"), false},
                           {QStringLiteral("role"), QStringLiteral("staff")},
                           {QStringLiteral("tenant"),
                            QJsonObject{{QStringLiteral("id"), tenantId},
                                        {QStringLiteral("kind"), QStringLiteral("business")},
                                        {QStringLiteral("name"), QStringLiteral("Acme")}}},
                           {QStringLiteral("partner"),
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("Partner")},
                                        {QStringLiteral("quorvel_host"), QStringLiteral("admin.example.com")}}}};
    }

    static StubResponse login(const QString &token, const QString &expiresAt = QString::fromLatin1(kLater),
                              const QJsonObject &who = user())
    {
        return StubResponse::data(QJsonObject{{QStringLiteral("access_token"), token},
                                              {QStringLiteral("expires_at"), expiresAt},
                                              {QStringLiteral("user"), who}});
    }

    /// Signs in with the given token, as a user of tenant t1 or as `who` (the user the sign-in
    /// answers with).
    void signIn(const QString &token, const QJsonObject &who = user())
    {
        server.route("POST", QStringLiteral("auth/login"), login(token, QString::fromLatin1(kLater), who));
        await(session->signIn(server.baseUrl().toString(), QStringLiteral("ann"), QStringLiteral("pw")));
    }

    /// A record whose server is the stand-in.
    SessionRecord record(const QString &token, const QString &expiresAt = QString::fromLatin1(kLater)) const
    {
        return SessionRecord{serverText(), token, expiresAt};
    }
};

} // namespace ostrane::test
