/*
 * Checks that account records are decoded strictly from JSON and come back equal after encoding.
 * Most tests start from one complete user document and swap a piece of its text, then either look
 * at the decoded record or compare the path of the member that was refused. The service tests
 * change the decoded user directly instead, since their rules depend on two fields. Login replies,
 * the stored session and the data wrapper are checked with small documents of their own.
 */
#include "foundation/records/Envelope.h"
#include "foundation/records/LoginResponse.h"
#include "foundation/records/QuorvelUser.h"
#include "foundation/records/SessionRecord.h"
#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;
using Service = QuorvelUser::Service;

namespace {

// Several tests cut pieces out of this text, so its spacing and line breaks matter: an edit here
// must be repeated in their search strings. It leaves out some optional members so that absence
// can be tested, and "extra" stands for a member the record doesn't know.
const QByteArray kUser = R"({
    "user_id": "u1", "user_type": "tenant", "username": "ana", "email_verified": true,
    "must_set_password": false, "role": "admin", "person_name": "Ana Lima",
    "tenant": {"id": "t1", "kind": "business", "name": "Lima & Co", "active_services": ["hosted_pbx", "messaging"]},
    "partner": {"name": "Partner", "quorvel_host": "admin.example.net"},
    "extra": "ignored"
})";

QByteArray withReplaced(const QByteArray &from, const QByteArray &to)
{
    return test::replacedOnce(kUser, from, to);
}

// Sets the two fields that the service rules are tested on, leaving the rest of the user as
// decoded. A nullopt list means the server sent none, which is not the same as an empty list.
QuorvelUser userWith(AccountKind kind, std::optional<QList<QString>> services)
{
    QuorvelUser user = json::decodeBytes<QuorvelUser>(kUser);
    user.tenant.kind = kind;
    user.tenant.active_services = std::move(services);
    return user;
}

} // namespace

class TestAccountRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesUser();
    void refusesBrokenUser_data();
    void refusesBrokenUser();
    void userEncodesWithoutAbsentFields();
    void hasService_data();
    void hasService();
    void ownerOrAdmin_data();
    void ownerOrAdmin();
    void loginResponse();
    void sessionRecordRoundTrips();
    void envelope();
};

void TestAccountRecords::decodesUser()
{
    const QuorvelUser user = json::decodeBytes<QuorvelUser>(kUser);
    QCOMPARE(user.user_id, u"u1"_qs);
    QCOMPARE(user.role, Role::admin);
    QCOMPARE(user.tenant.kind, AccountKind::business);
    QCOMPARE(user.tenant.active_services, std::optional(QList<QString>{u"hosted_pbx"_qs, u"messaging"_qs}));
    QCOMPARE(user.person_name, std::optional(u"Ana Lima"_qs));
    QVERIFY(!user.phone_username && !user.default_line_id && !user.tenant.call_transcription);
    // A partner with only its name decodes, every other partner field absent.
    const QuorvelUser bare =
        json::decodeBytes<QuorvelUser>(withReplaced(R"("quorvel_host": "admin.example.net")", R"("logo_url": null)"));
    // The aggregate sets the name and leaves the other members at their defaults, so the null
    // logo_url must have decoded as absent.
    QCOMPARE(bare.partner, QuorvelUser::Partner{u"Partner"_qs});

    // Absent and false are different values: setting the flag to false must make the users
    // unequal.
    QuorvelUser other = user;
    other.tenant.call_transcription = false;
    QVERIFY(other != user);
}

