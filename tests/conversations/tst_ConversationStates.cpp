/*
 * Drives the view states of the Messages screen and compares what they show with the requests a
 * stub server recorded. Tests that need the store set the server's answers on a MessagingStand,
 * hand its store to a state, start the store, and then act once the threads or numbers they need
 * are there. Answers arrive through the event loop, so results are awaited with signal spies or
 * the QTRY macros. The row and timeline tests need no server: they call the building functions
 * directly with fixed times and zones, and keep one reuse or wording object across rebuilds to see
 * which rows are made again.
 */
#include "conversations/compose/ComposerState.h"
#include "conversations/compose/ImagePicker.h"
#include "conversations/compose/NewMessageState.h"
#include "conversations/list/ThreadListState.h"
#include "conversations/replies/SavedRepliesState.h"
#include "conversations/thread/ThreadPaneState.h"
#include "conversations/thread/ThreadTimelineWords.h"
#include "messaging/MessagingStand.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// A change made to a list of threads.
using ThreadListEdit = std::function<void(QList<ThreadSummary> &)>;

// Works on its own copy of the summary, so the caller's JSON keeps its status.
QJsonObject withStatus(QJsonObject summary, const QString &status)
{
    summary.insert(u"status"_qs, status);
    return summary;
}

/// A file of `size` bytes under `dir`, as a picked file's address.
QUrl imageFile(const QTemporaryDir &dir, const QString &name, qsizetype size)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The bytes reach the disk at the latest when the QFile is destroyed on return, so the caller
    // finds a file of the full size.
    file.write(QByteArray(size, 'x'));
    return QUrl::fromLocalFile(file.fileName());
}

/// A fixed "now" for the thread list's rows.
QDateTime listedAt()
{
    return QDateTime(QDate(2030, 1, 1), QTime(12, 0), QTimeZone::utc());
}

/// Threads T0, T1, … with their last texts 10, 20, … minutes before `now`, newest first.
QList<ThreadSummary> threadsBefore(const QDateTime &now, int count)
{
    QList<ThreadSummary> threads;
    for (int i = 0; i < count; ++i) {
        // The first thread is 600 seconds back and each later one 600 more: with now at 12:00, T0
        // is at 11:50 and T4 at 11:10.
        const QString at = now.addSecs(-600LL * (i + 1)).toString(Qt::ISODate);
        threads.append(json::decode<ThreadSummary>(summaryJson(u"T"_qs + QString::number(i), at)));
    }
    return threads;
}

} // namespace

/// The view states of the Messages screen against a store on the stand-in API: the thread
/// list's rows, choosing and bulk actions with their result lines, the pane's timeline, the
/// composer's sending and images, the new-message sheet's idempotency key, and saved replies.
class TestConversationStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countPhrasesAndResultLines_data();
    void countPhrasesAndResultLines();
    void listRowsInDayRunsAndChoosing();
    void bulkDoneChangesOnlyOpenThreads();
    void bulkAssignReportsFailures();
    void deleteChosenReportsEachThread();
    void arrowsAndEscape();
    void timelineHidesNotesBeforeTheLoadedTexts();
    void timelineWordsOnlyNewTexts();
    void oneNewThreadTextMovesOneRow();
    void keptThreadRowsAreTheFreshOnes_data();
    void keptThreadRowsAreTheFreshOnes();
    void paneShowsTheOpenThread();
    void composerSendsUnderOneKeyUntilChanged();
    void composerRefusesImagesOverTheLimits();
    void composerNotesCountCharacters();
    void imagePickerWithoutAPortalOpensTheDialog();
    void savedReplyInsertion_data();
    void savedReplyInsertion();
    void newMessageKeepsItsKeyAfterAFailure();
    void savedRepliesEditor();
};

void TestConversationStates::countPhrasesAndResultLines_data()
{
    // The column type must match the row values and the QFETCH type exactly, which is why the
    // plain numbers in the rows are wrapped in qsizetype.
    QTest::addColumn<qsizetype>("changed");
    QTest::addColumn<qsizetype>("failed");
    QTest::addColumn<QString>("line");
    QTest::newRow("all") << qsizetype(3) << qsizetype(0) << u"3 threads marked done."_qs;
    QTest::newRow("one") << qsizetype(1) << qsizetype(0) << u"1 thread marked done."_qs;
    QTest::newRow("some") << qsizetype(2) << qsizetype(1)
                          << u"2 threads marked done. 1 thread didn’t change. Try again."_qs;
    QTest::newRow("none") << qsizetype(0) << qsizetype(2) << u"2 threads didn’t change. Try again."_qs;
    // No change and no failure gives an empty line, so there is nothing to show.
    QTest::newRow("nothing") << qsizetype(0) << qsizetype(0) << QString();
}

void TestConversationStates::countPhrasesAndResultLines()
{
    QFETCH(qsizetype, changed);
    QFETCH(qsizetype, failed);
    QFETCH(QString, line);
    // A side with a count of zero is left out of the line. The verb gets its space and full stop
    // from resultLine, while the failure words bring their own: 2 and 1 give "2 threads marked
    // done." followed by "1 thread didn’t change. Try again."
    QCOMPARE(ThreadListState::resultLine(changed, u"marked done"_qs, failed, u" didn’t change. Try again."_qs), line);
    // Zero takes the plural, like every count but one.
    QCOMPARE(ThreadListState::countPhrase(0), u"0 threads"_qs);
}

