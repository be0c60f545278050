/*
 * Pins down how the store of active calls combines full snapshots with versioned change records.
 * adoptSnapshot sets the list and its version; receive takes the raw bytes of a record, applies it
 * if it continues from that version, ignores it if it is old, and otherwise asks for a full read
 * through the setReadAgain callback. Records that come before the first snapshot wait in a bounded
 * queue and are replayed once it arrives. The store does its work within these calls, so the tests
 * need neither a server nor an event loop.
 */
#include "foundation/json/JsonCodec.h"
#include "team/store/TeamStore.h"

#include "support/TestRegistry.h"
#include "team/TeamJson.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Goes through the JSON decoder instead of filling the struct by hand, so the optional fields are
// set or left empty as decoding leaves them.
ActiveCalls teamSnapshot(qint64 version, const QJsonArray &calls)
{
    return json::decode<ActiveCalls>(TeamJson::snapshot(version, calls));
}

QByteArray teamBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Gives an empty list when there are no calls at all as well as when the list is empty; a test
// that needs the difference must look at the optionals itself.
QStringList callIds(const std::optional<ActiveCalls> &calls)
{
    QStringList ids;
    if (calls && calls->calls) {
        for (const auto &call : *calls->calls)
            ids.append(call.id);
    }
    return ids;
}

// The same moment as as_of in TeamJson::snapshot, which versionRule relies on.
const QString kNoon = QStringLiteral("2030-01-01T12:00:00Z");

} // namespace

class TestTeamStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionRule_data();
    void versionRule();
    void recordsWaitForTheSnapshot();
    void undecodablePayloadReadsAgain();
    void equalSnapshotTellsNobody();
};

// Every row is applied to a snapshot at version 7 with a (10:00), b (10:30) and c (10:40). The ids
// and version are what the store must hold afterwards, and readAgain says whether it must ask for
// a full read.
void TestTeamStore::versionRule_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<bool>("readAgain");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<qint64>("version");
    using namespace TeamJson;
    // b moves to 11:00, new starts at 09:00 and c is removed, so sorting by start gives new, a, b.
    const QJsonObject changed = delta(7, 8,
                                      {call(QStringLiteral("b"), QStringLiteral("2030-01-01T11:00:00Z")),
                                       call(QStringLiteral("new"), QStringLiteral("2030-01-01T09:00:00Z"))},
                                      {QStringLiteral("c")});
    QTest::newRow("replaced, added, removed, sorted")
        << changed << false << QStringList{QStringLiteral("new"), QStringLiteral("a"), QStringLiteral("b")}
        << qint64(8);
    // Its version, 7, is not above the 7 already held, so it brings nothing new and needs no read.
    QTest::newRow("old version ignored") << delta(6, 7) << false
                                         << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                         << qint64(7);
    // Version 9 is newer than 7, but the record starts from 6 and not from the 7 held, so it can't
    // be applied.
    QTest::newRow("gap") << delta(6, 9) << true
                         << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << qint64(7);
    // The versions fit, from 7 to 8, yet the flag in the record outweighs them: the list stays at
    // 7 and a read is asked for.
    QJsonObject again = delta(7, 8);
    again.insert(QStringLiteral("read_again"), true);
    QTest::newRow("read again") << again << true
                                << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                << qint64(7);
    // A missing live is not taken as false: the record counts as unusable and leads to a read.
    QJsonObject noLive = delta(7, 8);
    noLive.remove(QStringLiteral("live"));
    QTest::newRow("without live") << noLive << true
                                  << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                  << qint64(7);
    // An explicit false is applied: the version moves to 8 and the lists go away, without a read.
    QJsonObject off = delta(7, 8);
    off.insert(QStringLiteral("live"), false);
    QTest::newRow("live off") << off << false << QStringList{} << qint64(8);
}

void TestTeamStore::versionRule()
{
    QFETCH(QJsonObject, record);
    QFETCH(bool, readAgain);
    QFETCH(QStringList, ids);
    QFETCH(qint64, version);
    TeamStore store;
    int reads = 0;
    store.setReadAgain([&reads] { ++reads; });
    store.adoptSnapshot(teamSnapshot(7,
                                     {TeamJson::call(QStringLiteral("a"), QStringLiteral("2030-01-01T10:00:00Z")),
                                      TeamJson::call(QStringLiteral("b"), QStringLiteral("2030-01-01T10:30:00Z")),
                                      TeamJson::call(QStringLiteral("c"), QStringLiteral("2030-01-01T10:40:00Z"))}));
    store.receive(teamBytes(record));
    QCOMPARE(reads, readAgain ? 1 : 0);
    QCOMPARE(callIds(store.calls()), ids);
    QCOMPARE(store.calls()->version, version);
    // The default of true sends the row without live to the other branch, so only an explicit
    // false gets in here.
    if (!record.value(u"live").toBool(true)) {
        QVERIFY(!store.calls()->live);
        QVERIFY(!store.calls()->calls && !store.calls()->on_a_call);
        // Nothing can be applied to a snapshot without a list.
        store.receive(teamBytes(TeamJson::delta(8, 9)));
        QCOMPARE(reads, 1);
    } else if (!readAgain && version == 8) {
        // An applied record without on_a_call leaves an empty list; the server's listen flags stay.
        QCOMPARE(store.calls()->on_a_call, QStringList());
        // The first call is the one named new, which came with the record, so its listen flag was
        // taken over from there.
        QVERIFY(store.calls()->calls->first().people.first().listen);
        // The record carries no as_of, so the snapshot's value has to survive the change.
        QCOMPARE(store.calls()->as_of, kNoon);
    }
}

