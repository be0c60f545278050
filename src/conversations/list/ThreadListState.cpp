/*
 * Turns the store's threads into list rows and runs the row and bulk actions on them. Signals for
 * threads, numbers, zone and the open thread lead to rebuild(), which reuses the wording of
 * unchanged threads and hands the rows to the model. Changes to the choice go through setChoice(),
 * which rebuilds too, because each row carries its choice mark. Status changes and deletions hand
 * ids to the store and return through finish(), which writes the result line and keeps the failed
 * threads chosen.
 */
#include "conversations/list/ThreadListState.h"

#include "conversations/screen/MessagingAccess.h"
#include "foundation/core/Detach.h"
#include "messaging/words/MessagingWords.h"
#include "messaging/words/ThreadGroups.h"

#include <QCoro/QCoroTask>
#include <QSet>

#include <algorithm>

namespace ostrane {

namespace {

/// The empty note of each filter: title, line.
std::pair<QString, QString> emptyWords(MessagingView view)
{
    switch (view) {
    case MessagingView::unassigned:
        return {u"Nothing unassigned"_qs, u"Every open thread has someone on it."_qs};
    case MessagingView::mine:
        return {u"Nothing assigned to you"_qs, u"Threads you reply to or take on show here."_qs};
    case MessagingView::done:
        return {u"Nothing marked done"_qs, u"Threads you finish move here until the customer texts again."_qs};
    case MessagingView::open:
        break;
    }
    return {u"No open threads"_qs, u"New texts to your numbers land here."_qs};
}

QStringList idsOf(const QList<ThreadSummary> &threads)
{
    QStringList ids;
    ids.reserve(threads.size());
    for (const ThreadSummary &thread : threads)
        ids.append(thread.id);
    return ids;
}

} // namespace

ThreadListState::ThreadListState(QObject *parent)
    : QObject(parent)
    , m_rows(new ThreadRowsModel(this))
{
}

ThreadListState::~ThreadListState() = default;

QString ThreadListState::countPhrase(qsizetype count)
{
    return count == 1 ? u"1 thread"_qs : QString::number(count) + u" threads"_qs;
}

QString ThreadListState::resultLine(qsizetype changed, const QString &word, qsizetype failed, const QString &failedTail)
{
    // With 2 changed, the word "marked done", 1 failed and the tail of runStatus(), this gives "2
    // threads marked done. 1 thread didn’t change. Try again." A count of zero leaves its part
    // out.
    QStringList parts;
    if (changed > 0)
        parts.append(countPhrase(changed) + u' ' + word + u'.');
    if (failed > 0)
        parts.append(countPhrase(failed) + failedTail);
    return parts.join(u' ');
}

void ThreadListState::setStore(MessagingStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    followInputs();
    Q_EMIT objectsChanged();
}

void ThreadListState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    followInputs();
    Q_EMIT objectsChanged();
}

void ThreadListState::followInputs()
{
    // This also runs when only the session is replaced, so without dropping the old connections
    // the same store would call rebuild() twice for each signal.
    for (const QMetaObject::Connection &connection : std::as_const(m_following))
        disconnect(connection);
    m_following.clear();
    if (m_session)
        m_following.append(connect(m_session, &QuorvelSession::userChanged, this, [this] {
            Q_EMIT objectsChanged();
            rebuild();
        }));
    if (m_store) {
        // Taken at once, so the next view, number or search signal is compared with this store's
        // state and not with that of the store before it.
        m_key = listKey();
        const auto follow = [this](auto signal) {
            m_following.append(connect(m_store, signal, this, &ThreadListState::rebuild));
        };
        follow(&MessagingStore::threadsChanged);
        follow(&MessagingStore::threadIDChanged);
        follow(&MessagingStore::numbersChanged);
        follow(&MessagingStore::zoneChanged);
        // The state block alone follows the busy flag and the error.
        m_following.append(connect(m_store, &MessagingStore::loadingChanged, this, &ThreadListState::rowsChanged));
        m_following.append(connect(m_store, &MessagingStore::errorChanged, this, &ThreadListState::rowsChanged));
        m_following.append(connect(m_store, &MessagingStore::assigneesChanged, this, &ThreadListState::objectsChanged));
        const auto inputs = [this] {
            // Another view, number or effective search lists other threads, so the choice ends. A
            // signal that leaves all three equal, such as a search edit that does not alter the
            // effective search, keeps it.
            const ListKey key = listKey();
            if (key == m_key)
                return;
            m_key = key;
            setChoice({}, false);
        };
        for (auto signal :
             {&MessagingStore::viewChanged, &MessagingStore::numberIDChanged, &MessagingStore::searchChanged})
            m_following.append(connect(m_store, signal, this, inputs));
    }
    rebuild();
}

