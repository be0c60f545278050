/*
 * Plays the calling server and the far party of phone calls for an app, keeping each call as a
 * JSON record in one hash keyed by its normalised id. Requests enter through answer(), which
 * handles them or returns nothing, while offerCall(), offerStorm() and hangUpFromFar() act for the
 * outside world. A status change is stored first and then announced on the endpoint's realtime
 * channel by id alone, so the app must fetch the record to see what changed. At most one call is
 * current, and ending it takes the SIP participant out of the media server. Ended calls stay in
 * the hash and also enter the account's history.
 */
#include "support/standin/StandInCalls.h"

#include "support/StubRealtimeServer.h"
#include "support/media/StubMediaServer.h"
#include "support/standin/StandInAccount.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace ostrane::test {

namespace {

// The two keys belong to different places: this one to the call record, kSipStatus to the
// attributes of the room's participant. Answering a call has to bring both to "active".
const QString kStatus = QStringLiteral("status");
const QString kSipStatus = QStringLiteral("sip.callStatus");
/// The one calling endpoint of the account: the same in every run, so a copy of the app that
/// turned calling on against an earlier run keeps working.
const QString kEndpointId = QStringLiteral("0b5e7a2c-4d1f-4e8a-9c3b-6f2d8e1a7b40");
/// How long a registration of this computer lasts: ninety days.
constexpr qint64 kRegistrationSeconds = qint64(90) * 86400;
/// How long the far side of a placed call rings before it answers.
constexpr int kAnswerDelayMs = 1500;

// UTC in whole seconds. finish() parses answered_at back with the same Qt::ISODate format, so a
// change of format has to be made in both places.
QString timestampIn(qint64 addSeconds = 0)
{
    return QDateTime::currentDateTimeUtc().addSecs(addSeconds).toString(Qt::ISODate);
}

/// The number the far side sees for a line: its caller ID, else its extension.
QString publicNumber(const QJsonObject &line)
{
    // A missing caller ID reads as an empty string too, so a line with only the number "101" is
    // shown as "101".
    const QString callerId = line.value(u"caller_id").toString();
    return callerId.isEmpty() ? line.value(u"number").toString() : callerId;
}

/// A call id as the server writes it everywhere (records, history, realtime messages): the
/// UUID's lower-case text, whatever case it came in. Empty when the text is not a UUID.
QString serverId(const QString &text)
{
    // Braces and upper case are accepted on the way in, but the result is one spelling. That
    // matters because it is the key of m_calls: two spellings of one UUID must find the same call.
    const QUuid uuid = QUuid::fromString(text);
    return uuid.isNull() ? QString() : uuid.toString(QUuid::WithoutBraces);
}

// Ended calls are never removed from m_calls, so this test is what keeps them out of the
// endpoint's call list and makes further actions on them fail.
bool isFinished(const QJsonObject &call)
{
    const QString status = call.value(kStatus).toString();
    return status == u"ended" || status == u"failed";
}

} // namespace

StandInCalls::StandInCalls(StandInAccount &account, StubRealtimeServer &realtime, StubMediaServer &media,
                           QObject *parent)
    : QObject(parent)
    , m_account(account)
    , m_realtime(realtime)
    , m_media(media)
    , m_endpointId(kEndpointId)
{
    // A line is chosen before any registration, so that calls can be offered right away.
    // registerEndpoint() replaces this choice with the line the app asks for.
    const QJsonArray lines = m_account.resource(QStringLiteral("calling/options")).toObject().value(u"lines").toArray();
    m_lineId = lines.isEmpty() ? QStringLiteral("line-1") : lines.first().toObject().value(u"id").toString();
    m_lineNumber = lines.isEmpty() ? QString() : publicNumber(lines.first().toObject());
    connect(&m_media, &StubMediaServer::dtmfReceived, this, [this] {
        // The key is taken from the end of the media server's list rather than from the signal, so
        // it has to be in the list by the time the signal arrives; constLast() needs a non-empty
        // list.
        const StubMediaServer::Dtmf key = m_media.dtmf().constLast();
        Q_EMIT changed(QStringLiteral("keypad %1 #%2").arg(key.digit).arg(key.sequence));
    });
}

