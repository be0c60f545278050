/*
 * Grows a small seed account into a large one: it copies the seed's resources, appends generated
 * contacts, calls, message threads, team members and voicemails to the collections found there,
 * and puts the result back into a copy of the seed. Each record is worked out from its index and
 * the seed's own time, with no randomness and no clock, so the same seed and sizes give the same
 * account. A name and a number made from the same index belong to one person, which is how calls,
 * threads and voicemails point at generated contacts.
 */
#include "support/standin/BusyAccount.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <array>
#include <utility>

namespace ostrane::test {

namespace {

constexpr std::array kGiven{u"Ada",   u"Ben",   u"Carmen", u"Dev",   u"Elena", u"Farid",  u"Grace", u"Hugo",
                            u"Ines",  u"Jonas", u"Keiko",  u"Liam",  u"Mara",  u"Nikhil", u"Olga",  u"Pablo",
                            u"Quinn", u"Rosa",  u"Samir",  u"Tess",  u"Uma",   u"Viktor", u"Wendy", u"Xavier",
                            u"Yara",  u"Zoe",   u"Amara",  u"Bruno", u"Chloe", u"Dmitri", u"Esme",  u"Felix",
                            u"Gita",  u"Hamid", u"Ivy",    u"Jade",  u"Kofi",  u"Lena",   u"Mateo", u"Nora"};
constexpr std::array kFamily{
    u"Abbott",  u"Baker",    u"Castillo",  u"Dubois", u"Eriksen",  u"Fischer", u"Garcia",  u"Haddad",   u"Ito",
    u"Jensen",  u"Kowalski", u"Lindqvist", u"Moreau", u"Nakamura", u"Okafor",  u"Petrov",  u"Quintero", u"Rossi",
    u"Schmidt", u"Tanaka",   u"Ueda",      u"Varga",  u"Weber",    u"Xu",      u"Yilmaz",  u"Zhang",    u"Alvarez",
    u"Brennan", u"Chen",     u"Diallo",    u"Evans",  u"Ferreira", u"Gupta",   u"Horvat",  u"Ivanova",  u"Jovanovic",
    u"Kim",     u"Larsen",   u"Mendes",    u"Novak",  u"Olsen",    u"Park",    u"Qureshi", u"Reyes",    u"Sato",
    u"Torres",  u"Umarov",   u"Vance",     u"Walsh",  u"Young"};
constexpr std::array kTexts{
    u"Can we move my appointment to next week?",
    u"Thanks, see you then!",
    u"Your appointment is confirmed for Thursday at 10.",
    u"Is there parking near the office?",
    u"Running ten minutes late, sorry.",
    u"Please call me back when you have a moment.",
    u"The invoice is attached, let me know if anything is unclear.",
    u"Perfect, thank you.",
};

/// A distinct North American number for each n.
QString personNumber(int n)
{
    // Number 0 is +16027000000 and number 100005 is +16027100005. From n = 3,000,000 on the sum
    // has eight digits and the result is no longer a valid length.
    return QStringLiteral("+1602%1").arg(7000000 + n, 7, 10, QLatin1Char('0'));
}

QString timeText(const QDateTime &at)
{
    // A time read from a text ending in Z is written with Z again, the one form that
    // StandInAccount moves to the present when it loads the account.
    return at.toString(Qt::ISODate);
}

QJsonArray appended(QJsonArray items, const QJsonArray &more)
{
    for (const QJsonValue item : more)
        items.append(item);
    return items;
}

/// Adds items after the seed's own, in a list or in the "data" of a page.
void grow(QJsonObject &resources, const QString &path, const QJsonArray &more)
{
    // A path the seed lacks gives an undefined value, which is neither a list nor an object, so
    // nothing is added for it.
    const QJsonValue collection = resources.value(path);
    if (collection.isArray()) {
        resources.insert(path, appended(collection.toArray(), more));
    } else if (collection.isObject()) {
        QJsonObject page = collection.toObject();
        const QJsonArray items = appended(page.value(u"data").toArray(), more);
        page.insert(QStringLiteral("data"), items);
        // The stored page holds the whole list, hence page 1 of 1 with the seed's items counted
        // too. StandInAccount cuts it into smaller pages when a request gives a limit. A page
        // without paging does not gain one.
        if (page.value(u"paging").isObject())
            page.insert(QStringLiteral("paging"),
                        QJsonObject{{QStringLiteral("page"), 1},
                                    {QStringLiteral("total_items"), items.size()},
                                    {QStringLiteral("total_pages"), 1}});
        resources.insert(path, page);
    }
}

/// Orders a page's items newest first by a time field, as the server lists its threads.
void sortNewestFirst(QJsonObject &resources, const QString &path, const QString &field)
{
    QJsonObject page = resources.value(path).toObject();
    // Each time is parsed once here, next to its item, rather than again in every comparison of
    // the sort.
    QList<std::pair<QDateTime, QJsonValue>> items;
    for (const QJsonValue item : page.value(u"data").toArray())
        items.append({QDateTime::fromString(item.toObject().value(field).toString(), Qt::ISODate), item});
    // The sort is stable, so items with the same time keep the order they had.
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QJsonArray sorted;
    for (const auto &item : std::as_const(items))
        sorted.append(item.second);
    page.insert(QStringLiteral("data"), sorted);
    resources.insert(path, page);
}

} // namespace

// The given name changes with each n and the family name with each full round of the 40 given
// names: 0 is Ada Abbott, 41 is Ben Baker (41 % 40 = 1, 41 / 40 = 1), and 2,000 starts again at
// Ada Abbott.
QString BusyAccount::personName(int n)
{
    // Distinct for each of the first kGiven × kFamily numbers.
    const auto *given = kGiven[std::size_t(n) % kGiven.size()];
    const auto *family = kFamily[(std::size_t(n) / kGiven.size()) % kFamily.size()];
    return QString::fromUtf16(given) + u' ' + QString::fromUtf16(family);
}

QJsonObject BusyAccount::grown(const QJsonObject &seed) const
{
    QJsonObject resources = seed.value(u"resources").toObject();
    const QJsonObject me = resources.value(u"me").toObject();
    // The paths below start with the tenant that "me" names, so they meet the seed's own
    // collections.
    const QString tenant = u"tenants/"_qs + me.value(u"tenant").toObject().value(u"id").toString();
    const QString ownName = me.value(u"person_name").toString();
    const QDateTime seededAt = QDateTime::fromString(seed.value(u"seeded_at").toString(), Qt::ISODate);
    const QJsonObject ownLine =
        resources.value(u"calling/options").toObject().value(u"lines").toArray().first().toObject();
    // Without a line in the seed the lookups fall through to an empty text, and the account's own
    // side of calls and texts then has no number.
    const QString ownNumber = ownLine.value(u"caller_id").toString();

    QJsonArray contacts;
    for (int n = 0; n < this->contacts; ++n) {
        QJsonArray numbers{QJsonObject{{u"id"_qs, u"n-b-%1"_qs.arg(n)},
                                       {u"number"_qs, personNumber(n)},
                                       {u"kind"_qs, u"mobile"_qs},
                                       {u"label"_qs, u"Mobile"_qs}}};
        // Contacts 0, 3, 6 and so on have a second number. Mobile numbers start at 0, work numbers
        // at 100,000 and unsaved callers at 200,000, so the three ranges stay apart for up to
        // 100,000 contacts.
        if (n % 3 == 0)
            numbers.append(QJsonObject{{u"id"_qs, u"n-b-%1-work"_qs.arg(n)},
                                       {u"number"_qs, personNumber(n + 100000)},
                                       {u"kind"_qs, u"work"_qs},
                                       {u"label"_qs, u"Work"_qs}});
        contacts.append(
            QJsonObject{{u"id"_qs, u"ct-b-%1"_qs.arg(n)},
                        {u"name"_qs, personName(n)},
                        {u"company"_qs, n % 4 == 0 ? u"Harbour Supply"_qs : QString()},
                        {u"notes"_qs, n % 10 == 0 ? u"Prefers texts to calls."_qs : QString()},
                        {u"emails"_qs, QJsonArray{personName(n).toLower().replace(u' ', u'.') + u"@example.test"_qs}},
                        {u"numbers"_qs, numbers},
                        {u"revision"_qs, 1},
                        {u"updated_at"_qs, timeText(seededAt.addDays(-30))}});
    }
    grow(resources, tenant + u"/contacts"_qs, contacts);

    // Most callers are contacts; every fifth call is from a number nobody saved.
    QJsonArray calls;
    for (int n = 0; n < this->calls; ++n) {
        // Start times run backwards with n, so the last call made here is the oldest of them. Only
        // its name is replaced; its number is picked as for the other calls.
        const bool last = n == this->calls - 1;
        // Steps of 7 spread the calls over the contacts: call 300 belongs to person 2100 % 2000 =
        // 100. The max keeps the remainder from dividing by zero when no contacts are wanted.
        const int person = (n * 7) % std::max(1, this->contacts);
        const bool known = n % 5 != 0 && this->contacts > 0;
        const QJsonObject other{{u"number"_qs, known ? personNumber(person) : personNumber(200000 + n % 900)},
                                {u"name"_qs,
                                 last        ? oldestCaller()
                                     : known ? personName(person)
                                             : QString()}};
        const QJsonObject own{{u"number"_qs, ownNumber}, {u"name"_qs, ownName}};
        // Among calls 0 to 11, calls 1, 4, 7 and 10 are outbound, and 0 and 8 are missed; 4
        // divides by four too but is outbound. The last of 10,000 calls, 9999, is inbound, so the
        // oldest caller stands in "from". With 10,001 calls the last would be outbound and the
        // name would move to "to".
        const bool outbound = n % 3 == 1;
        const bool missed = !outbound && n % 4 == 0;
        QJsonObject to = outbound ? other : own;
        to.insert(QStringLiteral("voicemail_box"), false);
        // Call 0 lies a day before the seed time and each next one six minutes earlier, which puts
        // call 9999 almost 42 days before call 0. The history is not sorted afterwards, so this
        // loop has to make the calls newest first.
        QJsonObject call{{u"id"_qs, u"c-b-%1"_qs.arg(n)},
                         {u"start_time"_qs, timeText(seededAt.addSecs(qint64(-3600) * 24 - qint64(n) * 360))},
                         {u"direction"_qs, outbound ? u"outbound"_qs : u"inbound"_qs},
                         {u"from"_qs, outbound ? own : other},
                         {u"to"_qs, to},
                         {u"dialed_number"_qs, outbound ? other.value(u"number") : QJsonValue(ownNumber)},
                         {u"talk_seconds"_qs, missed ? 0 : 20 + n % 600},
                         {u"answered"_qs, !missed},
                         {u"voicemail_seconds"_qs, 0},
                         {u"has_recording"_qs, n % 6 == 0},
                         {u"outcome"_qs, missed ? u"missed"_qs : u"answered"_qs},
                         {u"complete"_qs, true}};
        // Only missed calls carry this key; the others lack it instead of holding false.
        if (missed)
            call.insert(QStringLiteral("missed"), true);
        calls.append(call);
    }
    grow(resources, u"call-history"_qs, calls);

    const QString messaging = tenant + u"/messaging/conversations"_qs;
    const QString didId = resources.value(tenant + u"/messaging/numbers"_qs)
                              .toObject()
                              .value(u"data")
                              .toArray()
                              .first()
                              .toObject()
                              .value(u"id")
                              .toString();
    QJsonArray threads;
    for (int n = 0; n < this->threads; ++n) {
        const QString id = u"th-b-%1"_qs.arg(n);
        // Thread n is with person n * 3, the same index threadName() uses, so number and name
        // agree. The 500 default threads reach person 1497, still within the 2,000 contacts.
        const QString number = personNumber(n * 3);
        QJsonArray messages;
        QJsonObject lastMessage;
        for (int t = 0; t < textsPerThread; ++t) {
            const bool inbound = t % 2 == 0;
            // Thread 0 ends two hours and one minute before the seed time, and each next thread an
            // hour earlier. Texts are a minute apart, so six of them fit well inside that hour and
            // threads do not overlap.
            const QString at = timeText(seededAt.addSecs(qint64(-3600) * (n + 2) - qint64(60) * (textsPerThread - t)));
            // Neighbouring threads start one text apart: thread 3 takes entry 4 for its second
            // text (n = 3, t = 1).
            const QString body = QString::fromUtf16(kTexts[std::size_t(n + t) % kTexts.size()]);
            messages.append(QJsonObject{{u"id"_qs, u"m-b-%1-%2"_qs.arg(n).arg(t)},
                                        {u"conversation_id"_qs, id},
                                        {u"direction"_qs, inbound ? u"inbound"_qs : u"outbound"_qs},
                                        {u"automatic"_qs, false},
                                        {u"did_id"_qs, didId},
                                        {u"from_number"_qs, inbound ? number : ownNumber},
                                        {u"to_numbers"_qs, QJsonArray{inbound ? ownNumber : number}},
                                        {u"body"_qs, body},
                                        {u"status"_qs, inbound ? u"received"_qs : u"delivered"_qs},
                                        {u"created_at"_qs, at},
                                        {u"media"_qs, QJsonArray{}}});
            // Overwritten on each turn, so the newest text is left after the loop. This short form
            // counts attachments where the full message lists its media.
            lastMessage = QJsonObject{{u"id"_qs, u"m-b-%1-%2"_qs.arg(n).arg(t)},
                                      {u"direction"_qs, inbound ? u"inbound"_qs : u"outbound"_qs},
                                      {u"automatic"_qs, false},
                                      {u"body"_qs, body},
                                      {u"attachments"_qs, 0},
                                      {u"did_id"_qs, didId},
                                      {u"created_at"_qs, at}};
        }
        QJsonObject summary{{u"id"_qs, id},
                            {u"participants"_qs, QJsonArray{number}},
                            {u"participant_names"_qs,
                             QJsonArray{QJsonObject{{u"number"_qs, number}, {u"caller_id"_qs, threadName(n)}}}},
                            {u"did_ids"_qs, QJsonArray{didId}},
                            {u"status"_qs, u"open"_qs},
                            {u"last_message_at"_qs, lastMessage.value(u"created_at")},
                            {u"unread"_qs, n % 9 == 0},
                            {u"last_message"_qs, lastMessage},
                            {u"blocked"_qs, false},
                            {u"pinned"_qs, false}};
        // The list row is copied before the fields below are added; they belong to the thread's
        // own resource only, and adding them earlier would put all messages into the list.
        threads.append(summary);
        summary.insert(QStringLiteral("opted_out"), false);
        summary.insert(QStringLiteral("default_from_number_id"), didId);
        summary.insert(QStringLiteral("next_cursor"), QJsonValue::Null);
        summary.insert(QStringLiteral("notes"), QJsonArray{});
        summary.insert(QStringLiteral("messages"), messages);
        // StandInAccount looks for an exact path before it searches a list, so opening a thread
        // finds this full object and not the short row.
        resources.insert(messaging + u'/' + id, summary);
    }
    grow(resources, messaging, threads);
    // Growing puts the new threads after the seed's whatever their times, so the list has to be
    // ordered again.
    sortNewestFirst(resources, messaging, u"last_message_at"_qs);

    QJsonArray team;
    // Extensions count up from 200, so the default team takes 200 to 399. Members 0, 17, 34 and so
    // on have do-not-disturb on.
    for (int n = 0; n < this->team; ++n)
        team.append(QJsonObject{{u"id"_qs, u"ext-b-%1"_qs.arg(n)},
                                {u"number"_qs, QString::number(200 + n)},
                                {u"display_name"_qs, teamName(n)},
                                {u"dnd"_qs, n % 17 == 0}});
    grow(resources, u"extension-directory"_qs, team);

    // All generated voicemails go into the first inbox. The inboxes are read as a plain list here,
    // while the messaging numbers above are read from a page's "data".
    const QString box =
        resources.value(tenant + u"/voicemail-inboxes"_qs).toArray().first().toObject().value(u"id").toString();
    QJsonArray voicemails;
    // Messages lie five hours apart, from 5 hours before the seed time for the first to 200 hours
    // for the fortieth. Callers use index n * 13, as voicemailCaller() does, so number and name
    // agree.
    for (int n = 0; n < this->voicemails; ++n)
        voicemails.append(
            QJsonObject{{u"id"_qs, u"vm-b-%1"_qs.arg(n)},
                        {u"voicemail_box_id"_qs, box},
                        {u"caller_id_name"_qs, voicemailCaller(n)},
                        {u"caller_id_number"_qs, personNumber(n * 13)},
                        {u"duration_seconds"_qs, 10 + n % 50},
                        {u"status"_qs, n % 3 == 0 ? u"new"_qs : u"saved"_qs},
                        {u"transcript"_qs, u"Hello, this is a message about my appointment, please call me back."_qs},
                        {u"created_at"_qs, timeText(seededAt.addSecs(qint64(-3600) * 5 * (n + 1)))}});
    grow(resources, tenant + u"/voicemail-messages"_qs, voicemails);

    // The seed's time and login stay as they were. A later load can therefore move the generated
    // times together with the seed's own.
    QJsonObject account = seed;
    account.insert(QStringLiteral("resources"), resources);
    return account;
}

} // namespace ostrane::test