void TestAccountRecords::refusesBrokenUser_data()
{
    QTest::addColumn<QByteArray>("document");
    // The path names the refused member, with dots between levels and list positions counted from
    // zero.
    QTest::addColumn<QString>("path");
    // The partner is required, and null doesn't satisfy that any more than leaving it out does.
    QTest::newRow("partner null") << withReplaced(R"({"name": "Partner", "quorvel_host": "admin.example.net"})", "null")
                                  << "partner";
    QTest::newRow("partner missing") << withReplaced(R"(,
    "partner": {"name": "Partner", "quorvel_host": "admin.example.net"})",
                                                     "")
                                     << "partner";
    QTest::newRow("unknown role") << withReplaced(R"("admin")", R"("manager")") << "role";
    // Enum texts are compared by exact case, so "Admin" is as unknown as "manager".
    QTest::newRow("role in capitals") << withReplaced(R"("admin")", R"("Admin")") << "role";
    QTest::newRow("unknown kind") << withReplaced(R"("business")", R"("enterprise")") << "tenant.kind";
    QTest::newRow("email_verified missing") << withReplaced(R"("email_verified": true,)", "") << "email_verified";
    // Text is not converted to a boolean, even when it spells one.
    QTest::newRow("must_set_password as text")
        << withReplaced(R"("must_set_password": false)", R"("must_set_password": "false")") << "must_set_password";
    // The list becomes ["hosted_pbx", 3], so the failure is at index 1.
    QTest::newRow("service not text") << withReplaced(R"("messaging"])", "3]") << "tenant.active_services[1]";
    // An optional member may be missing, but one that is present must still have the right type.
    QTest::newRow("optional of wrong type") << withReplaced(R"("username": "ana")", R"("username": 7)") << "username";
}

void TestAccountRecords::refusesBrokenUser()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    QCOMPARE(test::decodeFailurePath<QuorvelUser>(document), std::optional(path));
}

void TestAccountRecords::userEncodesWithoutAbsentFields()
{
    const QuorvelUser user = json::decodeBytes<QuorvelUser>(kUser);
    const QJsonObject encoded = json::encode(user).toObject();
    // Absent optionals are left out of the output altogether, not written as null.
    QVERIFY(!encoded.contains(u"phone_username"_qs));
    // Unknown members are dropped on decoding, so encoding a record doesn't give back the server's
    // full document.
    QVERIFY(!encoded.contains(u"extra"_qs));
    QCOMPARE(encoded.value(u"role"_qs).toString(), u"admin"_qs);
    // QJsonObject returns its keys sorted. Two keys show that the unset partner members were not
    // written.
    QCOMPARE(encoded.value(u"partner"_qs).toObject().keys(), (QStringList{u"name"_qs, u"quorvel_host"_qs}));
    QCOMPARE(json::decodeBytes<QuorvelUser>(json::encodeBytes(user)), user);
}

void TestAccountRecords::hasService_data()
{
    QTest::addColumn<QuorvelUser>("user");
    QTest::addColumn<QList<Service>>("services");
    const QList<QString> messagingOnly{u"messaging"_qs};
    // For a residential account the list has no say: messaging is listed but not granted, and
    // hosted_pbx is granted without being listed.
    QTest::newRow("residential ignores the list")
        << userWith(AccountKind::residential, messagingOnly) << QList<Service>{Service::hosted_pbx};
    QTest::newRow("residential without list")
        << userWith(AccountKind::residential, std::nullopt) << QList<Service>{Service::hosted_pbx};
    // Without a list a business falls back to hosted_pbx, whereas the empty list in the next row
    // grants nothing.
    QTest::newRow("business without list")
        << userWith(AccountKind::business, std::nullopt) << QList<Service>{Service::hosted_pbx};
    QTest::newRow("business with empty list") << userWith(AccountKind::business, QList<QString>{}) << QList<Service>{};
    QTest::newRow("business, capital letters")
        << userWith(AccountKind::business, QList<QString>{u"HOSTED_PBX"_qs}) << QList<Service>{};
    // The order of the list doesn't matter, "fax" matches no service, and hosted_pbx is not added
    // when a list leaves it out.
    QTest::newRow("business with a list")
        << userWith(AccountKind::business,
                    QList<QString>{u"contact_center"_qs, u"virtual_fax"_qs, u"sip_trunking"_qs, u"fax"_qs})
        << QList<Service>{Service::sip_trunking, Service::virtual_fax, Service::contact_center};
}

void TestAccountRecords::hasService()
{
    QFETCH(QuorvelUser, user);
    QFETCH(QList<Service>, services);
    // Each service is checked both ways, so one granted by mistake fails just like one that is
    // missing. A new Service value has to be added to this list to be covered.
    for (const Service service : {Service::hosted_pbx, Service::sip_trunking, Service::virtual_fax,
                                  Service::contact_center, Service::messaging}) {
        QVERIFY2(user.hasService(service) == services.contains(service), qPrintable(json::enumText(service)));
    }
}