// Fixed paths are compared first and paths below "calls/" are taken apart last. An empty optional
// means that the request belongs to another handler, which is different from a failure response.
std::optional<StubResponse> StandInCalls::answer(const RecordedRequest &request)
{
    const QString &path = request.path;
    const QByteArray &method = request.method;
    if (method == "POST" && path == u"calling/endpoints")
        return registerEndpoint(request);
    // The method is not looked at: whatever request comes for this exact path gets an empty
    // success, and neither the line nor the calls change.
    if (path == u"calling/endpoint")
        return StubResponse::json(204, QJsonValue());
    if (method == "POST" && path == u"calling/endpoint/renew")
        return StubResponse::data(QJsonObject{{QStringLiteral("expires_at"), timestampIn(kRegistrationSeconds)},
                                              {QStringLiteral("quorvel_expires_at"), timestampIn(86400)}});
    if (method == "POST" && path == u"calling/endpoint/heartbeat")
        return StubResponse::data(QJsonValue::Null);
    if (method == "POST" && path == u"calling/endpoint/realtime-token")
        return grant(endpointChannel());
    if (method == "POST" && path == u"realtime-token")
        return grant(QStringLiteral("tenant:") + m_account.tenantId());
    if (method == "GET" && path == u"calling/endpoint/calls") {
        QJsonArray calls;
        for (const QJsonObject &call : std::as_const(m_calls)) {
            // Calls taken on this computer carry their room and a newly made token, so an app that
            // lost its state can join again. A call that still rings is listed without them, since
            // nobody here has accepted it.
            if (!isFinished(call))
                calls.append(call.value(u"accepted_here").toBool() ? withRoom(call) : call);
        }
        return StubResponse::data(
            QJsonObject{{QStringLiteral("endpoint_id"), m_endpointId}, {QStringLiteral("calls"), calls}});
    }
    if (method == "POST" && path == u"calls")
        return placeCall(request);
    if (!path.startsWith(u"calls/"))
        return std::nullopt;
    // For "calls/<id>/hold", section 1 is the id and section 2 the action. The path is split
    // before the percent-decoding, so an encoded slash cannot shift the sections, and serverId()
    // then makes the id fit the hash key.
    const QString id = serverId(QUrl::fromPercentEncoding(path.section(u'/', 1, 1).toUtf8()));
    const bool read = method == "GET" && path.count(u'/') == 1;
    const bool action = method == "POST" && path.count(u'/') == 2 && path.section(u'/', 2) != u"notes";
    if (!m_calls.contains(id)) {
        // A call this side does not hold (never placed, or placed before a restart) is not here,
        // whatever the credential; notes are the account's, on any call.
        if (id.isEmpty() || !(read || action))
            return std::nullopt;
        return StandInAccount::failure(404, QStringLiteral("There is no such call."));
    }
    if (read) {
        const QJsonObject &call = m_calls[id];
        return StubResponse::data(call.value(u"accepted_here").toBool() ? withRoom(call) : call);
    }
    if (method == "POST" && path.count(u'/') == 2)
        return callAction(id, path.section(u'/', 2), request);
    return std::nullopt;
}

// Both checks come before any change, so a refused registration leaves the account and the current
// line as they were.
StubResponse StandInCalls::registerEndpoint(const RecordedRequest &request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString options = QStringLiteral("calling/options");
    const QJsonArray lines = m_account.resource(options).toObject().value(u"lines").toArray();
    const auto line = std::find_if(lines.begin(), lines.end(), [&body](const QJsonValue &value) {
        return value.toObject().value(u"id") == body.value(u"line_id");
    });
    // The id is compared as a JSON value, so it must match in type as well as in text. An account
    // without lines ends here too.
    if (line == lines.end())
        return StandInAccount::failure(422, QStringLiteral("Choose one of your lines."));
    const bool acknowledged = m_account.resource(options).toObject().value(u"e911_acknowledged").toBool();
    if (!acknowledged && !body.value(u"acknowledge_e911").toBool())
        return StandInAccount::failure(422, QStringLiteral("Acknowledge how 911 calls work from this computer first."));
    // The acknowledgement is stored in the account and so has to be given once only: a later
    // registration passes the check above without it.
    m_account.merge(options, QJsonObject{{QStringLiteral("e911_acknowledged"), true}});
    // The iterator points into the local array, which the merge above does not touch, so it is
    // still valid here. Calls made from now on carry this line and number.
    m_lineId = line->toObject().value(u"id").toString();
    m_lineNumber = publicNumber(line->toObject());
    return StubResponse::data(QJsonObject{{QStringLiteral("id"), m_endpointId},
                                          {QStringLiteral("credential"), QStringLiteral("stand-in-device-credential")},
                                          {QStringLiteral("expires_at"), timestampIn(kRegistrationSeconds)},
                                          {QStringLiteral("quorvel_expires_at"), timestampIn(86400)},
                                          {QStringLiteral("line_id"), m_lineId}});
}

