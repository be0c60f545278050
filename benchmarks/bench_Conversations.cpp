// Budgets of the Messages screen, with a list of 10,000 threads and a thread of 5,000 texts:
// - the list's rows worked out and applied to its model within 4 ms, once per change of the
//   store (here: one thread's new text);
// - the timeline's rows worked out (sorted, notes merged) and applied within 4 ms when one
//   new text arrives;
// - scrolling either list by a screenful is drawn within 16 ms a frame, so it never stutters
//   (each frame is measured whole: delegates made or reused, laid out and rendered; the timeline
//   mixes texts and notes, so reused rows change kind).
#include "conversations/list/ThreadListState.h"
#include "conversations/thread/ThreadPaneState.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <array>

Q_IMPORT_QML_PLUGIN(Ostrane_ConversationsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PhonePlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CoordinatorPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_StartupPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_FoundationPlugin)

using namespace ostrane;

namespace {

QString stamp(int minutesAgo)
{
    return QDateTime::currentDateTimeUtc().addSecs(-60LL * minutesAgo).toString(Qt::ISODateWithMs);
}

QList<ThreadSummary> threadsOf(int count)
{
    static const QStringList names{u"Maya Ortiz"_qs, u"Lucas Brandt"_qs, u"Priya Raman"_qs, u"Omar Haddad"_qs,
                                   u"Ines Costa"_qs};
    QList<ThreadSummary> threads;
    threads.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString number = u"+1480"_qs + QString::number(5550000 + i);
        const QString at = stamp(i * 7);
        threads.append(ThreadSummary{
            .id = u"thread-"_qs + QString::number(i),
            .participants = {number},
            .participant_names = {CallerName{number, std::nullopt, names.at(i % names.size())}},
            .did_ids = {u"d1"_qs},
            .status = u"open"_qs,
            .assignee = i % 3 ? std::optional(MessagingPerson{u"u2"_qs, u"Dana Ruiz"_qs}) : std::nullopt,
            .last_message_at = at,
            .last_inbound_at = at,
            .unread = i % 4 == 0,
            .last_message = MessagePreview{u"m"_qs + QString::number(i), u"inbound"_qs, false,
                                           u"Can I move my appointment to Friday afternoon?"_qs, 0, u"d1"_qs, at},
        });
    }
    return threads;
}

QList<Message> textsOf(int count)
{
    QList<Message> texts;
    texts.reserve(count);
    // Newest first, as the server sends them.
    for (int i = 0; i < count; ++i) {
        const bool outbound = i % 2;
        texts.append(Message{
            .id = u"m"_qs + QString::number(i),
            .conversation_id = u"T1"_qs,
            .direction = outbound ? u"outbound"_qs : u"inbound"_qs,
            .did_id = u"d1"_qs,
            .from_number = u"+14805550123"_qs,
            .to_numbers = {u"+14805550100"_qs},
            .body = outbound ? u"Thanks, we can replace it on Friday at ten."_qs
                             : u"Great. Do I need to bring the receipt, or is the order number enough?"_qs,
            .status = outbound ? u"delivered"_qs : u"received"_qs,
            .sent_by = outbound ? std::optional(MessagingPerson{u"u1"_qs, u"Ann Lee"_qs}) : std::nullopt,
            .created_at = stamp(i * 3),
        });
    }
    return texts;
}

// Team notes spread among the texts, one in every 25.
QList<ConversationNote> notesOf(int count)
{
    QList<ConversationNote> notes;
    for (int i = 0; i < count; ++i)
        notes.append(ConversationNote{u"n"_qs + QString::number(i), u"T1"_qs, u"Warranty covers it."_qs, std::nullopt,
                                      stamp(i * 70 + 1), true});
    return notes;
}

QList<TimelineRow> timelineRowsOf(const QList<Message> &texts, const QList<ConversationNote> &notes,
                                  ThreadTimelineWords &wording)
{
    // As the thread pane words them: the rows of unchanged texts are kept from the last time.
    return wording.rowsOf(ThreadPaneState::timelineEntries(texts, notes, false),
                          {.zone = QTimeZone(QByteArrayLiteral("America/Phoenix"))});
}

} // namespace

class BenchConversations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listRowsOf10000Threads();
    void timelineOf5000Texts();
    void scrollFrames_data();
    void scrollFrames();
};