void TestAccountRecords::ownerOrAdmin_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Role>("role");
    QTest::addColumn<bool>("ownerOrAdmin");
    QTest::newRow("owner") << QByteArray("owner") << Role::owner << true;
    QTest::newRow("admin") << QByteArray("admin") << Role::admin << true;
    QTest::newRow("staff") << QByteArray("staff") << Role::staff << false;
}

void TestAccountRecords::ownerOrAdmin()
{
    QFETCH(QByteArray, text);
    QFETCH(Role, role);
    QFETCH(bool, ownerOrAdmin);
    // The role is swapped in the JSON text, so this also covers the decoding of each role's wire
    // text.
    const auto user = json::decodeBytes<QuorvelUser>(withReplaced(R"("role": "admin")", "\"role\": \"" + text + '"'));
    QCOMPARE(user.role, role);
    QCOMPARE(user.isOwnerOrAdmin(), ownerOrAdmin);
}

void TestAccountRecords::loginResponse()
{
    // Nothing in a login reply is required, so an empty object equals a default record.
    QCOMPARE(json::decodeBytes<LoginResponse>("{}"), LoginResponse{});

    const auto choosing = json::decodeBytes<LoginResponse>(
        R"({"requires_tenant_selection": true, "tenants": [{"tenant_id": "b", "name": "B"}, {"tenant_id": "a", "name": "A"}]})");
    QCOMPARE(choosing.requires_tenant_selection, std::optional(true));
    // The choices keep the order the server sent, here "b" before "a".
    QCOMPARE(choosing.tenants, std::optional(QList<TenantChoice>{{u"b"_qs, u"B"_qs}, {u"a"_qs, u"A"_qs}}));
    QVERIFY(!choosing.user && !choosing.access_token);

    const auto signedIn = json::decodeBytes<LoginResponse>(
        R"({"access_token": "tok", "expires_at": "2025-03-01T17:04:05Z", "user": )" + kUser + "}");
    QCOMPARE(signedIn.user, std::optional(json::decodeBytes<QuorvelUser>(kUser)));

    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<LoginResponse>(R"({"tenants": [{"tenant_id": "a"}]})"));
    // The user may be absent, but one that is present has to be complete.
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<LoginResponse>(R"({"user": {}})"));
}

void TestAccountRecords::sessionRecordRoundTrips()
{
    // The é checks that text outside ASCII survives the trip through UTF-8 bytes.
    const SessionRecord record{u"https://api.example.net/v1/"_qs, u"tok\u00e9n"_qs, u"2025-03-01T17:04:05.250Z"_qs};
    QCOMPARE(json::decodeBytes<SessionRecord>(json::encodeBytes(record)), record);
    // Unlike the members of a login reply, the expiry is required here, so null is refused.
    QVERIFY_THROWS_EXCEPTION(
        DecodeError, json::decodeBytes<SessionRecord>(R"({"server": "s", "access_token": "t", "expires_at": null})"));
}

void TestAccountRecords::envelope()
{
    // A null payload is accepted when the wrapped type is optional. The QString case further down
    // refuses it.
    QCOMPARE(json::decodeBytes<Envelope<std::optional<SessionRecord>>>(R"({"data": null})").data, std::nullopt);
    QCOMPARE(json::decodeBytes<Envelope<QList<TenantChoice>>>(R"({"data": [], "meta": 1})").data,
             QList<TenantChoice>{});
    QCOMPARE(json::decodeBytes<Envelope<QString>>(R"({"data": "x"})").data, u"x"_qs);

    // The data member itself must be present even for an optional payload: {"data": null} decodes,
    // {} does not. Nor does a list default to empty.
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<Envelope<std::optional<SessionRecord>>>("{}"));
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<Envelope<QList<TenantChoice>>>("{}"));
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<Envelope<QString>>(R"({"data": null})"));
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<Envelope<QString>>("[]"));
    // Failures inside the payload carry the wrapper's member name in front, giving "data.user_id".
    QCOMPARE(test::decodeFailurePath<Envelope<QuorvelUser>>(R"({"data": {"user_id": 1}})"),
             std::optional(u"data.user_id"_qs));
}

OSTRANE_TEST_MAIN(TestAccountRecords)
#include "tst_AccountRecords.moc"