StubResponse StandInCalls::grant(const QString &channel)
{
    const QString token = QStringLiteral("stand-in-realtime-%1").arg(m_nextToken++);
    m_realtime.acceptToken(token);
    return StubResponse::data(QJsonObject{{QStringLiteral("token"), token},
                                          {QStringLiteral("channel"), channel},
                                          {QStringLiteral("expires_at"), timestampIn(3600)}});
}

QString StandInCalls::endpointChannel() const
{
    return QStringLiteral("endpoint:") + m_endpointId;
}

// The app chooses the call's id. The record starts as "dialing" and stays so until the app sends
// the dial action; placing a call starts no timer.
StubResponse StandInCalls::placeCall(const RecordedRequest &request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString id = serverId(body.value(u"call_id").toString());
    const QString to = body.value(u"to").toString();
    if (id.isEmpty() || to.isEmpty())
        return StandInAccount::failure(422, QStringLiteral("A call needs an id and a number."));
    // Finished calls count as well, as they stay in the hash. An id can therefore be used for one
    // call only.
    if (m_calls.contains(id))
        return StandInAccount::failure(409, QStringLiteral("That call exists already."));
    QJsonObject call{{QStringLiteral("id"), id},
                     {QStringLiteral("direction"), QStringLiteral("outbound")},
                     {kStatus, QStringLiteral("dialing")},
                     {QStringLiteral("line_id"), m_lineId},
                     {QStringLiteral("from_number"), m_lineNumber},
                     {QStringLiteral("to_number"), to},
                     {QStringLiteral("created_at"), timestampIn()},
                     {QStringLiteral("expires_at"), timestampIn(300)},
                     {QStringLiteral("accepted_here"), true}};
    // The record counts as accepted here from the start, so later reads include the room, and an
    // answer action on it is refused.
    m_calls.insert(id, call);
    m_current = id;
    // The phone system's side of the call waits in the room under the name the app looks for.
    m_media.addSipParticipant(QStringLiteral("sip-") + id, {{kSipStatus, QStringLiteral("dialing")}});
    Q_EMIT changed(QStringLiteral("placed ") + id + u' ' + to);
    return StubResponse::data(withRoom(call));
}

// The caller has made sure that the id is in m_calls; operator[] would otherwise create an empty
// record. Every action on a finished call gets 410, before its name is even looked at.
StubResponse StandInCalls::callAction(const QString &id, const QString &action, const RecordedRequest &request)
{
    QJsonObject &call = m_calls[id];
    if (isFinished(call))
        return StandInAccount::failure(410, QStringLiteral("The call has ended."));
    if (action == u"answer") {
        // Only a ringing call that was not taken yet can be answered, so a repeated answer gets
        // 409 instead of a second participant.
        if (call.value(u"accepted_here").toBool() || call.value(kStatus).toString() != u"ringing")
            return StandInAccount::failure(409, QStringLiteral("The call was answered elsewhere."));
        call.insert(QStringLiteral("accepted_here"), true);
        // finish() decides by the presence of this field, not by the status, whether the call was
        // answered and how long it lasted. It has to be there before the call can end.
        call.insert(QStringLiteral("answered_at"), timestampIn());
        m_current = id;
        // An incoming caller is named after the number, whereas the far side of a placed call is
        // named after the call id. It enters already "active" and does so before the app is given
        // the room.
        m_media.addSipParticipant(QStringLiteral("sip-") + call.value(u"from_number").toString(),
                                  {{kSipStatus, QStringLiteral("active")}});
        setStatus(id, QStringLiteral("active"));
        return StubResponse::data(withRoom(m_calls[id]));
    }
    if (action == u"dial")
        return dial(id);
    if (action == u"reject") {
        // Set before finish(), which announces the end, so the record fetched after that
        // announcement already shows the refusal.
        call.insert(QStringLiteral("declined_here"), true);
        finish(id, QStringLiteral("declined"));
        return StubResponse::data(m_calls[id]);
    }
    if (action == u"hangup") {
        finish(id, QStringLiteral("hangup"));
        return StubResponse::data(QJsonValue::Null);
    }
    if (action == u"hold" || action == u"resume") {
        // Holding is kept apart from the status, so a held call is still "active". Neither hold
        // nor resume publishes a realtime event: the app learns the result from this answer.
        const bool held = action == u"hold";
        call.insert(QStringLiteral("held"), held);
        if (held) {
            call.insert(QStringLiteral("held_at"), timestampIn());
            call.insert(QStringLiteral("caller_hears"), QStringLiteral("music"));
        } else {
            call.remove(QStringLiteral("held_at"));
            call.remove(QStringLiteral("caller_hears"));
        }
        Q_EMIT changed(action + u' ' + id);
        return StubResponse::data(withRoom(call));
    }
    // Any other action is accepted without touching the record. Its name and body are only
    // reported through changed(), where they can be observed.
    Q_EMIT changed(action + u' ' + id + u' ' + QString::fromUtf8(request.body));
    return StubResponse::data(QJsonValue::Null);
}