ThreadListState::ListKey ThreadListState::listKey() const
{
    return m_store ? ListKey{m_store->view(), m_store->numberID(), m_store->effectiveSearch()} : ListKey{};
}

namespace {

/// The words of one thread's row.
std::shared_ptr<const ThreadWords> wordsOf(const ThreadSummary &thread, const ThreadListState::RowInputs &inputs)
{
    const bool searching = inputs.search.has_value();
    QStringList detail;
    if (const std::optional<QString> subtitle = thread.numberSubtitle())
        detail.append(*subtitle);
    if (const auto company = MessagingWords::companyNumberLabel(inputs.numbers, thread))
        detail.append(*company);
    const bool groupText = thread.participants.size() >= 2;
    if (groupText)
        detail.append(u"Group text"_qs);
    // A search covers open and done threads alike, so a done one is marked there; outside a search
    // the detail leaves the status out.
    if (searching && thread.status == u"done")
        detail.append(u"Done"_qs);
    // While searching, the preview is the text that matched, and the usual preview stands in when
    // the thread carries no match. The assignee's wording depends on who is signed in, which is
    // why `me` is among the inputs that decide reuse.
    return std::make_shared<const ThreadWords>(ThreadWords{
        .group = ThreadGroups::dayTitle(thread.last_message_at, inputs.zone, inputs.now),
        .title = thread.title(),
        .preview = searching && thread.match ? thread.match->body : thread.previewText(),
        .time = ThreadGroups::threadTimeText(thread.last_message_at, inputs.zone, inputs.now),
        .detail = detail.join(u", "_qs),
        .assignee = thread.assigneeText(inputs.me),
        .status = thread.status,
        .unread = thread.unread,
        .pinned = thread.pinned,
        .groupText = groupText,
    });
}

/// The row the last rebuild made for `thread`, when the thread stood at `next` in that rebuild's
/// list, or one further (the thread there went), and has not changed since; `next` then moves
/// past it. A list that changed in a few places is read in order this way, without the reuse
/// table's look-ups.
const ThreadRow *rowInPlace(const ThreadListState::RowReuse &reuse, const ThreadSummary &thread, qsizetype &next)
{
    // Two places are tried, which bridges one missing thread. If the list was A B C D and is now A
    // C D, C is sought from place 1, found at 2, and D is then read at 3. A thread new at the top
    // matches neither place and leaves `next` alone, so the threads after it still line up.
    const qsizetype end = std::min(next + 2, reuse.listed.size());
    for (qsizetype at = next; at < end; ++at) {
        const ThreadSummary &was = reuse.listed.at(at);
        if (was.id == thread.id) {
            // `next` moves on even when the thread has changed, which keeps the following threads
            // in step; the null result sends this one to the table to be worded again.
            next = at + 1;
            return was == thread ? &reuse.listedRows.at(at) : nullptr;
        }
    }
    return nullptr;
}

} // namespace