void TestConversationStates::listRowsInDayRunsAndChoosing()
{
    MessagingStand stand;
    // Taken from the real clock, because the list is given no time of its own here and its day
    // names depend on the current day.
    const QString now = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate);
    const QString old = QDateTime::currentDateTimeUtc().addDays(-30).toString(Qt::ISODate);
    QJsonObject pinnedOld = summaryJson(u"P"_qs, old, false);
    pinnedOld.insert(u"pinned"_qs, true);
    // The pinned thread goes in a separate list of the page; it is as old as T2 but has to come
    // out above T1.
    stand.listPage = pageJson({summaryJson(u"T1"_qs, now), summaryJson(u"T2"_qs, old, false)}, {pinnedOld});
    ThreadListState list;
    // Checks the model's signals and indexes on each change and fails the test when they disagree.
    QAbstractItemModelTester tester(list.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.setSession(stand.fixture.session.get());
    list.setStore(stand.store.get());
    // The list answers late: until it does, the list says it is loading.
    stand.fixture.server.replaceRoute(
        "GET", MessagingStand::path("conversations"), [&stand](const RecordedRequest &request) {
            // Two queries share this path. The one for unread threads gets its own page, so it
            // cannot be answered with the list under test. The delay leaves time to see the
            // loading state.
            return StubResponse::json(200,
                                      request.query.startsWith(u"filter=unread") ? stand.unreadPage : stand.listPage)
                .withDelay(300);
        });
    stand.store->start(stand.fixture.session.get());
    QTRY_COMPARE(list.block(), ThreadListState::Block::Loading);
    await(stand.store->loadThreads());

    const QList<ThreadRow> &rows = list.rows()->rows();
    QCOMPARE(rows.size(), 3);
    // Pinned first: its "Older" run, then "Today", then "Older" again.
    QCOMPARE(rows.at(0).id, u"P"_qs);
    QCOMPARE(rows.at(0).words->group, u"Older"_qs);
    QVERIFY(rows.at(0).words->pinned);
    QCOMPARE(rows.at(1).words->group, u"Today"_qs);
    QCOMPARE(rows.at(2).words->group, u"Older"_qs);
    QCOMPARE(rows.at(1).words->title, u"(480) 555-0123"_qs);
    QCOMPARE(rows.at(1).words->preview, u"Are you open today?"_qs);
    QCOMPARE(rows.at(1).words->assignee, u"Unassigned"_qs);
    // The value has three states: -1 while nothing is being chosen, then 0 for an unchosen row and
    // 1 for a chosen one.
    QCOMPARE(rows.at(1).chosen, -1);
    QCOMPARE(list.block(), ThreadListState::Block::None);

    // A Ctrl+click chooses without opening; then every click toggles.
    list.open(u"T1"_qs, true);
    QCOMPARE(list.chosenCount(), 1);
    QCOMPARE(list.rows()->rows().at(1).chosen, 1);
    QCOMPARE(list.rows()->rows().at(2).chosen, 0);
    // A plain click opens a thread in normal use, but while choosing is on it adds T2 to the
    // choice.
    list.open(u"T2"_qs, false);
    QCOMPARE(list.chosenPhrase(), u"2 threads"_qs);
    // Still no open thread, so neither click opened one.
    QVERIFY(!stand.store->threadID());
    // Another filter ends choosing.
    stand.store->setView(MessagingView::done);
    // Checked without waiting: the choice ends with the change of view, not with the server's
    // answer.
    QCOMPARE(list.chosenCount(), 0);
    QVERIFY(!list.selecting());

    // Nothing listed: the filter's empty note; a search's own.
    stand.listPage = pageJson({});
    await(stand.store->loadThreads());
    QCOMPARE(list.block(), ThreadListState::Block::Empty);
    QCOMPARE(list.emptyTitle(), u"Nothing marked done"_qs);
    // Two characters after trimming do not count as a search, so the filter's own note stays.
    // Three do, and the note quotes them without the outer spaces.
    stand.store->setSearch(u"  zz "_qs);
    QCOMPARE(list.emptyTitle(), u"Nothing marked done"_qs);
    stand.store->setSearch(u" zzz "_qs);
    QCOMPARE(list.emptyTitle(), u"Nothing matches “zzz”"_qs);
    QCOMPARE(list.emptySymbol(), u"magnifyingglass"_qs);
}

void TestConversationStates::bulkDoneChangesOnlyOpenThreads()
{
    MessagingStand stand;
    // T1 and T2 differ only in id and status, so a missing PATCH for T2 can be put down to its
    // being done already.
    stand.listPage = pageJson({summaryJson(u"T1"_qs), withStatus(summaryJson(u"T2"_qs), u"done"_qs)});
    stand.fixture.server.route("PATCH", MessagingStand::path("conversations/T1"),
                               StubResponse::data(withStatus(summaryJson(u"T1"_qs), u"done"_qs)));
    ThreadListState list;
    list.setSession(stand.fixture.session.get());
    list.setStore(stand.store.get());
    stand.store->start(stand.fixture.session.get());
    await(stand.store->loadThreads());
    list.toggleSelecting();
    list.open(u"T1"_qs, false);
    list.open(u"T2"_qs, false);
    // The choice is mixed; one thread that is not done is enough for the action to offer done.
    QCOMPARE(list.bulkStatus(), u"done"_qs);
    // Made before the action, so the spy is listening when the answers come in. Its wait runs the
    // event loop and counts only a signal sent during the wait.
    QSignalSpy noted(&list, &ThreadListState::noteChanged);
    list.applyBulkStatus();
    QVERIFY(noted.wait());
    // T2 was done already, so it is counted neither as changed nor as failed.
    QCOMPARE(list.note(), u"1 thread marked done."_qs);
    QCOMPARE(list.chosenCount(), 0);
    QVERIFY(!list.selecting());
    const QList<RecordedRequest> patches =
        stand.fixture.server.requestsTo("PATCH", MessagingStand::path("conversations/T1"));
    QCOMPARE(patches.size(), 1);
    // The whole body is compared, so an extra field sent along with the status would fail here.
    QCOMPARE(MessagingStand::bodyOf(patches.constFirst()), (QJsonObject{{u"status"_qs, u"done"_qs}}));
    QCOMPARE(stand.count("PATCH", MessagingStand::path("conversations/T2")), 0);
}