void BenchConversations::listRowsOf10000Threads()
{
    // The store's list before and after a new text in its last thread, which moves that thread to
    // the top. Both are made beforehand, so the rounds time the list's work alone; the rounds
    // alternate between them, each one thread changed and moved.
    const QList<ThreadSummary> before = threadsOf(10000);
    QList<ThreadSummary> after = before;
    after.move(after.size() - 1, 0);
    after[0].last_message_at = stamp(0);
    const std::array<const QList<ThreadSummary> *, 2> lists{&after, &before};
    ThreadRowsModel model;
    ThreadListState::RowInputs inputs{.zone = QTimeZone(QByteArrayLiteral("America/Phoenix")),
                                      .now = QDateTime::currentDateTimeUtc(),
                                      .me = u"u1"_qs};
    // As the list state words them: the rows of unchanged threads are kept from the last time.
    ThreadListState::RowReuse reuse;
    model.setRows(ThreadListState::rowsOf(before, inputs, &reuse));
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    int round = 0;
    QBENCHMARK {
        model.setRows(ThreadListState::rowsOf(*lists.at(round++ % 2), inputs, &reuse));
    }
    QCOMPARE(model.rowCount(), 10000);
    // The last round's list is on show; each round was one move, nothing made anew, and one row
    // announced a change (the moved thread's time and day).
    QVERIFY(round > 0);
    QCOMPARE(model.rows().constFirst().id, lists.at((round - 1) % 2)->constFirst().id);
    QCOMPARE(model.rows().constLast().id, lists.at((round - 1) % 2)->constLast().id);
    QCOMPARE(moved.size(), round);
    QVERIFY(inserted.isEmpty() && removed.isEmpty());
    QCOMPARE(changed.size(), round);
}

void BenchConversations::timelineOf5000Texts()
{
    QList<Message> texts = textsOf(5000);
    const QList<ConversationNote> notes = notesOf(200);
    TimelineModel model;
    ThreadTimelineWords wording;
    model.setRows(timelineRowsOf(texts, notes, wording));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    int round = 0;
    QBENCHMARK {
        // A reload that brings one new text.
        Message fresh = texts.constFirst();
        fresh.id = u"new-"_qs + QString::number(round++);
        texts.prepend(fresh);
        model.setRows(timelineRowsOf(texts, notes, wording));
    }
    // Every round added its text as one inserted row, and worded that row alone.
    QCOMPARE(model.rowCount(), 5200 + round);
    QCOMPARE(inserted.size(), round);
    QVERIFY(moved.isEmpty() && removed.isEmpty());
    QCOMPARE(wording.wordedRows(), 1);
}

void BenchConversations::scrollFrames_data()
{
    QTest::addColumn<bool>("timeline");
    QTest::newRow("thread list, 10,000 threads") << false;
    QTest::newRow("thread, 5,000 texts") << true;
}

void BenchConversations::scrollFrames()
{
    QFETCH(bool, timeline);
    ThreadRowsModel threads;
    ThreadListState list;
    threads.setRows(ThreadListState::rowsOf(threadsOf(10000), {.now = QDateTime::currentDateTimeUtc()}));
    TimelineModel texts;
    ThreadPaneState pane;
    ThreadTimelineWords wording;
    texts.setRows(timelineRowsOf(textsOf(5000), notesOf(200), wording));

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_qs);
    QQmlComponent component(&engine);
    component.setData(timeline ? "import QtQuick\nimport Ostrane.Conversations\n"
                                 "Window {\n id: win; visible: true; width: 720; height: 680\n"
                                 " required property var model\n required property var pane\n"
                                 " ListView { id: view; objectName: 'view'; anchors.fill: parent; spacing: 12;"
                                 " reuseItems: true; model: win.model\n"
                                 "  delegate: TimelineItem { store: null; width: view.width } }\n}\n"
                               : "import QtQuick\nimport Ostrane.Conversations\n"
                                 "Window {\n id: win; visible: true; width: 318; height: 680\n"
                                 " required property var model\n required property var pane\n"
                                 " ListView { id: view; objectName: 'view'; anchors.fill: parent; reuseItems: true;"
                                 " model: win.model\n"
                                 "  section.property: 'group'\n"
                                 "  delegate: ThreadRowView { list: win.pane; width: view.width } }\n}\n",
                      QUrl(u"qrc:/bench/Scroll.qml"_qs));
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{u"model"_qs, QVariant::fromValue<QObject *>(timeline ? static_cast<QObject *>(&texts) : &threads)},
         {u"pane"_qs, QVariant::fromValue<QObject *>(timeline ? static_cast<QObject *>(&pane) : &list)}}));
    QVERIFY2(made, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *view = window->findChild<QQuickItem *>(u"view"_qs);
    QVERIFY(view);
    qreal y = 0;
    QBENCHMARK {
        y += 600;
        if (y > view->property("contentHeight").toReal() - view->height())
            y = 0;
        view->setProperty("contentY", y);
        (void)window->grabWindow();
    }
    QVERIFY(view->property("count").toInt() >= 5000);
}

QTEST_MAIN(BenchConversations)
#include "bench_Conversations.moc"