QList<ThreadRow> ThreadListState::rowsOf(const QList<ThreadSummary> &threads, const RowInputs &inputs, RowReuse *reuse)
{
    QList<ThreadRow> rows;
    rows.reserve(threads.size());
    const bool marking = inputs.selecting || !inputs.chosen.isEmpty();
    // The day titles and times depend on the day it is in the account's zone, not the moment.
    const QDate today = inputs.now.toTimeZone(inputs.zone).date();
    // Each of these inputs goes into the wording, so a difference in one makes all kept words
    // stale. The open thread and the choice are left out because they are set on each row anew.
    const bool reusable = reuse && reuse->numbers == inputs.numbers && reuse->zone == inputs.zone.id()
        && reuse->today == today && reuse->me == inputs.me && reuse->search == inputs.search;
    // The reset also empties `listed` and `listedRows`, so rowInPlace() finds nothing and every
    // thread is worded again.
    if (reuse && !reusable)
        *reuse = RowReuse{inputs.numbers, inputs.zone.id(), today, inputs.me, inputs.search, {}};
    qsizetype next = 0; // where the last rebuild's list is read from
    for (const ThreadSummary &thread : threads) {
        const bool selected = thread.id == inputs.openId;
        // -1 means no choosing is under way; otherwise 0 is not chosen and 1 is chosen.
        const int chosen = marking ? int(inputs.chosen.contains(thread.id)) : -1;
        if (!reuse) {
            rows.append(ThreadRow{thread.id, wordsOf(thread, inputs), selected, chosen});
            continue;
        }
        // If A B C becomes C A B because C got a new text, C is not at places 0 or 1 and goes to
        // the table, while A and B are then found in place.
        if (const ThreadRow *same = rowInPlace(*reuse, thread, next)) {
            rows.append(ThreadRow{same->id, same->words, selected, chosen});
            continue;
        }
        // The words are kept in place: a new text in one thread words that row alone, and the
        // other rows share the words on show.
        auto kept = reuse->rows.find(thread.id);
        // A thread that only moved reaches this point with an equal entry and keeps its words; a
        // new one is added and a changed one is worded again.
        if (kept == reuse->rows.end())
            kept = reuse->rows.insert(thread.id, {thread, wordsOf(thread, inputs)});
        else if (!(kept->first == thread))
            *kept = {thread, wordsOf(thread, inputs)};
        // The id as the rows on show hold it, so telling rows apart compares no text.
        rows.append(ThreadRow{kept.key(), kept->second, selected, chosen});
    }
    // The words of threads no longer listed go.
    if (reuse && reuse->rows.size() > threads.size()) {
        QSet<QString> listed;
        listed.reserve(threads.size());
        for (const ThreadSummary &thread : threads)
            listed.insert(thread.id);
        using Entry = decltype(reuse->rows)::iterator;
        reuse->rows.removeIf([&listed](Entry entry) { return !listed.contains(entry.key()); });
    }
    if (reuse) {
        // Both lists are stored together because rowInPlace() uses a place in one as the index
        // into the other.
        reuse->listed = threads;
        reuse->listedRows = rows;
    }
    return rows;
}

void ThreadListState::rebuild()
{
    if (m_store) {
        m_rows->setRows(rowsOf(m_store->threads(),
                               RowInputs{
                                   .numbers = m_store->numbers(),
                                   .zone = m_store->zone(),
                                   .now = QDateTime::currentDateTimeUtc(),
                                   .me = m_store->myUserID().value_or(QString()),
                                   .search = m_store->effectiveSearch(),
                                   .openId = m_store->threadID().value_or(QString()),
                                   .chosen = m_chosen,
                                   .selecting = m_selecting,
                               },
                               &m_reuse));
    } else {
        m_rows->setRows({});
    }
    Q_EMIT rowsChanged();
    // The choice is signalled as well, because chosenCount and bulkStatus look only at chosen
    // threads that are still listed, so a new list can alter them.
    Q_EMIT choiceChanged();
}

int ThreadListState::openRow() const
{
    if (!m_store || !m_store->threadID())
        return -1;
    const QList<ThreadRow> &rows = m_rows->rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id == *m_store->threadID())
            return int(i);
    }
    return -1;
}

ThreadListState::Block ThreadListState::block() const
{
    if (!m_store)
        return Block::None;
    // An error is reported even when threads are listed, whereas Loading and Empty appear only
    // when there are none.
    if (m_store->error())
        return Block::Error;
    if (m_store->threads().isEmpty())
        return m_store->loading() ? Block::Loading : Block::Empty;
    return Block::None;
}

QString ThreadListState::emptyTitle() const
{
    if (!m_store)
        return {};
    if (const std::optional<QString> search = m_store->effectiveSearch())
        return u"Nothing matches “"_qs + *search + u"”"_qs;
    return emptyWords(m_store->view()).first;
}

QString ThreadListState::emptyLine() const
{
    if (!m_store)
        return {};
    if (m_store->effectiveSearch())
        return u"Search looks through numbers, names and every text, open and done."_qs;
    return emptyWords(m_store->view()).second;
}

QString ThreadListState::emptySymbol() const
{
    return m_store && m_store->effectiveSearch() ? u"magnifyingglass"_qs : u"tray"_qs;
}

