/*
 * Checks which routing lists a user may read, how those lists are fetched and kept, and which of
 * their entries are offered as forwarding destinations. The fetching tests sign in through a
 * session fixture, give a stub server its replies, load a RoutingDirectory or an OwnLineStore from
 * it, and then compare the request log, the loaded kinds and the error text. The visibility, label
 * and lookup tests build their values by hand and need no server. A reply has to be in place
 * before the load that should receive it.
 */
#include "ownline/routing/RoutingDirectory.h"
#include "ownline/store/OwnLineStore.h"
#include "support/TestRegistry.h"

#include "OwnLineReplies.h"

#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// Sets just the four fields that the visibility rows vary. A services value of std::nullopt means
// the account carries no list at all, which the rows treat differently from a list that lacks a
// service.
QuorvelUser directoryUser(AccountKind kind, Role role, std::optional<QList<QString>> services,
                          std::optional<QString> visibility = std::nullopt)
{
    QuorvelUser user;
    user.role = role;
    user.tenant.kind = kind;
    user.tenant.active_services = std::move(services);
    user.tenant.quorvel_visibility = std::move(visibility);
    return user;
}

} // namespace

class TestRoutingDirectory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibility_data();
    void visibility();
    void readsEachListOnceAndKeepsOthersOnFailure();
    void errorLastsUntilItsOwnListIsRead();
    void entriesAndLabels_data();
    void entriesAndLabels();
    void findEntry();
    void forwardDestinations();
};

void TestRoutingDirectory::visibility_data()
{
    QTest::addColumn<QuorvelUser>("user");
    QTest::addColumn<QList<TargetKind>>("readable");
    const QList<QString> pbx{u"hosted_pbx"_qs};
    const QList<QString> trunks{u"sip_trunking"_qs};
    const QList<TargetKind> pbxKinds{TargetKind::phoneExtension, TargetKind::ringGroup, TargetKind::queue,
                                     TargetKind::autoAttendant,  TargetKind::voicemail, TargetKind::callFlow,
                                     TargetKind::callbackList};
    // A residential account has no service list here, yet its own extension and voicemail lists
    // stay readable. The business row below has the same missing list and gets all seven phone
    // system kinds, so the account kind decides what a missing list means.
    QTest::newRow("household") << directoryUser(AccountKind::residential, Role::owner, std::nullopt)
                               << QList<TargetKind>{TargetKind::phoneExtension, TargetKind::voicemail};
    // A missing list opens the phone system kinds but not sipTrunk, which needs sip_trunking to be
    // listed.
    QTest::newRow("business without a list")
        << directoryUser(AccountKind::business, Role::owner, std::nullopt) << pbxKinds;
    // An owner reads trunks with no visibility value set. The same account seen by staff reads
    // nothing, and an admin needs the value can_change, as the last two rows show with read_only
    // and can_change.
    QTest::newRow("trunks only, owner") << directoryUser(AccountKind::business, Role::owner, trunks)
                                        << QList<TargetKind>{TargetKind::sipTrunk};
    QTest::newRow("trunks only, staff") << directoryUser(AccountKind::business, Role::staff, trunks)
                                        << QList<TargetKind>{};
    QTest::newRow("trunks, admin, other visibility")
        << directoryUser(AccountKind::business, Role::admin, trunks, u"read_only"_qs) << QList<TargetKind>{};
    // With both services the result is the union: the seven phone system kinds plus sipTrunk,
    // eight in all.
    QTest::newRow("both, admin, can change")
        << directoryUser(AccountKind::business, Role::admin, pbx + trunks, u"can_change"_qs)
        << pbxKinds + QList<TargetKind>{TargetKind::sipTrunk};
}

void TestRoutingDirectory::visibility()
{
    QFETCH(QuorvelUser, user);
    QFETCH(QList<TargetKind>, readable);
    QList<TargetKind> found;
    // Going through all the kinds, not just the expected ones, makes a kind that is readable by
    // mistake fail the row too.
    for (const TargetKind kind : allTargetKinds()) {
        if (RoutingDirectory::mayRead(kind, user))
            found << kind;
    }
    // The rows list kinds in reading order and allTargetKinds() has its own order, so both sides
    // are sorted to compare them as sets.
    std::sort(found.begin(), found.end());
    std::sort(readable.begin(), readable.end());
    QCOMPARE(found, readable);
}