StubResponse StandInCalls::dial(const QString &id)
{
    QJsonObject &call = m_calls[id];
    if (call.value(u"direction").toString() != u"outbound" || call.value(kStatus).toString() != u"dialing")
        return StandInAccount::failure(409, QStringLiteral("The call is not waiting to be dialled."));
    // The app is in the room: the far side rings and picks up after a moment.
    QTimer::singleShot(kAnswerDelayMs, this, [this, id] {
        // The call may have been hung up during the 1.5 seconds, so its status is checked again;
        // without that, an ended call would come back to life. The check also makes a second dial
        // harmless, as its timer finds the call "active". The timer is bound to this object and
        // dies with it.
        if (m_calls.contains(id) && m_calls[id].value(kStatus).toString() == u"dialing") {
            m_calls[id].insert(QStringLiteral("answered_at"), timestampIn());
            setStatus(id, QStringLiteral("active"));
            m_media.setSipAttribute(kSipStatus, QStringLiteral("active"));
        }
    });
    Q_EMIT changed(QStringLiteral("dial ") + id);
    // The record returned here still says "dialing"; the change to "active" reaches the app later
    // through the realtime channel.
    return StubResponse::data(withRoom(call));
}

// The record is taken by value, so the room and token go into a copy. The stored record never
// holds a token, and each call of this method asks the media server for one.
QJsonObject StandInCalls::withRoom(QJsonObject call) const
{
    // The first eight characters of the endpoint id give "desktop-0b5e7a2c", the same identity in
    // each room.
    const QString identity = QStringLiteral("desktop-") + m_endpointId.left(8);
    const QString room = QStringLiteral("call-") + call.value(u"id").toString();
    call.insert(QStringLiteral("livekit_url"), (m_roomAddress.isEmpty() ? m_media.url() : m_roomAddress).toString());
    call.insert(QStringLiteral("token"), m_media.token(identity, room));
    call.insert(QStringLiteral("room_name"), room);
    call.insert(QStringLiteral("participant_identity"), identity);
    return call;
}

// An offered call does not become the current one; that happens when the app answers it. Until
// then hangUpFromFar() cannot end it.
QString StandInCalls::offerCall(const QString &fromNumber, const QString &fromLabel)
{
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject call{{QStringLiteral("id"), id},
                     {QStringLiteral("direction"), QStringLiteral("inbound")},
                     {kStatus, QStringLiteral("ringing")},
                     {QStringLiteral("line_id"), m_lineId},
                     {QStringLiteral("from_number"), fromNumber},
                     {QStringLiteral("to_number"), m_lineNumber},
                     {QStringLiteral("created_at"), timestampIn()},
                     {QStringLiteral("expires_at"), timestampIn(300)},
                     {QStringLiteral("accepted_here"), false}};
    if (!fromLabel.isEmpty())
        call.insert(QStringLiteral("from_label"), fromLabel);
    // The record has to be stored before the event goes out, because the event holds just the id
    // and the app comes back to fetch the rest.
    m_calls.insert(id, call);
    notify(id);
    Q_EMIT changed(QStringLiteral("offered ") + id + u' ' + fromNumber);
    return id;
}

void StandInCalls::offerStorm(int count, double seconds)
{
    auto *timer = new QTimer(this);
    // 200 calls over 10 seconds give an interval of 50 ms. std::max keeps a count of zero from
    // dividing by zero, and an interval that rounds down to 0 fires whenever the event loop is
    // free.
    timer->setInterval(int(seconds * 1000 / std::max(count, 1)));
    // The counter outlives this method, since the timer's ticks go on using it; the lambda's
    // copies share ownership of it.
    auto offered = std::make_shared<int>(0);
    const auto offerNext = [this, timer, count, offered] {
        // The counter is padded to four digits: 0 gives +14805550000 and 37 gives +14805550037.
        offerCall(QStringLiteral("+1480555%1").arg(*offered, 4, 10, QChar(u'0')));
        if (++*offered >= count)
            timer->deleteLater();
    };
    connect(timer, &QTimer::timeout, this, offerNext);
    // The first offer is made directly, not by the timer. With a count of one the lambda has
    // already scheduled the timer's deletion, so the timer is not started below.
    offerNext();
    if (*offered < count)
        timer->start();
}

