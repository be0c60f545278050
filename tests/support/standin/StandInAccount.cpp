#include "support/standin/StandInAccount.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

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
    return value.isArray() || isPage(value);
}

/// The shared notes of a past call: every call has a list, empty until someone writes.
bool isCallNotesPath(const QString &path)
{
    return path.startsWith(u"call-history/") && path.endsWith(u"/notes");
}

QJsonArray itemsOf(const QJsonValue &value)
{
    return value.isArray() ? value.toArray() : value.toObject().value(kItems).toArray();
}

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

QString idText(const QJsonValue &id)
{
    return id.isDouble() ? QString::number(id.toInteger()) : id.toString();
}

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
    return path.section(u'/', 0, -2);
}

QString lastSegmentOf(const QString &path)
{
    return QUrl::fromPercentEncoding(path.section(u'/', -1).toUtf8());
}

/// A value moved by `seconds` where it is a date-time ("2026-12-16T17:58:40Z"), inside lists
/// and objects too; everything else as it is.
QJsonValue movedTimes(const QJsonValue &value, qint64 seconds)
{
    static const QRegularExpression dateTime(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?Z$)"));
    if (value.isString()) {
        if (!dateTime.match(value.toString()).hasMatch())
            return value;
        const QDateTime instant = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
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
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || !root.value(u"login").isObject()
        || !root.value(u"resources").isObject()) {
        m_error = QStringLiteral("%1 is not an account (%2)").arg(file, parseError.errorString());
        return false;
    }
    m_login = root.value(u"login").toObject();
    m_resources = root.value(u"resources").toObject();
    const QDateTime seededAt = QDateTime::fromString(root.value(u"seeded_at").toString(), Qt::ISODate);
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

StubResponse StandInAccount::failure(int status, const QString &message)
{
    return StubResponse::json(
        status, QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}});
}

bool StandInAccount::signedIn(const RecordedRequest &request) const
{
    return request.header("Authorization") == "Bearer " + sessionToken().toUtf8();
}

StubResponse StandInAccount::answer(const RecordedRequest &request)
{
    if (request.method == "POST" && request.path == u"auth/login")
        return signIn(request);
    if (!signedIn(request))
        return failure(401, QStringLiteral("Sign in again."));
    if (request.method == "POST" && request.path == u"auth/logout")
        return StubResponse::data(QJsonValue::Null);

    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    if (!request.body.isEmpty() && !body.isObject())
        return failure(400, QStringLiteral("The body is not a JSON object."));
    if (request.path.startsWith(u"call-history/") && request.path.endsWith(u"/handled"))
        return markHandled(request.method, request.path);
    if (request.method == "GET")
        return read(request.path);
    if (request.method == "POST")
        return add(request.path, body.object());
    if (request.method == "PATCH" || request.method == "PUT")
        return change(request.path, body.object(), request.method == "PUT");
    if (request.method == "DELETE")
        return remove(request.path);
    return failure(405, QStringLiteral("Not here."));
}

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
        return failure(401, QStringLiteral("The username or password is not correct."));
    return StubResponse::data(QJsonObject{{QStringLiteral("access_token"), sessionToken()},
                                          {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                                          {QStringLiteral("user"), m_resources.value(u"me")}});
}

StubResponse StandInAccount::read(const QString &path) const
{
    if (m_resources.contains(path)) {
        const QJsonValue value = m_resources.value(path);
        return isPage(value) ? StubResponse::json(200, value) : StubResponse::data(value);
    }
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
    if (!added.contains(u"id"))
        added.insert(QStringLiteral("id"), QStringLiteral("new-%1").arg(m_nextId++));
    if (!added.contains(u"created_at"))
        added.insert(QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (isCallNotesPath(path)) {
        // A note as the server writes it: by the signed-in person, who may take it back.
        added.insert(QStringLiteral("author_name"), m_resources.value(u"me").toObject().value(u"person_name"));
        added.insert(QStringLiteral("can_delete"), true);
    }
    QJsonArray items = itemsOf(collection);
    items.append(added);
    m_resources.insert(path, withItems(collection, items));
    return StubResponse::data(added);
}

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
    changed.insert(QStringLiteral("id"), before.value(u"id"));
    item.items.replace(item.index, changed);
    m_resources.insert(item.parent, withItems(item.collection, item.items));
    return StubResponse::data(changed);
}

StubResponse StandInAccount::remove(const QString &path)
{
    Item item = itemAt(path);
    if (item.index < 0)
        return failure(404, QStringLiteral("Nothing at %1.").arg(path));
    item.items.removeAt(item.index);
    m_resources.insert(item.parent, withItems(item.collection, item.items));
    return StubResponse::json(204, QJsonValue());
}

StubResponse StandInAccount::markHandled(const QByteArray &method, const QString &path)
{
    const Item call = itemAt(parentOf(path));
    if (call.index < 0)
        return failure(404, QStringLiteral("Nothing at %1.").arg(path));
    // The marks are one per number, read back as "call-history/handled-callers".
    const QString number = call.items.at(call.index).toObject().value(u"from").toObject().value(u"number").toString();
    const QString marksPath = QStringLiteral("call-history/handled-callers");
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

} // namespace ostrane::test