void TestRoutingDirectory::readsEachListOnceAndKeepsOthersOnFailure()
{
    test::SessionFixture fixture;
    test::OwnLineReplies::signIn(fixture, u"staff"_qs);
    // An element without an id fails its whole list.
    fixture.server.route("GET", u"tenants/t1/queues"_qs,
                         test::StubResponse::data(QJsonArray{QJsonObject{{u"name"_qs, u"No id"_qs}}}));
    // The general replies are added after the broken queue reply. The checks below need the first
    // read of the queues to get the broken one, so keep this order.
    test::OwnLineReplies::routeAll(fixture.server);
    RoutingDirectory directory(fixture.session.get());
    const QList<TargetKind> kinds{TargetKind::phoneExtension, TargetKind::ringGroup, TargetKind::queue};
    // Both loads start before either is awaited, so the second asks for kinds that the first has
    // already requested. The counts of 1 below show that it joins that work and sends no requests
    // of its own.
    auto one = directory.load(kinds);
    auto two = directory.load(kinds);
    test::await(std::move(one));
    test::await(std::move(two));
    QCOMPARE(fixture.server.requestsTo("GET", u"extension-directory"_qs).size(), 1);
    QCOMPARE(fixture.server.requestsTo("GET", u"tenants/t1/ring-groups"_qs).size(), 1);
    QCOMPARE(directory.error(),
             u"The server returned data this app could not read. Please update the app or contact support."_qs);
    // The ring groups came from the same load call as the failed queues. Each kind succeeds or
    // fails by itself, so one bad list does not discard its neighbours.
    QVERIFY(directory.loaded().contains(TargetKind::ringGroup));
    QVERIFY(!directory.loaded().contains(TargetKind::queue));

    // Loaded kinds are not read again; a failed one is, and its success clears the text.
    fixture.server.route("GET", u"tenants/t1/queues"_qs, test::StubResponse::data(QJsonArray{}));
    test::await(directory.load(kinds));
    // The request log still holds the first round. The extension count stays at 1 because that
    // kind was loaded, while the queue count goes from 1 to 2 because a failed kind is asked for
    // again.
    QCOMPARE(fixture.server.requestsTo("GET", u"extension-directory"_qs).size(), 1);
    QCOMPARE(fixture.server.requestsTo("GET", u"tenants/t1/queues"_qs).size(), 2);
    QVERIFY(!directory.error());

    // Phone numbers have no list.
    fixture.server.clearRequests();
    // The log was emptied just before, so the check below sees nothing but what this load sends.
    // Asking for a kind without a list must still finish, or the await would not return.
    test::await(directory.load({TargetKind::phoneNumber}));
    QVERIFY(fixture.server.requests().isEmpty());
}