bool StandInCalls::hangUpFromFar()
{
    // The current call is the one last placed or answered here. It is cleared when it ends, so a
    // second hang-up returns false.
    if (m_current.isEmpty() || !m_calls.contains(m_current) || isFinished(m_calls[m_current]))
        return false;
    finish(m_current, QStringLiteral("remote_hangup"));
    return true;
}

void StandInCalls::publishTenantChanged(const QStringList &kinds)
{
    // The channel name must be the same as the one answer() grants for "realtime-token", or the
    // app would listen elsewhere.
    m_realtime.publishTenantChanged(QStringLiteral("tenant:") + m_account.tenantId(), kinds);
}

// The order matters: an app that reacts to the event at once must already find the new status in
// the record.
void StandInCalls::setStatus(const QString &id, const QString &status)
{
    m_calls[id].insert(kStatus, status);
    notify(id);
    Q_EMIT changed(status + u' ' + id);
}

void StandInCalls::finish(QString id, const QString &reason)
{
    QJsonObject &call = m_calls[id];
    // Read before the record changes. A call that was never answered has no answered_at, and the
    // date parsed from it is invalid, so the history entry below uses this flag to write zero
    // seconds instead.
    const bool answered = call.contains(u"answered_at");
    const QDateTime answeredAt = QDateTime::fromString(call.value(u"answered_at").toString(), Qt::ISODate);
    call.insert(QStringLiteral("ended_at"), timestampIn());
    call.insert(QStringLiteral("ended_reason"), reason);
    // A call that is not current, such as a ringing one being declined, must leave the participant
    // alone, because it belongs to the call in progress.
    if (id == m_current) {
        m_media.removeSipParticipant();
        m_current.clear();
    }
    // The history is written from the two parties' view: for an incoming call "from" is the other
    // number and "to" is this line, and for a placed call it is the reverse.
    const bool inbound = call.value(u"direction").toString() == u"inbound";
    const QString other = inbound ? call.value(u"from_number").toString() : call.value(u"to_number").toString();
    const QString own = m_lineNumber;
    const QJsonObject me{{QStringLiteral("number"), own}, {QStringLiteral("name"), QString()}};
    const QJsonObject them{{QStringLiteral("number"), other},
                           {QStringLiteral("name"), call.value(u"from_label").toString()}};
    // The called side also says whether a mailbox took the call.
    QJsonObject to = inbound ? me : them;
    to.insert(QStringLiteral("voicemail_box"), false);
    m_account.prepend(
        QStringLiteral("call-history"),
        QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("start_time"), call.value(u"created_at")},
            {QStringLiteral("direction"), inbound ? QStringLiteral("inbound") : QStringLiteral("outbound")},
            {QStringLiteral("from"), inbound ? them : me},
            {QStringLiteral("to"), to},
            {QStringLiteral("dialed_number"), other},
            {QStringLiteral("talk_seconds"), answered ? answeredAt.secsTo(QDateTime::currentDateTimeUtc()) : qint64(0)},
            {QStringLiteral("answered"), answered},
            {QStringLiteral("voicemail_seconds"), 0},
            {QStringLiteral("has_recording"), false}});
    // This comes last, so that when the app hears of the end, the call history already holds the
    // entry.
    setStatus(id, QStringLiteral("ended"));
}

// The payload is a compact object with the call id and nothing else, so the same event serves a
// new offer and every later status change.
void StandInCalls::notify(const QString &id)
{
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("call_id"), id}}).toJson(QJsonDocument::Compact);
    m_realtime.publish(endpointChannel(), QStringLiteral("call_changed"), QString::fromUtf8(data),
                       QStringLiteral("json"));
}

QStringList StandInCalls::describe() const
{
    QStringList lines;
    // Finished calls are listed too. QHash has no fixed order, so readers should look for a call
    // by its id and not by its position.
    for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it)
        lines.append(QStringLiteral("call %1 %2 %3")
                         .arg(it.key(), it->value(kStatus).toString(), it->value(u"direction").toString()));
    QString digits;
    // The digits appear in the order of the media server's list, so 1, 2 and # give "keypad 12#".
    for (const StubMediaServer::Dtmf &dtmf : m_media.dtmf())
        digits += dtmf.digit;
    const QJsonArray history = m_account.resource(QStringLiteral("call-history")).toObject().value(u"data").toArray();
    lines.append(QStringLiteral("history %1").arg(history.size()));
    lines.append(QStringLiteral("heard %1").arg(m_media.heardLevel(), 0, 'f', 1));
    lines.append(QStringLiteral("keypad %1").arg(digits));
    return lines;
}

} // namespace ostrane::test