bool ThreadListState::canChoose() const
{
    return MessagingAccess::canChoose(m_session ? m_session->user() : std::nullopt);
}

bool ThreadListState::isManager() const
{
    return MessagingWords::isMessagingManager(m_session ? m_session->user() : std::nullopt);
}

QList<ThreadSummary> ThreadListState::chosenThreads() const
{
    QList<ThreadSummary> chosen;
    if (!m_store || m_chosen.isEmpty())
        return chosen;
    // The result follows the list's order and leaves out chosen ids that the store no longer
    // lists.
    for (const ThreadSummary &thread : m_store->threads()) {
        if (m_chosen.contains(thread.id))
            chosen.append(thread);
    }
    return chosen;
}

QString ThreadListState::bulkStatus() const
{
    const QList<ThreadSummary> chosen = chosenThreads();
    const auto any = [&chosen](const char16_t *status) {
        return std::any_of(chosen.begin(), chosen.end(),
                           [status](const ThreadSummary &t) { return t.status == status; });
    };
    // Open threads decide first: two open and one done give "done", and "reopen" comes up only
    // when none is open.
    if (any(u"open"))
        return u"done"_qs;
    if (any(u"done"))
        return u"reopen"_qs;
    return {};
}

QVariantList ThreadListState::assigneeChoices() const
{
    // The empty value is what assign() takes as "Unassigned".
    QVariantList choices{QVariantMap{{u"value"_qs, QString()}, {u"title"_qs, u"Unassigned"_qs}}};
    if (!m_store)
        return choices;
    const std::optional<QString> me = m_store->myUserID();
    for (const MessagingPerson &person : m_store->assignees())
        choices.append(QVariantMap{{u"value"_qs, person.id}, {u"title"_qs, MessagingAccess::personTitle(person, me)}});
    return choices;
}

void ThreadListState::setConfirmingDelete(bool confirming)
{
    if (m_confirmingDelete == confirming)
        return;
    m_confirmingDelete = confirming;
    Q_EMIT choiceChanged();
}

void ThreadListState::setChoice(QSet<QString> chosen, bool selecting)
{
    // An equal choice returns early, which spares a rebuild when, for example, the filter changes
    // with nothing chosen.
    if (m_chosen == chosen && m_selecting == selecting)
        return;
    m_chosen = std::move(chosen);
    m_selecting = selecting;
    rebuild();
}

void ThreadListState::open(const QString &threadId, bool commandHeld)
{
    if (!m_store)
        return;
    // Choosing counts as under way when threads are chosen, even outside the selecting mode, so
    // after one command-click plain clicks toggle too.
    if (!m_selecting && m_chosen.isEmpty() && !commandHeld) {
        detach(m_store->openThread(threadId));
        return;
    }
    if (!canChoose())
        return;
    QSet<QString> chosen = m_chosen;
    // remove() returns false when the id was not in the set, and only then is it added.
    if (!chosen.remove(threadId))
        chosen.insert(threadId);
    // The mode is passed on unchanged, so a choice begun by command-click ends when its last
    // thread is toggled off, and the next plain click opens a thread again.
    setChoice(std::move(chosen), m_selecting);
}

bool ThreadListState::moveBy(int step)
{
    if (!m_store || m_store->threads().isEmpty())
        return false;
    const QList<ThreadSummary> &threads = m_store->threads();
    const int at = openRow();
    // With no open thread in the list, a step either way opens the first one. At the first row a
    // step of -1 gives target -1: nothing opens, yet the result is true, so the key still counts
    // as the list's. The row index fits threads() because rowsOf() keeps their order.
    const qsizetype target = at < 0 ? 0 : qsizetype(at) + step;
    if (target >= 0 && target < threads.size())
        detach(m_store->openThread(threads.at(target).id));
    return true;
}

bool ThreadListState::escape()
{
    // One press undoes one thing: the choice goes first and the open thread stays until the next
    // press.
    if (!m_chosen.isEmpty() || m_selecting) {
        setChoice({}, false);
        return true;
    }
    if (m_store && m_store->threadID()) {
        detach(m_store->openThread(std::nullopt));
        return true;
    }
    return false;
}

void ThreadListState::toggleSelecting()
{
    // The choice is emptied both on entering and on leaving the mode.
    setChoice({}, !m_selecting);
}

void ThreadListState::retry()
{
    if (m_store)
        detach(m_store->refresh());
}