void TestRoutingDirectory::errorLastsUntilItsOwnListIsRead()
{
    test::SessionFixture fixture;
    test::OwnLineReplies::signIn(fixture, u"staff"_qs);
    test::OwnLineReplies::routeAll(fixture.server);
    // The two broken lists fail in different ways, so the error text tells which failure is
    // showing: a 500 whose message is passed on word for word, and a successful answer that cannot
    // be read.
    fixture.server.replaceRoute(
        "GET", u"tenants/t1/queues"_qs,
        test::StubResponse::json(500, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Try later."_qs}}}}));
    fixture.server.replaceRoute("GET", u"tenants/t1/auto-attendants"_qs,
                                test::StubResponse::data(QJsonArray{QJsonObject{{u"name"_qs, u"No id"_qs}}}));
    RoutingDirectory directory(fixture.session.get());
    test::await(directory.load({TargetKind::queue}));
    QCOMPARE(directory.error(), u"Try later."_qs);
    // The queue failure still stands at this point; the newer failure is shown in its place.
    test::await(directory.load({TargetKind::autoAttendant}));
    const QString unreadable =
        u"The server returned data this app could not read. Please update the app or contact support."_qs;
    QCOMPARE(directory.error(), unreadable);

    // A list of another kind arriving later leaves both failures standing; each one ends with
    // its own list, the latest first.
    test::await(directory.load({TargetKind::ringGroup}));
    QVERIFY(directory.loaded().contains(TargetKind::ringGroup));
    QCOMPARE(directory.error(), unreadable);
    fixture.server.replaceRoute("GET", u"tenants/t1/auto-attendants"_qs, test::StubResponse::data(QJsonArray{}));
    test::await(directory.load({TargetKind::autoAttendant}));
    // The earlier queue message comes back once the newer failure is gone. Keeping one error
    // string for the whole directory would lose it, so failures have to be remembered by kind.
    QCOMPARE(directory.error(), u"Try later."_qs);
    fixture.server.replaceRoute("GET", u"tenants/t1/queues"_qs, test::StubResponse::data(QJsonArray{}));
    test::await(directory.load({TargetKind::queue}));
    QVERIFY(!directory.error());
}

void TestRoutingDirectory::entriesAndLabels_data()
{
    QTest::addColumn<RoutingResource>("resource");
    QTest::addColumn<TargetKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("label");
    QTest::newRow("display name") << RoutingResource{.id = u"1"_qs, .display_name = u"Front"_qs} << TargetKind::queue
                                  << u"Front"_qs << true << u"Front"_qs;
    // The number serves as the name when nothing else is given, and the label then puts the title
    // of the kind in front, so a bare number reads as "Phone number +14805550123".
    QTest::newRow("number as name") << RoutingResource{.id = u"1"_qs, .number = u"+14805550123"_qs}
                                    << TargetKind::phoneNumber << u"+14805550123"_qs << true
                                    << u"Phone number +14805550123"_qs;
    // With neither name nor number the title of the kind becomes the name itself, and the label
    // does not repeat it. The resource leaves shared unset, and the entry counts as shared.
    QTest::newRow("nothing") << RoutingResource{.id = u"1"_qs} << TargetKind::ringGroup << u"Ring group"_qs << true
                             << u"Ring group"_qs;
    // An empty name is present, not missing, so the entry keeps it and gets no title as its name.
    // The label still falls back to the title, so the user does not see a blank line. QString()
    // matches here because Qt compares null and empty strings as equal.
    QTest::newRow("empty name, no number") << RoutingResource{.id = u"1"_qs, .name = u""_qs, .shared = false}
                                           << TargetKind::voicemail << QString() << false << u"Voicemail"_qs;
}

void TestRoutingDirectory::entriesAndLabels()
{
    QFETCH(RoutingResource, resource);
    QFETCH(TargetKind, kind);
    QFETCH(QString, name);
    QFETCH(bool, shared);
    QFETCH(QString, label);
    const RoutingEntry entry = RoutingEntry::from(resource, kind);
    QCOMPARE(entry.name, name);
    QCOMPARE(entry.shared, shared);
    QCOMPARE(entry.label(), label);
}

void TestRoutingDirectory::findEntry()
{
    RoutingNames names;
    // Both entries have the id 7. An id is unique only within its kind, so a lookup by id alone
    // could return Ext where Box is meant.
    names.entries.insert(TargetKind::phoneExtension,
                         {RoutingEntry{.kind = TargetKind::phoneExtension, .id = u"7"_qs, .name = u"Ext"_qs}});
    names.entries.insert(TargetKind::voicemail,
                         {RoutingEntry{.kind = TargetKind::voicemail, .id = u"7"_qs, .name = u"Box"_qs}});
    QCOMPARE(names.findEntry(Target{.type = u"voicemail"_qs, .id = u"7"_qs})->name, u"Box"_qs);
    // Three ways to find nothing although id 7 exists: a type that names no known kind, a target
    // that carries 7 as its number and not as its id, and a known kind with no entries in the map.
    QVERIFY(!names.findEntry(Target{.type = u"mailbox"_qs, .id = u"7"_qs}));
    QVERIFY(!names.findEntry(Target{.type = u"voicemail"_qs, .number = u"7"_qs}));
    QVERIFY(!names.findEntry(Target{.type = u"queue"_qs, .id = u"7"_qs}));
}

void TestRoutingDirectory::forwardDestinations()
{
    test::SessionFixture fixture;
    test::OwnLineReplies::signIn(fixture, u"staff"_qs);
    test::OwnLineReplies::routeAll(fixture.server);
    OwnLineStore store;
    QVERIFY(store.forwardDestinations().isEmpty());
    test::await(store.load(fixture.session.get()));
    // Each group is flattened to one string such as "Menus: aa-1", so a single comparison covers
    // the titles, the ids and the order of the groups.
    QStringList seen;
    for (const OwnLineStore::DestinationGroup &group : store.forwardDestinations()) {
        QStringList ids;
        for (const RoutingEntry &entry : group.entries)
            ids << entry.id;
        seen << group.title + u": "_qs + ids.join(u',');
    }
    // Never the user's own extension, no unnumbered ring group, no personal voicemail box, no
    // empty group.
    QCOMPARE(seen,
             (QStringList{u"Coworkers: ext-2"_qs, u"Ring groups: rg-1"_qs, u"Menus: aa-1"_qs,
                          u"Shared voicemail: vm-9"_qs}));

    fixture.server.route(
        "GET", u"tenants/t1/voicemail-boxes"_qs,
        test::StubResponse::data(QJsonArray{test::OwnLineReplies::target(u"vm-1"_qs, u"Mine"_qs, u"1"_qs, false)}));
    // The store has loaded once already and must read the voicemail boxes again here. The new
    // reply holds one box that is not shared, so the whole group has to go, not stay behind with
    // an empty list.
    test::await(store.load(fixture.session.get()));
    for (const OwnLineStore::DestinationGroup &group : store.forwardDestinations())
        QVERIFY(group.title != u"Shared voicemail");
}

OSTRANE_TEST_MAIN(TestRoutingDirectory)
#include "tst_RoutingDirectory.moc"