void TestTeamStore::recordsWaitForTheSnapshot()
{
    TeamStore store;
    int reads = 0;
    store.setReadAgain([&reads] { ++reads; });
    // Before any snapshot: queued, not applied, no read asked; at most 50 are kept.
    for (int v = 1; v <= 60; ++v)
        store.receive(teamBytes(TeamJson::delta(v - 1, v)));
    QCOMPARE(store.arrivingCount(), TeamStore::kMaxArriving);
    QCOMPARE(reads, 0);
    // Records 11 to 60 remain: those at or below the snapshot's version are skipped, the rest
    // continue from it.
    store.adoptSnapshot(teamSnapshot(55, {}));
    QCOMPARE(store.calls()->version, 60);
    QCOMPARE(store.arrivingCount(), 0);
    // A gap in the queue: the snapshot is stored as read, and no further read is asked.
    store.receive(teamBytes(TeamJson::delta(70, 71)));
    QCOMPARE(reads, 1);
    TeamStore gapped;
    gapped.receive(teamBytes(TeamJson::delta(80, 81)));
    // The waiting record starts from 80 and can't follow 75, so the snapshot keeps its own
    // version.
    gapped.adoptSnapshot(teamSnapshot(75, {}));
    QCOMPARE(gapped.calls()->version, 75);
    // A snapshot without a version takes no record.
    TeamStore unversioned;
    int unversionedReads = 0;
    unversioned.setReadAgain([&unversionedReads] { ++unversionedReads; });
    // The 1 passed here is removed again on the next line. The record from 1 to 2 would fit it, so
    // the read must come from the missing version.
    QJsonObject bare = TeamJson::snapshot(1, {});
    bare.remove(QStringLiteral("version"));
    unversioned.adoptSnapshot(json::decode<ActiveCalls>(bare));
    unversioned.receive(teamBytes(TeamJson::delta(1, 2)));
    QCOMPARE(unversionedReads, 1);
}

// Three payloads fail in different ways: no JSON at all, a record without its version, and a
// changed call without its other fields. Each asks for a read of its own, although no snapshot is
// there yet, and none is queued.
void TestTeamStore::undecodablePayloadReadsAgain()
{
    TeamStore store;
    int reads = 0;
    store.setReadAgain([&reads] { ++reads; });
    store.receive(QByteArray());
    store.receive(QByteArray(R"({"from":1})"));
    store.receive(QByteArray(R"({"from":1,"version":2,"changed":[{"id":"x"}]})"));
    QCOMPARE(reads, 3);
    QCOMPARE(store.arrivingCount(), 0);
}

// callsChanged follows a change of content and not each adoption: the second, equal snapshot emits
// nothing, and the record from 3 to 4 makes the second signal.
void TestTeamStore::equalSnapshotTellsNobody()
{
    TeamStore store;
    QSignalSpy changed(&store, &TeamStore::callsChanged);
    store.adoptSnapshot(teamSnapshot(3, {TeamJson::call(QStringLiteral("a"), kNoon)}));
    store.adoptSnapshot(teamSnapshot(3, {TeamJson::call(QStringLiteral("a"), kNoon)}));
    QCOMPARE(changed.size(), 1);
    // Two calls with one start are ordered by id; an unreadable start goes first.
    store.receive(teamBytes(TeamJson::delta(
        3, 4,
        {TeamJson::call(QStringLiteral("0"), kNoon), TeamJson::call(QStringLiteral("z"), QStringLiteral("soon"))})));
    // "soon" can't be read as a time, so z comes first; 0 and a both start at noon, and their ids
    // decide.
    QCOMPARE(callIds(store.calls()), (QStringList{QStringLiteral("z"), QStringLiteral("0"), QStringLiteral("a")}));
    QCOMPARE(changed.size(), 2);
}

OSTRANE_TEST_MAIN(TestTeamStore)
#include "tst_TeamStore.moc"