void ThreadListState::applyBulkStatus()
{
    const QString kind = bulkStatus();
    QList<ThreadSummary> chosen = chosenThreads();
    if (kind == u"done") {
        // In a mixed choice the threads already done are dropped, so the result line counts only
        // those that were open.
        chosen.removeIf([](const ThreadSummary &t) { return t.status != u"open"; });
        runStatus(idsOf(chosen), u"done"_qs, std::nullopt, u"marked done"_qs);
    } else if (kind == u"reopen") {
        runStatus(idsOf(chosen), u"open"_qs, std::nullopt, u"reopened"_qs);
    }
}

void ThreadListState::assign(const QString &userId)
{
    if (!m_store)
        return;
    const QStringList ids = idsOf(chosenThreads());
    if (userId.isEmpty()) {
        // The outer optional says whether the assignee is part of the change and the inner one who
        // it is. Here the outer one holds an empty inner value, meaning nobody, while the bare
        // std::nullopt passed for status changes names no assignee at all.
        runStatus(ids, std::nullopt, std::optional<QString>(), u"unassigned"_qs);
        return;
    }
    // This word remains when the person is not among the assignees or has no name.
    QString whom = u"someone"_qs;
    if (m_store->myUserID() == userId) {
        whom = u"you"_qs;
    } else {
        for (const MessagingPerson &person : m_store->assignees()) {
            if (person.id == userId && person.name)
                whom = *person.name;
        }
    }
    runStatus(ids, std::nullopt, std::optional<QString>(userId), u"assigned to "_qs + whom);
}

void ThreadListState::toggleStatus(const QString &threadId)
{
    if (!m_store)
        return;
    for (const ThreadSummary &thread : m_store->threads()) {
        if (thread.id != threadId)
            continue;
        // Any status other than "open" leads to reopening.
        const bool open = thread.status == u"open";
        runStatus({threadId}, open ? u"done"_qs : u"open"_qs, std::nullopt, open ? u"marked done"_qs : u"reopened"_qs);
        return;
    }
}

void ThreadListState::togglePin(const QString &threadId)
{
    if (!m_store)
        return;
    for (const ThreadSummary &thread : m_store->threads()) {
        if (thread.id == threadId) {
            detach(m_store->setPinned(threadId, !thread.pinned));
            return;
        }
    }
}

void ThreadListState::askDelete(const QString &threadId)
{
    // The choice is replaced before the question is raised, so deleteTitle reads "Delete 1
    // thread?" and deleteChosen() takes this thread alone, whatever was chosen before.
    setChoice({threadId}, m_selecting);
    setConfirmingDelete(true);
}

void ThreadListState::runStatus(QStringList ids, std::optional<QString> status,
                                std::optional<std::optional<QString>> assignee, QString word)
{
    if (!m_store)
        return;
    // Read before `ids` is moved into the call below; the callback needs it to work out how many
    // changed.
    const qsizetype total = ids.size();
    QCoro::connect(m_store->setStatusMany(std::move(ids), std::move(status), std::move(assignee)), this,
                   [this, total, word = std::move(word)](const QStringList &failed) {
                       finish(resultLine(total - failed.size(), word, failed.size(), u" didn’t change. Try again."_qs),
                              failed);
                   });
}

void ThreadListState::deleteChosen()
{
    // The question is closed before the deletion starts, so it does not stay up while the store
    // works.
    setConfirmingDelete(false);
    if (!m_store)
        return;
    const QStringList ids(m_chosen.begin(), m_chosen.end());
    QCoro::connect(m_store->deleteMany(ids), this, [this, total = ids.size()](const QStringList &failed) {
        // With 5 ids and 2 failures the line reads "3 threads deleted. 2 threads weren’t deleted.
        // Try again."
        finish(resultLine(total - failed.size(), u"deleted"_qs, failed.size(), u" weren’t deleted. Try again."_qs),
               failed);
    });
}

void ThreadListState::finish(QString line, const QStringList &failed)
{
    m_note = std::move(line);
    Q_EMIT noteChanged();
    // A full success ends choosing. After a failure the mode stays as it was and just the failed
    // threads are chosen, so repeating the action applies to them alone.
    setChoice(QSet<QString>(failed.begin(), failed.end()), failed.isEmpty() ? false : m_selecting);
}

} // namespace ostrane