void TestConversationStates::bulkAssignReportsFailures()
{
    MessagingStand stand;
    stand.listPage = pageJson({summaryJson(u"T1"_qs), summaryJson(u"T2"_qs), summaryJson(u"T3"_qs)});
    // Replaces the stand's own answer; the first person has no name, which tests the fallback
    // title.
    stand.fixture.server.replaceRoute(
        "GET", MessagingStand::path("assignees"),
        StubResponse::data(QJsonArray{QJsonObject{{u"id"_qs, u"u1"_qs}},
                                      QJsonObject{{u"id"_qs, u"u2"_qs}, {u"name"_qs, u"Dana Lee"_qs}}}));
    for (const QString &id : {u"T1"_qs, u"T3"_qs})
        stand.fixture.server.route("PATCH", MessagingStand::path("conversations/") + id,
                                   StubResponse::data(summaryJson(id)));
    // The failure sits between two threads that succeed, so the test shows that one refusal does
    // not stop the others.
    stand.fixture.server.route("PATCH", MessagingStand::path("conversations/T2"),
                               StubResponse::json(500, QJsonObject{}));
    ThreadListState list;
    list.setSession(stand.fixture.session.get());
    list.setStore(stand.store.get());
    stand.store->setShowing(true);
    stand.store->start(stand.fixture.session.get());
    // The assignees load apart from the threads and must be there before the choices are read.
    QTRY_COMPARE(stand.store->assignees().size(), 2);
    await(stand.store->loadThreads());
    const QVariantList choices = list.assigneeChoices();
    // Two people make three choices: index 0 is an entry of the list's own, so the people start at
    // index 1.
    QCOMPARE(choices.size(), 3);
    // The signed-in user without a name, then a named colleague.
    QCOMPARE(choices.at(1).toMap().value(u"title"_qs).toString(), u"You (you)"_qs);
    QCOMPARE(choices.at(2).toMap().value(u"title"_qs).toString(), u"Dana Lee"_qs);
    for (const QString &id : {u"T1"_qs, u"T2"_qs, u"T3"_qs})
        list.open(id, true);
    QSignalSpy noted(&list, &ThreadListState::noteChanged);
    list.assign(u"u2"_qs);
    QVERIFY(noted.wait());
    QCOMPARE(list.note(), u"2 threads assigned to Dana Lee. 1 thread didn’t change. Try again."_qs);
    // The threads that changed leave the choice and the failed one stays, so the same action can
    // be tried again on T2 alone.
    QCOMPARE(list.chosen(), QSet<QString>{u"T2"_qs});
    const QList<RecordedRequest> sent =
        stand.fixture.server.requestsTo("PATCH", MessagingStand::path("conversations/T3"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(MessagingStand::bodyOf(sent.constFirst()), (QJsonObject{{u"assignee_user_id"_qs, u"u2"_qs}}));
}

void TestConversationStates::deleteChosenReportsEachThread()
{
    MessagingStand stand;
    stand.fixture.server.route("DELETE", MessagingStand::path("conversations/T1"), MessagingStand::noContent());
    // T2's refusal must not undo or hide T1's deletion; the two are counted apart.
    stand.fixture.server.route("DELETE", MessagingStand::path("conversations/T2"),
                               StubResponse::json(500, QJsonObject{}));
    ThreadListState list;
    list.setSession(stand.fixture.session.get());
    list.setStore(stand.store.get());
    stand.store->start(stand.fixture.session.get());
    await(stand.store->loadThreads());
    // Asking about one thread also puts it in the choice and turns choosing on, which is why the
    // plain click on T2 that follows adds to it.
    list.askDelete(u"T1"_qs);
    QVERIFY(list.confirmingDelete());
    QCOMPARE(list.deleteTitle(), u"Delete 1 thread?"_qs);
    list.open(u"T2"_qs, false);
    // The title follows the choice while the question is open.
    QCOMPARE(list.deleteTitle(), u"Delete 2 threads?"_qs);
    QSignalSpy noted(&list, &ThreadListState::noteChanged);
    list.deleteChosen();
    QVERIFY(noted.wait());
    QCOMPARE(list.note(), u"1 thread deleted. 1 thread weren’t deleted. Try again."_qs);
    // T2 could not be deleted, so it stays chosen for another try.
    QCOMPARE(list.chosen(), QSet<QString>{u"T2"_qs});
    QCOMPARE(stand.count("DELETE", MessagingStand::path("conversations/T1")), 1);
}

void TestConversationStates::arrowsAndEscape()
{
    MessagingStand stand;
    ThreadListState list;
    list.setSession(stand.fixture.session.get());
    list.setStore(stand.store.get());
    QVERIFY(!list.moveBy(1)); // nothing listed: the key passes on
    stand.store->start(stand.fixture.session.get());
    await(stand.store->loadThreads());
    // With no thread open, even a step up opens the first one.
    QVERIFY(list.moveBy(-1));
    QCOMPARE(stand.store->threadID(), u"T1"_qs);
    QVERIFY(list.moveBy(-1)); // above the first: consumed, nothing opens
    QCOMPARE(stand.store->threadID(), u"T1"_qs);
    QVERIFY(list.moveBy(1));
    QCOMPARE(stand.store->threadID(), u"T2"_qs);
    // Choosing T1 leaves T2 open, so there are two things for Escape to undo.
    list.open(u"T1"_qs, true);
    // Each press undoes one thing: first the choice, then the open thread. With neither left,
    // escape returns false, like moveBy on an empty list, and the key is free for others.
    QVERIFY(list.escape());
    QCOMPARE(list.chosenCount(), 0);
    QCOMPARE(stand.store->threadID(), u"T2"_qs);
    QVERIFY(list.escape());
    QVERIFY(!stand.store->threadID());
    QVERIFY(!list.escape());
}

void TestConversationStates::timelineHidesNotesBeforeTheLoadedTexts()
{
    const auto text = [](const QString &id, const QString &at) {
        return json::decode<Message>(textJson(id, u"T1"_qs, u"inbound"_qs, at));
    };
    const auto note = [](const QString &id, const QString &at) {
        QJsonObject json = noteJson(id, u"T1"_qs);
        // The note helper takes no time, so the one it wrote is replaced.
        json.insert(u"created_at"_qs, at);
        return json::decode<ConversationNote>(json);
    };
    // Texts come newest first, as the store's pages do, while the timeline runs from oldest to
    // newest.
    const QList<Message> texts{text(u"m2"_qs, u"2030-01-02T10:00:00Z"_qs), text(u"m1"_qs, u"2030-01-02T09:00:00Z"_qs)};
    const QList<ConversationNote> notes{note(u"n1"_qs, u"2030-01-01T08:00:00Z"_qs),
                                        note(u"n2"_qs, u"2030-01-02T09:30:00Z"_qs)};
    const auto ids = [](const QList<TimelineEntry> &entries) {
        QStringList listed;
        for (const TimelineEntry &entry : entries)
            listed.append(entry.id());
        return listed;
    };
    // With the flag set, notes older than the oldest loaded text are left out: n1 is from the day
    // before m1 and goes, n2 lies between the two texts and stays.
    QCOMPARE(ids(ThreadPaneState::timelineEntries(texts, notes, true)),
             (QStringList{u"text-m1"_qs, u"note-n2"_qs, u"text-m2"_qs}));
    QCOMPARE(ids(ThreadPaneState::timelineEntries(texts, notes, false)),
             (QStringList{u"note-n1"_qs, u"text-m1"_qs, u"note-n2"_qs, u"text-m2"_qs}));
    // Without texts there is no oldest one to cut at, so both notes show even with the flag set.
    QCOMPARE(ids(ThreadPaneState::timelineEntries({}, notes, true)), (QStringList{u"note-n1"_qs, u"note-n2"_qs}));
}

void TestConversationStates::timelineWordsOnlyNewTexts()
{
    const auto text = [](const QString &id, const QString &at) {
        return json::decode<Message>(textJson(id, u"T1"_qs, u"inbound"_qs, at));
    };
    QList<Message> texts{text(u"m2"_qs, u"2030-01-02T10:00:00Z"_qs), text(u"m1"_qs, u"2030-01-02T09:00:00Z"_qs)};
    QList<ConversationNote> notes{json::decode<ConversationNote>(noteJson(u"n1"_qs, u"T1"_qs))};
    // Kept for the whole test, because it remembers the rows it has worded; a new one for each
    // rebuild would word them all again.
    ThreadTimelineWords wording;
    TimelineModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const ThreadTimelineWords::Inputs phoenix{.zone = QTimeZone(QByteArrayLiteral("America/Phoenix"))};
    // Captures the lists by reference, so an edit made between two calls is seen by the next one.
    const auto show = [&](const ThreadTimelineWords::Inputs &inputs) {
        model.setRows(wording.rowsOf(ThreadPaneState::timelineEntries(texts, notes, false), inputs));
    };
    show(phoenix);
    // The count covers the latest rebuild alone: two texts and one note at first, then just what
    // changed.
    QCOMPARE(wording.wordedRows(), qsizetype(3));
    QCOMPARE(model.rowCount(), 3);

    // A new text: one row worded, one row inserted, nothing else told.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    // Put in front because the texts are newest first; its row still lands at the end of the
    // timeline.
    texts.prepend(text(u"m3"_qs, u"2030-01-02T11:00:00Z"_qs));
    show(phoenix);
    QCOMPARE(wording.wordedRows(), qsizetype(1));
    QCOMPARE(inserted.size(), 1);
    // Argument 1 of rowsInserted is the first inserted row, which has to be the last row of the
    // model.
    QCOMPARE(inserted.at(0).at(1).toInt(), model.rowCount() - 1);
    QCOMPARE(changed.size() + moved.size(), 0);

    // A text or a note that changed is worded again; another zone words every row again.
    texts[1].status = u"failed"_qs;
    show(phoenix);
    QCOMPARE(wording.wordedRows(), qsizetype(1));
    QCOMPARE(changed.size(), 1);
    notes[0].body = u"Called back, all sorted."_qs;
    show(phoenix);
    QCOMPARE(wording.wordedRows(), qsizetype(1));
    // The spy adds up over the test: one change for the text and one for the note.
    QCOMPARE(changed.size(), 2);
    const auto noteRow = std::find_if(model.rows().cbegin(), model.rows().cend(),
                                      [](const TimelineRow &row) { return row.id == u"note-n1"_qs; });
    QVERIFY(noteRow != model.rows().cend());
    QCOMPARE(noteRow->body, notes.constFirst().body);
    show({.zone = QTimeZone::utc()});
    // Three texts and one note: the times are worded for a zone, so none of the old words can be
    // kept.
    QCOMPARE(wording.wordedRows(), qsizetype(4));
    // The last row is m3, the newest text, and it must read like a row made directly for the new
    // zone.
    QCOMPARE(model.rows().constLast().meta,
             TimelineRow::ofText(texts.constFirst(), false, {}, QTimeZone::utc(), {}).meta);
}

void TestConversationStates::oneNewThreadTextMovesOneRow()
{
    const QDateTime now = listedAt();
    QList<ThreadSummary> threads = threadsBefore(now, 5);
    // The time is fixed as well as the zone, so a rebuild cannot differ just because the clock
    // moved on.
    const ThreadListState::RowInputs inputs{.zone = QTimeZone::utc(), .now = now};
    ThreadListState::RowReuse reuse;
    ThreadRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(ThreadListState::rowsOf(threads, inputs, &reuse));

    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // T3 goes to the top with a new time, giving T3, T0, T1, T2, T4. The other four keep their
    // order, so a single move is enough.
    threads.move(3, 0);
    threads[0].last_message_at = now.toString(Qt::ISODate);
    model.setRows(ThreadListState::rowsOf(threads, inputs, &reuse));
    QCOMPARE(model.rows().constFirst().id, u"T3"_qs);
    QCOMPARE(moved.size(), 1);
    // A row that was removed and inserted again would lose its place in the view, so the model has
    // to report a move.
    QCOMPARE(inserted.size() + removed.size(), 0);
    // A change signal is allowed for the moved row alone, which is row 0 by now.
    for (const QList<QVariant> &change : std::as_const(changed))
        QCOMPARE(change.at(0).toModelIndex().row(), 0);

    // A thread gone takes its words along.
    threads.removeLast();
    model.setRows(ThreadListState::rowsOf(threads, inputs, &reuse));
    QCOMPARE(removed.size(), 1);
    // The reuse object drops the entry of T4, so it does not grow with threads that have left the
    // list.
    QCOMPARE(reuse.rows.size(), threads.size());
}

void TestConversationStates::keptThreadRowsAreTheFreshOnes_data()
{
    // Each row edits a list of six threads T0..T5 (newest first) and rebuilds with the rows kept.
    QTest::addColumn<ThreadListEdit>("edit");
    QTest::addColumn<QStringList>("worded"); // threads whose words are made again
    // Flips the flag instead of setting it, so the thread is changed whatever value it started
    // with.
    const auto markedRead = [](ThreadSummary &thread) { thread.unread = !thread.unread; };
    // T4 is worded again because its flag changed, not because it moved; the reversed list shows
    // that a move alone costs nothing.
    QTest::newRow("a new text moves a thread to the top")
        << ThreadListEdit([markedRead](QList<ThreadSummary> &threads) {
               threads.move(4, 0);
               markedRead(threads[0]);
           })
        << QStringList{u"T4"_qs};
    QTest::newRow("a thread changed where it stands")
        << ThreadListEdit([markedRead](QList<ThreadSummary> &threads) { markedRead(threads[2]); })
        << QStringList{u"T2"_qs};
    QTest::newRow("threads gone from the middle and the end") << ThreadListEdit([](QList<ThreadSummary> &threads) {
        // Takes out T2 and then T5, leaving a gap in the middle and a shorter end. The threads
        // that stay are unchanged, so no words are expected anew.
        threads.removeAt(2);
        threads.removeLast();
    }) << QStringList{};
    QTest::newRow("two threads gone side by side")
        << ThreadListEdit([](QList<ThreadSummary> &threads) { threads.remove(1, 2); }) << QStringList{};
    QTest::newRow("a new thread in the middle") << ThreadListEdit([](QList<ThreadSummary> &threads) {
        // A copy of T0 under a new id. Equal content is not enough to borrow T0's words, because
        // kept rows are found by their id.
        ThreadSummary fresh = threads.at(0);
        fresh.id = u"T9"_qs;
        threads.insert(3, fresh);
    }) << QStringList{u"T9"_qs};
    QTest::newRow("the order turned round")
        << ThreadListEdit([](QList<ThreadSummary> &threads) { std::reverse(threads.begin(), threads.end()); })
        << QStringList{};
}

void TestConversationStates::keptThreadRowsAreTheFreshOnes()
{
    // Whichever way a row is found again, it says what a row made afresh says, and a thread that
    // did not change keeps the words it had.
    QFETCH(ThreadListEdit, edit);
    QFETCH(QStringList, worded);
    const QDateTime now = listedAt();
    QList<ThreadSummary> threads = threadsBefore(now, 6);
    const ThreadListState::RowInputs inputs{.zone = QTimeZone::utc(), .now = now};
    ThreadListState::RowReuse reuse;
    // Holds bare addresses that are compared but never read through. Rows share their words by
    // pointer, so the same address means the words were kept.
    QHash<QString, const ThreadWords *> before;
    for (const ThreadRow &row : ThreadListState::rowsOf(threads, inputs, &reuse))
        before.insert(row.id, row.words.get());

    edit(threads);
    const QList<ThreadRow> kept = ThreadListState::rowsOf(threads, inputs, &reuse);
    // The second call gets no reuse object and makes its rows afresh. They hold other word
    // objects, so this compares content, not addresses.
    QCOMPARE(kept, ThreadListState::rowsOf(threads, inputs));
    QStringList madeAgain;
    for (const ThreadRow &row : kept) {
        // A thread that was not there before looks up as null, so it counts as made again, as T9
        // does.
        if (before.value(row.id) != row.words.get())
            madeAgain.append(row.id);
    }
    QCOMPARE(madeAgain, worded);
    QCOMPARE(reuse.rows.size(), threads.size());
    // And once more without a change: every row as it was.
    const QList<ThreadRow> again = ThreadListState::rowsOf(threads, inputs, &reuse);
    for (qsizetype i = 0; i < kept.size(); ++i)
        QCOMPARE(again.at(i).words.get(), kept.at(i).words.get());
}

void TestConversationStates::paneShowsTheOpenThread()
{
    MessagingStand stand;
    QJsonObject failedText = textJson(u"m3"_qs, u"T1"_qs, u"outbound"_qs, u"2030-01-01T12:00:00Z"_qs);
    failedText.insert(u"status"_qs, u"failed"_qs);
    failedText.insert(u"failure_code"_qs, u"opted_out"_qs);
    QJsonObject image = textJson(u"m4"_qs, u"T1"_qs, u"inbound"_qs, u"2030-01-01T12:30:00Z"_qs);
    // A picture message without text: the row has to come from its media alone.
    image.insert(u"body"_qs, QString());
    image.insert(
        u"media"_qs,
        QJsonArray{
            QJsonObject{{u"id"_qs, u"a1"_qs}, {u"content_type"_qs, u"image/png"_qs}, {u"state"_qs, u"stored"_qs}},
            QJsonObject{{u"id"_qs, u"a2"_qs},
                        {u"content_type"_qs, u"application/pdf"_qs},
                        {u"filename"_qs, u"quote.pdf"_qs},
                        {u"size_bytes"_qs, 1'200'000},
                        {u"state"_qs, u"stored"_qs}}});
    // Newest first again, so the image at 12:30 stands before the failed text at 12:00; the pane
    // shows them the other way round.
    stand.threadOne = threadJson(u"T1"_qs, {image, failedText});
    ThreadPaneState pane;
    QAbstractItemModelTester tester(pane.timeline(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    pane.setSession(stand.fixture.session.get());
    pane.setStore(stand.store.get());
    // Having a store is not enough; the pane stays empty until a thread is open.
    QCOMPARE(pane.mode(), ThreadPaneState::Mode::NoThread);
    stand.store->start(stand.fixture.session.get());
    await(stand.store->openThread(u"T1"_qs));
    QCOMPARE(pane.mode(), ThreadPaneState::Mode::Thread);
    QCOMPARE(pane.title(), u"(480) 555-0123"_qs);
    QCOMPARE(pane.statusTitle(), u"Done"_qs);
    const QList<TimelineRow> &rows = pane.timeline()->rows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).id, u"text-m3"_qs);
    QVERIFY(rows.at(0).own);
    QVERIFY(rows.at(0).failed);
    // Just the start is compared, so the words for the reason may change without breaking this
    // test.
    QVERIFY(rows.at(0).failure.startsWith(u"Failed · "_qs));
    QCOMPARE(rows.at(1).media.size(), 2);
    QCOMPARE(rows.at(1).media.at(0).toMap().value(u"kind"_qs).toString(), u"image"_qs);
    // File sizes use decimal units: 1,200,000 bytes read as 1.2 MB.
    QCOMPARE(rows.at(1).media.at(1).toMap().value(u"label"_qs).toString(), u"quote.pdf · 1.2 MB"_qs);

    // A failed change says so under the heading; the next action clears it.
    stand.fixture.server.route("PUT", MessagingStand::path("conversations/T1/pin"),
                               StubResponse::json(500, QJsonObject{}));
    // The pin request is refused later, through the event loop, so the error is awaited and not
    // read right after the call.
    QSignalSpy failed(&pane, &ThreadPaneState::actionErrorChanged);
    pane.togglePin();
    QVERIFY(failed.wait());
    QCOMPARE(pane.actionError(), u"That change wasn’t saved. Try again."_qs);
}

void TestConversationStates::composerSendsUnderOneKeyUntilChanged()
{
    MessagingStand stand;
    QJsonObject thread = threadJson(u"T1"_qs, {textJson(u"m1"_qs, u"T1"_qs, u"inbound"_qs)});
    thread.insert(u"default_from_number_id"_qs, u"d1"_qs);
    stand.threadOne = thread;
    stand.fixture.server.route("POST", MessagingStand::path("conversations/T1/messages"),
                               StubResponse::json(500, QJsonObject{}));
    ComposerState composer;
    composer.setSession(stand.fixture.session.get());
    composer.setStore(stand.store.get());
    stand.store->start(stand.fixture.session.get());
    // Waited for first, so that the canSend checks that follow depend on the draft and not on a
    // number still loading.
    QTRY_COMPARE(stand.store->numbers().size(), 1);
    await(stand.store->openThread(u"T1"_qs));
    QVERIFY(!composer.canSend());
    // A draft of spaces counts as empty.
    composer.setDraft(u"  "_qs);
    QVERIFY(!composer.canSend());
    composer.setDraft(u"  On my way"_qs);
    QVERIFY(composer.canSend());
    QCOMPARE(composer.hint(), u"Ctrl+Return sends."_qs);

    QSignalSpy failed(&composer, &ComposerState::errorChanged);
    composer.send();
    QVERIFY(failed.wait());
    QVERIFY(!composer.error().isEmpty());
    // Sent again without an edit, so it must carry the same key; that lets a server take both
    // requests as one message if the first did get through.
    composer.send();
    QTRY_COMPARE(stand.count("POST", MessagingStand::path("conversations/T1/messages")), 2);
    const QList<RecordedRequest> sent =
        stand.fixture.server.requestsTo("POST", MessagingStand::path("conversations/T1/messages"));
    QCOMPARE(sent.at(0).header("Idempotency-Key"), sent.at(1).header("Idempotency-Key"));
    // The leading spaces are sent as typed. Blanks matter for canSend, but the text itself is not
    // trimmed.
    QVERIFY(sent.at(0).body.contains("  On my way"));
    // An edit is a new submission.
    QTRY_VERIFY(!stand.store->sending());
    composer.setDraft(u"On my way!"_qs);
    // The edit clears the error at once, before anything is sent.
    QVERIFY(composer.error().isEmpty());
    composer.send();
    QTRY_COMPARE(stand.count("POST", MessagingStand::path("conversations/T1/messages")), 3);
    QVERIFY(stand.fixture.server.requestsTo("POST", MessagingStand::path("conversations/T1/messages"))
                .at(2)
                .header("Idempotency-Key")
            != sent.at(0).header("Idempotency-Key"));
}

void TestConversationStates::composerRefusesImagesOverTheLimits()
{
    MessagingStand stand;
    QTemporaryDir dir;
    ComposerState composer;
    composer.setStore(stand.store.get());
    stand.store->start(stand.fixture.session.get());
    await(stand.store->openThread(u"T1"_qs));
    // 300,000 and 212,000 bytes make 512,000, which is exactly 500 times 1,024: the limit itself
    // is still allowed.
    composer.attach({imageFile(dir, u"a.png"_qs, 300'000), imageFile(dir, u"b.gif"_qs, 212'000)});
    QCOMPARE(composer.images().size(), 2);
    QVERIFY(composer.error().isEmpty());
    // One byte over the limit is refused, and the images attached before are left alone.
    composer.attach({imageFile(dir, u"c.jpg"_qs, 1)});
    QCOMPARE(composer.error(), u"The images are over 500 KB in total. Remove one and try again."_qs);
    QCOMPARE(composer.images().size(), 2);
    // Two more would make four images and 512,002 bytes. Both limits are broken, and the message
    // about the count wins.
    composer.attach({imageFile(dir, u"d.jpg"_qs, 1), imageFile(dir, u"e.jpg"_qs, 1)});
    QCOMPARE(composer.error(), u"Three images at most."_qs);
    // Images are removed by id, so a position that has shifted cannot take out the wrong one.
    composer.removeImage(composer.images().at(0).toMap().value(u"id"_qs).toString());
    QCOMPARE(composer.images().size(), 1);
    QCOMPARE(composer.images().at(0).toMap().value(u"name"_qs).toString(), u"b.gif"_qs);
    // A file that cannot be read is skipped without a word.
    composer.attach({QUrl::fromLocalFile(dir.filePath(u"missing.png"_qs)), imageFile(dir, u"f.png"_qs, 10)});
    QCOMPARE(composer.images().size(), 2);
    QVERIFY(composer.error().isEmpty());
    // The file holds nothing but the letter x, so its type must come from the name.
    QCOMPARE(stand.store->drafts().images(u"T1"_qs).at(1).mimeType, u"image/png"_qs);
}

void TestConversationStates::composerNotesCountCharacters()
{
    MessagingStand stand;
    stand.fixture.server.route("POST", MessagingStand::path("conversations/T1/notes"),
                               StubResponse::data(noteJson(u"n1"_qs, u"T1"_qs)));
    ComposerState composer;
    composer.setSession(stand.fixture.session.get());
    composer.setStore(stand.store.get());
    stand.store->start(stand.fixture.session.get());
    await(stand.store->openThread(u"T1"_qs));
    QVERIFY(composer.showsModePicker());
    // A family emoji of seven code points counts once.
    const QString family = u"👨‍👩‍👧"_qs;
    // Exactly 2,000 characters once the outer blanks are trimmed, which is allowed. Each emoji
    // takes several UTF-16 units, so counting with QString::size would refuse this note.
    composer.setNote(u"\n "_qs + family.repeated(2000) + u"  "_qs);
    QVERIFY(!composer.noteTooLong());
    QVERIFY(composer.canAddNote());
    composer.setNote(family.repeated(2001));
    QVERIFY(composer.noteTooLong());
    QVERIFY(!composer.canAddNote());
    composer.setNote(u"  Called them back \n"_qs);
    composer.addNote();
    // The field empties when the note has been added, so this also waits for the request to be
    // answered.
    QTRY_VERIFY(composer.note().isEmpty());
    const QList<RecordedRequest> sent =
        stand.fixture.server.requestsTo("POST", MessagingStand::path("conversations/T1/notes"));
    QCOMPARE(sent.size(), 1);
    // Notes are sent trimmed, unlike the texts of the composer.
    QCOMPARE(MessagingStand::bodyOf(sent.constFirst()).value(u"body"_qs).toString(), u"Called them back"_qs);
}

void TestConversationStates::imagePickerWithoutAPortalOpensTheDialog()
{
    QTemporaryDir dir;
    const QUrl chosen = imageFile(dir, u"receipt.png"_qs, 10);
    ImagePicker picker;
    // Nothing answers under this bus name, so the picker has to fall back to the Qt dialog.
    picker.setPortalService(u"app.ostrane.test.NoPortalHere"_qs);
    QSignalSpy picked(&picker, &ImagePicker::picked);
    picker.open();
    const auto dialogs = [] {
        QList<QFileDialog *> shown;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            // The top-level list also has hidden windows, so a closed dialog that is not yet
            // destroyed must not count.
            if (auto *dialog = qobject_cast<QFileDialog *>(window); dialog && dialog->isVisible())
                shown.append(dialog);
        }
        return shown;
    };
    // Looked up again on each call, and null when no dialog is up, so it can be polled both for
    // opening and for closing.
    const auto dialog = [&dialogs] { return dialogs().value(0); };
    QTRY_VERIFY(dialog());
    QCOMPARE(dialog()->windowTitle(), u"Attach an image"_qs);
    QCOMPARE(dialog()->fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(dialog()->nameFilters(), QStringList{u"Images (*.jpg *.jpeg *.png *.gif)"_qs});
    // A second press while it is up opens nothing more.
    picker.open();
    // A second ask would try the desktop's file portal on the bus first, which answers the test nothing.
    quietPeriod(50);
    QCOMPARE(dialogs().size(), 1);
    // The file's path typed into the name field, then Return, as a person would.
    auto *name = dialog()->findChild<QLineEdit *>(u"fileNameEdit"_qs);
    QVERIFY(name);
    // The full path is typed, so the folder in which the dialog opened does not matter.
    QTest::keyClicks(name, chosen.toLocalFile());
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(picked.size(), 1);
    // The first signal's first argument is the list of files; it must be the typed path turned
    // back into a file address.
    QCOMPARE(picked.constFirst().constFirst().value<QList<QUrl>>(), QList<QUrl>{chosen});
    QTRY_VERIFY(!dialog());
}

void TestConversationStates::savedReplyInsertion_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("result");
    // A space is added just when the draft ends in something other than white space: "Hi" gets
    // one, while an empty draft or one ending in a space or line feed is joined as it is.
    QTest::newRow("empty") << QString() << u"Thanks!"_qs;
    QTest::newRow("letter") << u"Hi"_qs << u"Hi Thanks!"_qs;
    QTest::newRow("space") << u"Hi "_qs << u"Hi Thanks!"_qs;
    QTest::newRow("line feed") << u"Hi\n"_qs << u"Hi\nThanks!"_qs;
}

void TestConversationStates::savedReplyInsertion()
{
    QFETCH(QString, draft);
    QFETCH(QString, result);
    QCOMPARE(ComposerState::withSavedReply(draft, u"Thanks!"_qs), result);
}

void TestConversationStates::newMessageKeepsItsKeyAfterAFailure()
{
    MessagingStand stand;
    stand.fixture.server.route("POST", MessagingStand::path("messages"), StubResponse::json(500, QJsonObject{}));
    NewMessageState sheet;
    sheet.setStore(stand.store.get());
    stand.store->start(stand.fixture.session.get());
    QTRY_COMPARE(stand.store->numbers().size(), 1);
    // With one number there is nothing to pick, so the sheet does not show the choice of sender.
    QVERIFY(!sheet.showsFromPicker());
    // Nine digits make no full number, so the text alone does not allow sending; the tenth digit
    // does.
    sheet.setTo(u"(480) 555-012"_qs);
    sheet.setText(u"Hello"_qs);
    QVERIFY(!sheet.canSend());
    sheet.setTo(u"(480) 555-0123"_qs);
    QVERIFY(sheet.canSend());
    QSignalSpy changed(&sheet, &NewMessageState::changed);
    sheet.send();
    QTRY_VERIFY(!sheet.error().isEmpty());
    sheet.send();
    QTRY_COMPARE(stand.count("POST", MessagingStand::path("messages")), 2);
    const QList<RecordedRequest> sent = stand.fixture.server.requestsTo("POST", MessagingStand::path("messages"));
    QCOMPARE(sent.at(0).header("Idempotency-Key"), sent.at(1).header("Idempotency-Key"));
    // The number goes out as plus, country code and digits, not as it was typed.
    QVERIFY(sent.at(0).body.contains("+14805550123"));
    sheet.setText(u"Hello again"_qs);
    QVERIFY(sheet.error().isEmpty());
    // Editing the text drops the key at once, so the changed message cannot go out under the key
    // of the failed one.
    QVERIFY(!sheet.sendKey());
}

void TestConversationStates::savedRepliesEditor()
{
    MessagingStand stand;
    stand.fixture.server.route("GET", MessagingStand::path("saved-replies"), StubResponse::data(QJsonArray{}));
    stand.fixture.server.route(
        "POST", MessagingStand::path("saved-replies"),
        StubResponse::json(422, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Name taken"_qs}}}}));
    SavedRepliesState replies;
    replies.setStore(stand.store.get());
    stand.store->start(stand.fixture.session.get());
    replies.add();
    QVERIFY(replies.editing());
    // Forty letters between two spaces: the length counts after trimming, so this name is just
    // within the limit, and 41 letters are one too many.
    replies.setName(u" "_qs + QString(40, u'n') + u" "_qs);
    // Line feeds alone count as an empty body; this is what blocks saving here, since the name is
    // valid.
    replies.setBody(u"\n\n"_qs);
    QVERIFY(!replies.canSave());
    replies.setBody(u"See you soon"_qs);
    QVERIFY(replies.canSave());
    replies.setName(QString(41, u'n'));
    QVERIFY(!replies.canSave());
    replies.setName(u"Soon"_qs);
    replies.save();
    QTRY_VERIFY(!replies.error().isEmpty());
    // A refused save keeps the editor open with its text, so nothing has to be typed again.
    QVERIFY(replies.editing());
    QCOMPARE(replies.body(), u"See you soon"_qs);
    // Cancelling ends the editing and takes the error with it, without waiting for the server.
    replies.cancel();
    QVERIFY(replies.error().isEmpty());
    QVERIFY(!replies.editing());
}

OSTRANE_TEST_MAIN(TestConversationStates)
#include "tst_ConversationStates.moc"
