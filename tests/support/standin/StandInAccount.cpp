/*
 * Answers API requests from JSON resources held in memory under their paths, as loaded from an
 * account document. answer() deals with sign-in, the token and the stalled or held routes;
 * carryOut() then hands the request to the code for texts, takes, handled marks or plain reading
 * and writing. All of these work on m_resources, so a read shows what earlier writes did, and new
 * records draw their ids from the one counter m_nextId. load() has to come first, since it
 * supplies both the login and the resources.
 */
#include "support/standin/StandInAccount.h"

#include "foundation/core/Errors.h"
#include "foundation/phone/PhoneNumbers.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

namespace ostrane::test {

namespace {

/// A page: a whole reply body whose "data" is the list, beside its paging or counts.
const QString kItems = QStringLiteral("data");

bool isPage(const QJsonValue &value)
{
    return value.isObject() && value.toObject().value(kItems).isArray();
}

bool isCollection(const QJsonValue &value)
{
    // Tells a list that can take items from a single resource such as "me". A path without a
    // resource gives an undefined value, which is neither.
    return value.isArray() || isPage(value);
}

/// The shared notes of a past call: every call has a list, empty until someone writes.
bool isCallNotesPath(const QString &path)
{
    return path.startsWith(u"call-history/") && path.endsWith(u"/notes");
}

QJsonArray itemsOf(const QJsonValue &value)
{
    // Anything that is not a collection gives an empty list, so callers can loop over the result
    // without a check of their own.
    return value.isArray() ? value.toArray() : value.toObject().value(kItems).toArray();
}

// Puts a changed list back in the shape it came in, a bare list or a page whose other keys stay.
// Code that edits items has to go through this before storing them, or a page would turn into a
// bare list.
QJsonValue withItems(const QJsonValue &value, const QJsonArray &items)
{
    if (value.isArray())
        return items;
    QJsonObject object = value.toObject();
    object.insert(kItems, items);
    // The page's paging counts what it holds now.
    if (object.value(u"paging").isObject()) {
        QJsonObject paging = object.value(u"paging").toObject();
        paging.insert(QStringLiteral("total_items"), items.size());
        object.insert(QStringLiteral("paging"), paging);
    }
    return object;
}

/// The page a numbered page collection (one with "paging") answers for "page" and "limit", as
/// the server pages it: the items of that page, and paging counting them all. A collection
/// without paging, or a request without a limit, is answered whole.
QJsonObject numberedPage(const QJsonObject &collection, const QUrlQuery &query)
{
    bool limited = false;
    const qsizetype limit = query.queryItemValue(QStringLiteral("limit")).toLongLong(&limited);
    // A limit that is missing or not a number leaves `limited` false, and zero or less counts as
    // no limit, which also keeps the division below from dividing by zero.
    if (!collection.value(u"paging").isObject() || !limited || limit <= 0)
        return collection;
    const QJsonArray items = collection.value(kItems).toArray();
    // A missing or unreadable page number reads as 0 and is raised to the first page.
    const qsizetype page = std::max<qsizetype>(1, query.queryItemValue(QStringLiteral("page")).toLongLong());
    QJsonArray slice;
    // With 45 items and a limit of 20, page 3 covers places 40 to 44. A page past the end runs no
    // turn and answers with an empty list.
    for (qsizetype i = (page - 1) * limit; i < std::min(items.size(), page * limit); ++i)
        slice.append(items.at(i));
    QJsonObject answer = collection;
    answer.insert(kItems, slice);
    // The page count rounds up: (45 + 19) / 20 is 3. An empty collection still reports one page.
    answer.insert(
        QStringLiteral("paging"),
        QJsonObject{{QStringLiteral("page"), page},
                    {QStringLiteral("total_items"), items.size()},
                    {QStringLiteral("total_pages"), std::max<qsizetype>(1, (items.size() + limit - 1) / limit)}});
    return answer;
}

/// The page a cursor collection (one with "next_cursor") answers for "limit" and "cursor", as the
/// server pages it: at most `limit` items from the cursor on, and the cursor of the rest while
/// some remain. The cursor is opaque to the app; here it is the place of the page's first item. A
/// request without a limit is answered whole.
QJsonObject cursorPage(const QJsonObject &collection, const QUrlQuery &query)
{
    bool limited = false;
    const qsizetype limit = query.queryItemValue(QStringLiteral("limit")).toLongLong(&limited);
    if (!limited || limit <= 0)
        return collection;
    const QJsonArray items = collection.value(kItems).toArray();
    // A missing cursor reads as 0, the start of the list. The clamp turns a cursor past the end
    // into an empty last page instead of an invalid range.
    const qsizetype from =
        std::clamp<qsizetype>(query.queryItemValue(QStringLiteral("cursor")).toLongLong(), 0, items.size());
    const qsizetype to = std::min(items.size(), from + limit);
    QJsonArray slice;
    for (qsizetype i = from; i < to; ++i)
        slice.append(items.at(i));
    QJsonObject answer = collection;
    answer.insert(kItems, slice);
    // With 45 items and a limit of 20 the answers carry "20", then "40", then null, which tells
    // the client to stop.
    answer.insert(QStringLiteral("next_cursor"), to < items.size() ? QJsonValue(QString::number(to)) : QJsonValue());
    return answer;
}

QString nowText()
{
    // This is the system clock, not the time given to load(). UTC makes the text end in Z, like
    // the date-times movedTimes() recognises.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString idText(const QJsonValue &id)
{
    // Ids may be numbers or texts in the account, while a path holds only text. A plain toString()
    // would give an empty text for the number 42 and the item would not be found.
    return id.isDouble() ? QString::number(id.toInteger()) : id.toString();
}

// The first match wins if an id occurs twice, and -1 means that no item has it.
qsizetype indexOf(const QJsonArray &items, const QString &id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (idText(items.at(i).toObject().value(QStringLiteral("id"))) == id)
            return i;
    }
    return -1;
}

QString parentOf(const QString &path)
{
    // For "tenants/t1/contacts/c1" this is "tenants/t1/contacts"; a path of one segment has an
    // empty parent.
    return path.section(u'/', 0, -2);
}

QString lastSegmentOf(const QString &path)
{
    // Decoding comes after the split, so an id sent as "a%2Fb" becomes "a/b" and is not cut at its
    // slash.
    return QUrl::fromPercentEncoding(path.section(u'/', -1).toUtf8());
}

/// A value moved by `seconds` where it is a date-time ("2026-12-16T17:58:40Z"), inside lists
/// and objects too; everything else as it is.
QJsonValue movedTimes(const QJsonValue &value, qint64 seconds)
{
    // The pattern has to cover the whole text, so a date inside a message body stays, and so does
    // a plain day without a time.
    static const QRegularExpression dateTime(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?Z$)"));
    if (value.isString()) {
        if (!dateTime.match(value.toString()).hasMatch())
            return value;
        const QDateTime instant = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        // Fractions of a second are read but not written back: "17:58:40.250Z" moved by 10 seconds
        // ends in "17:58:50Z". A text that fits the pattern but names no real date, such as month
        // 13, is returned unchanged.
        return instant.isValid() ? QJsonValue(instant.addSecs(seconds).toString(Qt::ISODate)) : value;
    }
    if (value.isArray()) {
        QJsonArray moved;
        for (const QJsonValue item : value.toArray())
            moved.append(movedTimes(item, seconds));
        return moved;
    }
    if (value.isObject()) {
        QJsonObject moved = value.toObject();
        for (auto it = moved.begin(); it != moved.end(); ++it)
            it.value() = movedTimes(it.value(), seconds);
        return moved;
    }
    return value;
}

/// The text fields and the file parts of a multipart form, as the app writes one.
struct Form {
    // A field name that occurs twice keeps its last value.
    QHash<QString, QString> fields;
    struct File {
        QString name;
        QByteArray type;
        // The file's bytes are not kept, only how many there were, which is what textAnswer()
        // reports as the size.
        qsizetype size = 0;
    };
    QList<File> files;
};

// Gives nothing when the header names no boundary, a part is not closed by another delimiter, or a
// part lacks the blank line after its headers. A body without any delimiter gives an empty form
// instead, which textAnswer() then refuses for its missing content.
std::optional<Form> formOf(const RecordedRequest &request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    // Everything after "boundary=" is taken as it stands, so the boundary has to be the header's
    // last parameter and be written without quotes.
    const QByteArray delimiter = "--" + type.mid(at + 9).trimmed();
    // This pattern also matches inside "filename=", so it finds the field's name only while "name"
    // comes before "filename" in the part's header.
    static const QRegularExpression name(QStringLiteral(R"re(name="([^"]*)")re"));
    static const QRegularExpression filename(QStringLiteral(R"re(filename="([^"]*)")re"));
    // Each part lies between a delimiter line and the CR LF before the next one.
    QList<QByteArray> parts;
    qsizetype from = request.body.indexOf(delimiter);
    while (from >= 0) {
        const qsizetype start = from + delimiter.size();
        // Two dashes directly after the delimiter mark the end of the form.
        if (request.body.mid(start, 2) == "--")
            break;
        const qsizetype next = request.body.indexOf(delimiter, start);
        if (next < 0)
            return std::nullopt;
        // Skips the CR LF after the delimiter and drops the one before the next. With delimiter
        // "--B" at 0 and the next at 8, start is 3 and the part is the 8 - 3 - 4 = 1 byte at place
        // 5.
        parts << request.body.mid(start + 2, next - start - 4);
        from = next;
    }
    Form form;
    for (const QByteArray &part : parts) {
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split < 0)
            return std::nullopt;
        const QString headers = QString::fromUtf8(part.first(split));
        const QByteArray content = part.mid(split + 4);
        const QString field = name.match(headers).captured(1);
        // A file name is what makes a part a file; any other part is a text field.
        if (filename.match(headers).hasMatch()) {
            // The type runs from here to the end of the headers, so Content-Type has to be the
            // part's last header and be spelled in exactly this case.
            const qsizetype typeAt = headers.indexOf(u"Content-Type: ");
            form.files << Form::File{field, typeAt < 0 ? QByteArray() : headers.mid(typeAt + 14).trimmed().toUtf8(),
                                     content.size()};
        } else {
            form.fields.insert(field, QString::fromUtf8(content));
        }
    }
    return form;
}

// Merges one level deep: a nested object in `fields` replaces the old one whole, so sending {"a":
// {"x": 1}} over {"a": {"x": 0, "y": 2}} loses y. A null is stored as null and does not remove the
// key.
QJsonObject merged(QJsonObject item, const QJsonObject &fields)
{
    for (auto it = fields.begin(); it != fields.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

} // namespace

bool StandInAccount::load(const QString &file, const QDateTime &now)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &parseError);
    // Bad JSON stops here before the other load() runs. When that one refuses the document, its
    // message is replaced by this one, which names the file.
    if (parseError.error != QJsonParseError::NoError || !load(document.object(), now)) {
        m_error = QStringLiteral("%1 is not an account (%2)").arg(file, parseError.errorString());
        return false;
    }
    return true;
}

bool StandInAccount::load(const QJsonObject &root, const QDateTime &now)
{
    // Checked before anything is assigned, so a refused document leaves the account loaded earlier
    // in place.
    if (!root.value(u"login").isObject() || !root.value(u"resources").isObject()) {
        m_error = QStringLiteral("not an account");
        return false;
    }
    m_login = root.value(u"login").toObject();
    m_resources = root.value(u"resources").toObject();
    const QDateTime seededAt = QDateTime::fromString(root.value(u"seeded_at").toString(), Qt::ISODate);
    // Every date-time moves by the same amount, so the gaps between records stay as seeded: loaded
    // three days after the seed time, a call from an hour before it becomes a call from an hour
    // ago. Without a readable seed time nothing moves.
    if (seededAt.isValid())
        m_resources = movedTimes(m_resources, seededAt.secsTo(now)).toObject();
    return true;
}

QString StandInAccount::username() const
{
    return m_login.value(u"username").toString();
}

QString StandInAccount::password() const
{
    return m_login.value(u"password").toString();
}

QString StandInAccount::sessionToken() const
{
    return m_login.value(u"token").toString();
}

QString StandInAccount::tenantId() const
{
    return m_resources.value(u"me").toObject().value(u"tenant").toObject().value(u"id").toString();
}

StubResponse StandInAccount::failure(int status, const QString &message, const QString &code)
{
    QJsonObject detail{{QStringLiteral("message"), message}};
    // The code is left out, not sent empty, when the caller gives none.
    if (!code.isEmpty())
        detail.insert(QStringLiteral("code"), code);
    return StubResponse::json(status, QJsonObject{{QStringLiteral("error"), detail}});
}

bool StandInAccount::signedIn(const RecordedRequest &request) const
{
    return request.header("Authorization") == "Bearer " + sessionToken().toUtf8();
}

StubResponse StandInAccount::answer(const RecordedRequest &request)
{
    // Sign-in comes before the token check because the client has no token yet.
    if (request.method == "POST" && request.path == u"auth/login")
        return signIn(request);
    if (!signedIn(request))
        return failure(401, QStringLiteral("Sign in again."));
    // Nothing changes on signing out: the token is fixed by the account and still passes
    // signedIn() afterwards.
    if (request.method == "POST" && request.path == u"auth/logout")
        return StubResponse::data(QJsonValue::Null);

    // The key is the method, a space and the path, as in "GET call-history", without the query
    // string. One entry thus covers all pages of a list.
    const QByteArray route = request.method + ' ' + request.path.toUtf8();
    // A stalled route answers late with a failure and its request is not carried out, so nothing
    // changes, whereas a held one below takes effect first. Sign-in and sign-out have returned by
    // now and cannot be stalled or held.
    if (m_stalled.contains(route)) {
        StubResponse stalled = failure(503, QStringLiteral("The server did not get to it."));
        stalled.delayMs = kHeldMs;
        return stalled;
    }
    StubResponse response = carryOut(request);
    // A held request is carried out, but its answer stays away (a server that went quiet).
    if (m_held.contains(route))
        response.delayMs = kHeldMs;
    return response;
}

StubResponse StandInAccount::carryOut(const RecordedRequest &request)
{
    // Multipart bodies are not JSON, so they have to branch off before the check below, which
    // would refuse them with 400.
    if (request.method == "POST" && request.header("Content-Type").startsWith("multipart/form-data"))
        return sendText(request);
    if (request.method == "POST" && request.path.endsWith(u"/take"))
        return take(request.path);
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    // An empty body passes and counts as an empty object; a JSON list or broken JSON is refused.
    if (!request.body.isEmpty() && !body.isObject())
        return failure(400, QStringLiteral("The body is not a JSON object."));
    // This has to precede the general methods, since add() would take the path for an action and
    // store no mark. "call-history/handled-callers" does not end in "/handled" and is read as a
    // plain resource.
    if (request.path.startsWith(u"call-history/") && request.path.endsWith(u"/handled"))
        return markHandled(request.method, request.path);
    if (request.method == "GET")
        return read(request.path, QUrlQuery(request.query));
    if (request.method == "POST")
        return add(request.path, body.object());
    // PUT replaces the whole resource, while PATCH merges the sent fields into it.
    if (request.method == "PATCH" || request.method == "PUT")
        return change(request.path, body.object(), request.method == "PUT");
    if (request.method == "DELETE")
        return remove(request.path);
    return failure(405, QStringLiteral("Not here."));
}

// Puts the item first, where add() puts it last; threadWith() uses this so that a new thread heads
// its list. A path without a collection is left alone.
void StandInAccount::prepend(const QString &path, const QJsonObject &item)
{
    const QJsonValue collection = m_resources.value(path);
    if (!isCollection(collection))
        return;
    QJsonArray items = itemsOf(collection);
    items.prepend(item);
    m_resources.insert(path, withItems(collection, items));
}

StubResponse StandInAccount::signIn(const RecordedRequest &request) const
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (body.value(u"username").toString() != username() || body.value(u"password").toString() != password())
        return failure(401, QStringLiteral("The username or password is incorrect."),
                       QStringLiteral("invalid_credentials"));
    // The user is read from "me" at this moment, so a change made to that resource shows at the
    // next sign-in. The far expiry keeps a session from running out during a test.
    return StubResponse::data(QJsonObject{{QStringLiteral("access_token"), sessionToken()},
                                          {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                                          {QStringLiteral("user"), m_resources.value(u"me")}});
}

StubResponse StandInAccount::read(const QString &path, const QUrlQuery &query) const
{
    // An exact path wins over an item of a list. A thread has both, a short row in the list and a
    // full resource with its messages, and opening it has to give the full one.
    if (m_resources.contains(path)) {
        const QJsonValue value = m_resources.value(path);
        if (!isPage(value))
            return StubResponse::data(value);
        const QJsonObject collection = value.toObject();
        // The presence of the key decides, not its value: a page whose "next_cursor" is null is
        // still paged by cursor.
        return StubResponse::json(
            200, collection.contains(u"next_cursor") ? cursorPage(collection, query) : numberedPage(collection, query));
    }
    // A path without a resource of its own may still name an item in its parent's list, as
    // "tenants/t1/contacts/c1" does.
    const Item item = itemAt(path);
    if (item.index >= 0)
        return StubResponse::data(item.items.at(item.index));
    if (isCallNotesPath(path))
        return StubResponse::data(QJsonArray()); // a call nobody has written on yet
    return failure(404, QStringLiteral("Nothing at %1.").arg(path));
}

StubResponse StandInAccount::add(const QString &path, const QJsonObject &item)
{
    QJsonValue collection = m_resources.value(path);
    if (collection.isUndefined() && isCallNotesPath(path))
        collection = QJsonArray(); // the first note on it
    if (!isCollection(collection)) {
        // An action on a resource ("calls/…/notes", "…/take"): done, nothing to show.
        return StubResponse::data(QJsonValue::Null);
    }
    QJsonObject added = item;
    // An id sent by the client is kept; otherwise the shared counter supplies one.
    if (!added.contains(u"id"))
        added.insert(QStringLiteral("id"), QStringLiteral("new-%1").arg(m_nextId++));
    if (!added.contains(u"created_at"))
        added.insert(QStringLiteral("created_at"), nowText());
    if (path.endsWith(u"/contacts")) {
        // Runs before anything is stored, so a refused contact leaves the list as it was. No
        // contact is excepted, because the new one is not in the list yet.
        if (auto taken = numberTaken(itemsOf(collection), item.value(u"numbers"), {}))
            return *taken;
        // A contact as the server keeps it: its first revision, and an id for each number.
        added.insert(QStringLiteral("revision"), 1);
        added.insert(QStringLiteral("updated_at"), added.value(u"created_at"));
        added.insert(QStringLiteral("numbers"), keptNumbers(added.value(u"numbers")));
    }
    if (isCallNotesPath(path)) {
        // A note as the server writes it: by the signed-in person, who may take it back.
        added.insert(QStringLiteral("author_name"), m_resources.value(u"me").toObject().value(u"person_name"));
        added.insert(QStringLiteral("can_delete"), true);
    }
    QJsonArray items = itemsOf(collection);
    items.append(added);
    // For the first note on a call this also creates the list, since the empty one made above was
    // only local.
    m_resources.insert(path, withItems(collection, items));
    return StubResponse::data(added);
}

QJsonArray StandInAccount::keptNumbers(const QJsonValue &sent)
{
    QJsonArray numbers;
    for (const QJsonValue number : sent.toArray()) {
        QJsonObject kept = number.toObject();
        try {
            // Stored numbers take the form numberTaken() compares, whichever way the client wrote
            // them.
            kept.insert(QStringLiteral("number"), normalizedPhoneNumber(kept.value(u"number").toString()));
        } catch (const ValidationError &) {
            // A short code or an extension stays as it was sent.
        }
        // A number sent back with its id keeps it, so an edited contact's numbers stay the same
        // records; only new ones draw an id.
        if (!kept.contains(u"id"))
            kept.insert(QStringLiteral("id"), QStringLiteral("n-new-%1").arg(m_nextId++));
        numbers.append(kept);
    }
    return numbers;
}

// Looks for a number in `sent` that another contact already has and answers with a 409 for the
// first one found; no value means that all are free. Missing numbers read as an empty list and
// pass. The sent numbers are not compared with each other.
std::optional<StubResponse> StandInAccount::numberTaken(const QJsonArray &contacts, const QJsonValue &sent,
                                                        const QString &except)
{
    // Numbers compare in full international form where they read as one.
    const auto key = [](const QJsonValue &number) {
        QString text = number.toObject().value(u"number").toString();
        try {
            return normalizedPhoneNumber(text);
        } catch (const ValidationError &) {
            return text;
        }
    };
    const QJsonArray numbers = sent.toArray();
    for (qsizetype index = 0; index < numbers.size(); ++index) {
        for (const QJsonValue contact : contacts) {
            const QJsonObject holder = contact.toObject();
            // The contact being changed is skipped, or saving it with its own numbers would count
            // as a clash.
            if (holder.value(u"id").toString() == except)
                continue;
            const QJsonArray held = holder.value(u"numbers").toArray();
            if (std::none_of(held.begin(), held.end(),
                             [&](const QJsonValue &n) { return key(n) == key(numbers[index]); }))
                continue;
            const QString name = holder.value(u"name").toString();
            // The path carries the place in the sent list, such as "numbers.1.number" for the
            // second, so the client can tell which entry was refused.
            const QJsonObject field{{QStringLiteral("path"), QStringLiteral("numbers.%1.number").arg(index)},
                                    {QStringLiteral("message"), name + QStringLiteral(" has this number.")}};
            const QJsonObject detail{
                {QStringLiteral("code"), QStringLiteral("number_taken")},
                {QStringLiteral("message"), QStringLiteral("That number belongs to %1.").arg(name)},
                {QStringLiteral("contact"),
                 QJsonObject{{QStringLiteral("id"), holder.value(u"id")}, {QStringLiteral("name"), name}}},
                {QStringLiteral("fields"), QJsonArray{field}}};
            return StubResponse::json(409, QJsonObject{{QStringLiteral("error"), detail}});
        }
    }
    return std::nullopt;
}

// Splits the path into a parent collection and the id of an item in it. The index is -1 when the
// parent is no collection or has no such id, and callers check it before using the items. These
// are a copy: a change takes effect only once the list is stored under `parent` again through
// withItems().
StandInAccount::Item StandInAccount::itemAt(const QString &path) const
{
    Item item;
    item.parent = parentOf(path);
    item.collection = m_resources.value(item.parent);
    item.items = itemsOf(item.collection);
    item.index = isCollection(item.collection) ? indexOf(item.items, lastSegmentOf(path)) : -1;
    return item;
}

StubResponse StandInAccount::change(const QString &path, const QJsonObject &fields, bool replace)
{
    // A single resource is changed in place. Lists and pages are kept out, as replacing one here
    // would overwrite all its items; their items are reached by the longer path below.
    if (m_resources.value(path).isObject() && !isCollection(m_resources.value(path))) {
        const QJsonObject changed = replace ? fields : merged(m_resources.value(path).toObject(), fields);
        m_resources.insert(path, changed);
        return StubResponse::data(changed);
    }
    Item item = itemAt(path);
    if (item.index < 0)
        return failure(404, QStringLiteral("Nothing at %1.").arg(path));
    const QJsonObject before = item.items.at(item.index).toObject();
    QJsonObject changed = replace ? fields : merged(before, fields);
    // The id comes from the old item, so neither a PUT that leaves it out nor a body with another
    // one can change which record this is.
    changed.insert(QStringLiteral("id"), before.value(u"id"));
    if (item.parent.endsWith(u"/contacts")) {
        // A PATCH without numbers passes, since there is nothing to compare. The check uses the
        // list as it was before the change.
        if (auto taken = numberTaken(item.items, fields.value(u"numbers"), before.value(u"id").toString()))
            return *taken;
        // Each change of a contact is its next revision.
        changed.insert(QStringLiteral("revision"), before.value(u"revision").toInt() + 1);
        changed.insert(QStringLiteral("updated_at"), nowText());
        // Without this condition, a change of only the name would replace the contact's numbers
        // with an empty list.
        if (fields.contains(u"numbers"))
            changed.insert(QStringLiteral("numbers"), keptNumbers(fields.value(u"numbers")));
    }
    item.items.replace(item.index, changed);
    m_resources.insert(item.parent, withItems(item.collection, item.items));
    return StubResponse::data(changed);
}

StubResponse StandInAccount::remove(const QString &path)
{
    Item item = itemAt(path);
    // Only items of a collection can be removed; a single resource such as "me" gives 404.
    if (item.index < 0)
        return failure(404, QStringLiteral("Nothing at %1.").arg(path));
    item.items.removeAt(item.index);
    m_resources.insert(item.parent, withItems(item.collection, item.items));
    return StubResponse::json(204, QJsonValue());
}

StubResponse StandInAccount::markHandled(const QByteArray &method, const QString &path)
{
    // For "call-history/c1/handled" the parent is "call-history/c1", which itemAt() finds as the
    // item c1 of "call-history".
    const Item call = itemAt(parentOf(path));
    if (call.index < 0)
        return failure(404, QStringLiteral("Nothing at %1.").arg(path));
    // The marks are one per number, read back as "call-history/handled-callers".
    const QString number = call.items.at(call.index).toObject().value(u"from").toObject().value(u"number").toString();
    const QString marksPath = QStringLiteral("call-history/handled-callers");
    // Copies the marks without this number's. POST then adds a fresh one, so marking twice leaves
    // a single mark with the later time, and DELETE stores the copy as it is, which also succeeds
    // when there was no mark.
    QJsonArray marks;
    for (const QJsonValue mark : m_resources.value(marksPath).toArray())
        if (mark.toObject().value(u"number").toString() != number)
            marks.append(mark);
    if (method == "POST") {
        const QJsonObject mark{{QStringLiteral("number"), number},
                               {QStringLiteral("handled_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
        marks.append(mark);
        m_resources.insert(marksPath, marks);
        return StubResponse::data(mark);
    }
    if (method == "DELETE") {
        m_resources.insert(marksPath, marks);
        return StubResponse::json(204, QJsonValue());
    }
    return failure(405, QStringLiteral("Not here."));
}

StubResponse StandInAccount::sendText(const RecordedRequest &request)
{
    // A send repeated under its idempotency key gets the first one's answer and texts nobody.
    const QByteArray key = request.header("Idempotency-Key");
    // Only the key is compared: a different text sent under a used key still gets the first
    // answer.
    if (!key.isEmpty() && m_sentUnderKey.contains(key))
        return m_sentUnderKey.value(key);
    StubResponse answer = textAnswer(request);
    // Failures are not remembered, so a refused send can be tried again under the same key.
    if (!key.isEmpty() && answer.status < 300)
        m_sentUnderKey.insert(key, answer);
    return answer;
}

// Sends a text either to an existing thread or to a number, for which threadWith() finds or opens
// one. The message then goes into the thread's own resource, and the short form of it into both
// that resource and the thread's row in the list, so that the two agree.
StubResponse StandInAccount::textAnswer(const RecordedRequest &request)
{
    static const QRegularExpression toThread(
        QStringLiteral(R"(^(tenants/[^/]+/messaging)/conversations/([^/]+)/messages$)"));
    static const QRegularExpression toNumber(QStringLiteral(R"(^(tenants/[^/]+/messaging)/messages$)"));
    const std::optional<Form> form = formOf(request);
    if (!form)
        return failure(400, QStringLiteral("The form cannot be read."));
    const QString body = form->fields.value(QStringLiteral("body"));
    QString messaging;
    QString threadId;
    if (const QRegularExpressionMatch match = toThread.match(request.path); match.hasMatch()) {
        messaging = match.captured(1);
        threadId = match.captured(2);
    } else if (const QRegularExpressionMatch started = toNumber.match(request.path); started.hasMatch()) {
        messaging = started.captured(1);
        const QString to = form->fields.value(QStringLiteral("to"));
        if (to.isEmpty())
            return failure(422, QStringLiteral("Say whom to text."));
        threadId = threadWith(messaging, to, form->fields.value(QStringLiteral("from_number_id")));
    } else {
        return failure(404, QStringLiteral("Nothing at %1.").arg(request.path));
    }
    const QString threadPath = messaging + QStringLiteral("/conversations/") + threadId;
    // The full resource is needed here because the list row has no messages. A missing one reads
    // as an empty object, which means there is no such thread.
    QJsonObject thread = m_resources.value(threadPath).toObject();
    if (thread.isEmpty())
        return failure(404, QStringLiteral("Nothing at %1.").arg(threadPath));
    if (body.trimmed().isEmpty() && form->files.isEmpty())
        return failure(422, QStringLiteral("A text needs words or a picture."));

    // The thread's default number stands in only when the form lacks the field; a field sent empty
    // stays empty.
    const QString fromId =
        form->fields.value(QStringLiteral("from_number_id"), thread.value(u"default_from_number_id").toString());
    // Stays empty when no number of the account has the chosen id; the text is sent all the same.
    QString fromNumber;
    for (const QJsonValue number :
         m_resources.value(messaging + QStringLiteral("/numbers")).toObject().value(u"data").toArray()) {
        if (number.toObject().value(u"id").toString() == fromId)
            fromNumber = number.toObject().value(u"number").toString();
    }
    QJsonArray media;
    for (const Form::File &file : form->files) {
        media.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("media-%1").arg(m_nextId++)},
                                 {QStringLiteral("content_type"), QString::fromUtf8(file.type)},
                                 {QStringLiteral("size_bytes"), file.size},
                                 {QStringLiteral("state"), QStringLiteral("stored")}});
    }
    const QString sentAt = nowText();
    // Media took their ids first: with the counter at 7 and two pictures, the ids are media-7,
    // media-8 and m-new-9.
    const QJsonObject message{{QStringLiteral("id"), QStringLiteral("m-new-%1").arg(m_nextId++)},
                              {QStringLiteral("conversation_id"), threadId},
                              {QStringLiteral("direction"), QStringLiteral("outbound")},
                              {QStringLiteral("automatic"), false},
                              {QStringLiteral("did_id"), fromId},
                              {QStringLiteral("from_number"), fromNumber},
                              {QStringLiteral("to_numbers"), thread.value(u"participants")},
                              {QStringLiteral("body"), body},
                              {QStringLiteral("status"), QStringLiteral("sent")},
                              {QStringLiteral("created_at"), sentAt},
                              {QStringLiteral("media"), media}};
    QJsonArray messages = thread.value(u"messages").toArray();
    messages.append(message);
    const QJsonObject last{
        {QStringLiteral("id"), message.value(u"id")},  {QStringLiteral("direction"), QStringLiteral("outbound")},
        {QStringLiteral("automatic"), false},          {QStringLiteral("body"), body},
        {QStringLiteral("attachments"), media.size()}, {QStringLiteral("did_id"), fromId},
        {QStringLiteral("created_at"), sentAt}};
    // These two fields are merged into the thread and into its row below, from one object so that
    // they cannot differ.
    const QJsonObject summary{{QStringLiteral("last_message"), last}, {QStringLiteral("last_message_at"), sentAt}};
    thread = merged(thread, summary);
    thread.insert(QStringLiteral("messages"), messages);
    m_resources.insert(threadPath, thread);
    // The thread's row in the list reads the same.
    Item row = itemAt(threadPath);
    // A thread without a row in the list is still texted; only the update of the row is skipped.
    if (row.index >= 0) {
        row.items.replace(row.index, merged(row.items.at(row.index).toObject(), summary));
        m_resources.insert(row.parent, withItems(row.collection, row.items));
    }
    return StubResponse::data(message);
}

// Returns the id of the thread with exactly this number, opening one if there is none. The new
// thread is stored twice, as a row at the head of the list and as a full resource with no messages
// yet, which textAnswer() reads right after.
QString StandInAccount::threadWith(const QString &messaging, const QString &number, const QString &fromId)
{
    const QString listPath = messaging + QStringLiteral("/conversations");
    for (const QJsonValue thread : itemsOf(m_resources.value(listPath))) {
        // The lists have to be equal, so a group thread that includes the number does not count.
        // Numbers are compared as text: the same number written another way opens a new thread.
        if (thread.toObject().value(u"participants").toArray() == QJsonArray{number})
            return thread.toObject().value(u"id").toString();
    }
    QString id = QStringLiteral("th-new-%1").arg(m_nextId++);
    const QJsonObject summary{{QStringLiteral("id"), id},
                              {QStringLiteral("participants"), QJsonArray{number}},
                              {QStringLiteral("participant_names"), QJsonArray{}},
                              {QStringLiteral("did_ids"), QJsonArray{fromId}},
                              {QStringLiteral("status"), QStringLiteral("open")},
                              {QStringLiteral("last_message_at"), nowText()},
                              {QStringLiteral("unread"), false},
                              {QStringLiteral("blocked"), false},
                              {QStringLiteral("pinned"), false},
                              {QStringLiteral("opted_out"), false},
                              {QStringLiteral("default_from_number_id"), fromId}};
    prepend(listPath, summary);
    QJsonObject thread = summary;
    thread.insert(QStringLiteral("next_cursor"), QJsonValue::Null);
    thread.insert(QStringLiteral("notes"), QJsonArray{});
    thread.insert(QStringLiteral("messages"), QJsonArray{});
    m_resources.insert(listPath + u'/' + id, thread);
    return id;
}

StubResponse StandInAccount::take(const QString &path)
{
    static const QRegularExpression queueCaller(
        QStringLiteral(R"(^(tenants/[^/]+/live-queues)/([^/]+)/callers/([^/]+)/take$)"));
    static const QRegularExpression callback(QStringLiteral(R"(^(tenants/[^/]+/callback-requests/[^/]+)/take$)"));
    // Both kinds of take end here: each success draws a new admission id and names the number to
    // connect to.
    const auto admitted = [this](const QString &to) {
        return StubResponse::data(QJsonObject{{QStringLiteral("admission"), QStringLiteral("adm-%1").arg(m_nextId++)},
                                              {QStringLiteral("to"), to},
                                              {QStringLiteral("rings"), QJsonArray{}}});
    };
    if (const QRegularExpressionMatch match = queueCaller.match(path); match.hasMatch()) {
        const QString livePath = match.captured(1);
        QJsonObject live = m_resources.value(livePath).toObject();
        QJsonArray queues = live.value(u"queues").toArray();
        // The JSON values are copies, so the change is written back from the inside out: the
        // waiting list into its queue, the queue into the queues, these into the live state and
        // that into m_resources. Leaving out one step would lose the change.
        for (qsizetype q = 0; q < queues.size(); ++q) {
            QJsonObject queue = queues.at(q).toObject();
            if (queue.value(u"id").toString() != match.captured(2))
                continue;
            QJsonArray waiting = queue.value(u"waiting").toArray();
            for (qsizetype w = 0; w < waiting.size(); ++w) {
                const QJsonObject caller = waiting.at(w).toObject();
                if (caller.value(u"call").toString() != match.captured(3))
                    continue;
                // Taken: the caller waits no more.
                waiting.removeAt(w);
                queue.insert(QStringLiteral("waiting"), waiting);
                QJsonObject counts = queue.value(u"counts").toObject();
                // The queue's count is taken from the shortened list, so the two stay in step.
                counts.insert(QStringLiteral("waiting"), waiting.size());
                queue.insert(QStringLiteral("counts"), counts);
                queues.replace(q, queue);
                live.insert(QStringLiteral("queues"), queues);
                m_resources.insert(livePath, live);
                return admitted(caller.value(u"caller").toObject().value(u"number").toString());
            }
        }
        // Reached for an unknown queue, an unknown caller and a caller already taken, so the
        // second of two takes of one caller gets this conflict.
        return failure(409, QStringLiteral("That caller is no longer waiting."));
    }
    if (const QRegularExpressionMatch match = callback.match(path); match.hasMatch()) {
        const Item request = itemAt(match.captured(1));
        // The request stays in its list, unlike a queue caller, so taking it again is admitted
        // again under a new id.
        if (request.index >= 0)
            return admitted(request.items.at(request.index).toObject().value(u"number").toString());
        return failure(409, QStringLiteral("That callback request is gone."));
    }
    return failure(404, QStringLiteral("Nothing at %1.").arg(path));
}

} // namespace ostrane::test
