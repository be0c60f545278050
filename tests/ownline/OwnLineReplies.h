/*
 * Supplies canned JSON answers for a user's own phone line and the lists around it, and puts them
 * on a stub server. The builders are static and keep no state: each returns a new object, with
 * parameters for the few fields that tests vary. routeAll() wraps them as responses for a whole
 * load, signIn() logs the fixture's session in and empties the request record, and arrived() then
 * reads back what was requested. Ids such as ext-1, vm-1 and rg-1 recur across the answers, so a
 * change to one has to be made in the others too.
 */
#pragma once

#include "support/StubApiServer.h"
#include "support/session/SessionFixture.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ostrane::test {

/// What the stand-in answers for the own-line resources, and a signed-in session of a chosen
/// role on tenant t1.
struct OwnLineReplies {
    // One forwarding rule. "enabled" and "confirm" are always written, but "target" only when one
    // is given: rule(false) yields just the two flags, both false.
    static QJsonObject rule(bool enabled, const QJsonValue &target = QJsonValue::Null, bool confirm = false)
    {
        QJsonObject value{{QStringLiteral("enabled"), enabled}, {QStringLiteral("confirm"), confirm}};
        if (!target.isNull())
            value.insert(QStringLiteral("target"), target);
        return value;
    }

    // The user's extension, with two forwards switched off and two on, so that both kinds of
    // target occur in one answer. Only "dnd" varies. Its voicemail_id is the id that mailbox()
    // answers with.
    static QJsonObject line(bool dnd = false)
    {
        // Shared by the "always" and "offline" rules, which are therefore identical.
        const QJsonObject off = rule(false);
        // The two targets differ in shape: no_answer names a phone number by "number" and asks for
        // confirmation, while busy names a ring group by "id" and does not. That id, rg-1, is
        // among the ring groups in routeAll().
        return QJsonObject{
            {QStringLiteral("id"), QStringLiteral("ext-1")},
            {QStringLiteral("number"), QStringLiteral("101")},
            {QStringLiteral("display_name"), QStringLiteral("Ann Lee")},
            {QStringLiteral("voicemail_enabled"), true},
            {QStringLiteral("voicemail_id"), QStringLiteral("vm-1")},
            {QStringLiteral("personal_forward"),
             QJsonObject{{QStringLiteral("always"), off},
                         {QStringLiteral("no_answer"),
                          rule(true,
                               QJsonObject{{QStringLiteral("type"), QStringLiteral("phone_number")},
                                           {QStringLiteral("number"), QStringLiteral("+14805550123")}},
                               true)},
                         {QStringLiteral("busy"),
                          rule(true,
                               QJsonObject{{QStringLiteral("type"), QStringLiteral("ring_group")},
                                           {QStringLiteral("id"), QStringLiteral("rg-1")}})},
                         {QStringLiteral("offline"), off}}},
            {QStringLiteral("ring_seconds"), 27},
            {QStringLiteral("dnd"), dnd},
            {QStringLiteral("record_inbound"), true},
            {QStringLiteral("record_outbound"), true},
            {QStringLiteral("record_local"), false},
            {QStringLiteral("recording_managed_by_company"), false},
            {QStringLiteral("recording_override"), false},
            {QStringLiteral("fs_state"), QStringLiteral("ok")},
            {QStringLiteral("emergency_address"), QStringLiteral("1 Main St, Phoenix AZ")},
            {QStringLiteral("devices"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("d1")},
                                    {QStringLiteral("slot_number"), 1},
                                    {QStringLiteral("label"), QStringLiteral("Desk")},
                                    {QStringLiteral("manufacturer"), QStringLiteral("Acme")},
                                    {QStringLiteral("model"), QStringLiteral("T50")}}}},
        };
    }

    // The mailbox belonging to line(): its id and owner_extension_id repeat the vm-1 and ext-1
    // given there. An empty array for emails still writes the key, with no addresses in it.
    static QJsonObject mailbox(bool notify = true, QJsonArray emails = {QStringLiteral("ann@example.com")})
    {
        return QJsonObject{{QStringLiteral("id"), QStringLiteral("vm-1")},
                           {QStringLiteral("name"), QStringLiteral("Ann Lee")},
                           {QStringLiteral("notify_by_email"), notify},
                           {QStringLiteral("attach_recording"), false},
                           {QStringLiteral("emails"), emails},
                           {QStringLiteral("transcribe"), true},
                           {QStringLiteral("shared"), false},
                           {QStringLiteral("delete_after_notify"), false},
                           {QStringLiteral("owner_extension_id"), QStringLiteral("ext-1")},
                           {QStringLiteral("has_pin"), true},
                           {QStringLiteral("is_default_pin"), false}};
    }

    // Takes a JSON value rather than an int, so a test can also pass null as the active slot. The
    // default 2 points at "Regular"; a number is not checked against the two slots listed.
    static QJsonObject greetings(QJsonValue activeSlot = 2)
    {
        // Only slot 2 carries duration_seconds, so a reader of this answer meets a greeting with a
        // length and one without.
        return QJsonObject{{QStringLiteral("active_slot"), activeSlot},
                           {QStringLiteral("greetings"),
                            QJsonArray{QJsonObject{{QStringLiteral("slot"), 1},
                                                   {QStringLiteral("name"), QStringLiteral("Out of office")},
                                                   {QStringLiteral("source"), QStringLiteral("recorded")}},
                                       QJsonObject{{QStringLiteral("slot"), 2},
                                                   {QStringLiteral("name"), QStringLiteral("Regular")},
                                                   {QStringLiteral("source"), QStringLiteral("tts")},
                                                   {QStringLiteral("duration_seconds"), 4.5}}}}};
    }

    // One entry of the blocked list. The id and number are written as given, with no check or
    // reformatting, so differently written numbers can be tried.
    static QJsonObject blockedNumber(const QString &id, const QString &number, const QJsonValue &note = {},
                                     bool spam = false)
    {
        QJsonObject entry{{QStringLiteral("id"), id},
                          {QStringLiteral("phone_number"), number},
                          {QStringLiteral("spam"), spam},
                          {QStringLiteral("created_at"), QStringLiteral("2030-01-01T10:00:00Z")}};
        // A default QJsonValue is null, not undefined. Leaving the argument out therefore writes
        // "note": null, and the key is absent only when QJsonValue::Undefined is passed.
        if (!note.isUndefined())
            entry.insert(QStringLiteral("note"), note);
        return entry;
    }

    // Call screening settings in which only the switch and the handling vary. The handling string
    // goes in unchecked, so a test can also send a value the client does not know.
    static QJsonObject screening(bool enabled = true, const QString &handling = QStringLiteral("screen_spam"))
    {
        return QJsonObject{{QStringLiteral("enabled"), enabled},
                           {QStringLiteral("handling"), handling},
                           {QStringLiteral("method"), QStringLiteral("press_1")},
                           {QStringLiteral("business_message"), QStringLiteral("standard")},
                           {QStringLiteral("frequency"), QStringLiteral("every_time")},
                           {QStringLiteral("rejection"), QStringLiteral("hang_up")},
                           {QStringLiteral("applied_to_calls"), true}};
    }

    // The user's conference with one menu key. Without an argument, bridge_numbers is an empty
    // array rather than a missing key, and rooms is empty in either case.
    static QJsonObject conference(QJsonArray bridges = {})
    {
        return QJsonObject{{QStringLiteral("id"), QStringLiteral("conf-1")},
                           {QStringLiteral("extension"), QStringLiteral("800")},
                           {QStringLiteral("participant_pin"), QStringLiteral("1234")},
                           {QStringLiteral("host_pin"), QStringLiteral("9876")},
                           {QStringLiteral("feature_code"), QStringLiteral("*8")},
                           {QStringLiteral("bridge_numbers"), bridges},
                           {QStringLiteral("menu_keys"),
                            QJsonArray{QJsonObject{{QStringLiteral("menu_id"), QStringLiteral("m1")},
                                                   {QStringLiteral("menu_name"), QStringLiteral("Main menu")},
                                                   {QStringLiteral("key"), QStringLiteral("5")}}}},
                           {QStringLiteral("rooms"), QJsonArray{}}};
    }

    // Entries differ only in id and name; size, format and creation time are fixed, so a test
    // cannot tell two files apart or sort them by those.
    static QJsonObject audioFile(const QString &id, const QString &name)
    {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("type"), QStringLiteral("upload")},
                           {QStringLiteral("format"), QStringLiteral("mp3")},
                           {QStringLiteral("size_bytes"), 10},
                           {QStringLiteral("object_key"), QStringLiteral("k")},
                           {QStringLiteral("created_at"), QStringLiteral("2030-01-01T10:00:00Z")}};
    }

    // One entry shape serves the extension directory, ring groups, auto attendants and voicemail
    // boxes. The id is what other answers refer to, such as the ring group in the busy rule of
    // line().
    static QJsonObject target(const QString &id, const QString &name, const QJsonValue &number = {},
                              const QJsonValue &shared = {})
    {
        QJsonObject entry{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
        // As with the note of a blocked number, an argument left out arrives as null and is
        // written as null. Only an undefined value keeps "number" or "shared" out of the entry.
        if (!number.isUndefined())
            entry.insert(QStringLiteral("number"), number);
        if (!shared.isUndefined())
            entry.insert(QStringLiteral("shared"), shared);
        return entry;
    }

    /// Every resource of a whole settings load, answered as a settled account would.
    static void routeAll(StubApiServer &server)
    {
        // The tenant paths below are fixed to t1, so they answer only a session signed in on that
        // tenant.
        server.route("GET", QStringLiteral("me/extension"), StubResponse::data(line()));
        server.route("GET", QStringLiteral("me/voicemail-box"), StubResponse::data(mailbox()));
        server.route("GET", QStringLiteral("me/voicemail-box/greetings"), StubResponse::data(greetings()));
        // The two entries differ in every respect a reader may care about: b1 has a plain +1
        // number, a note and no spam mark, b2 has a number with spaces and brackets, a null note
        // and the spam mark.
        server.route(
            "GET", QStringLiteral("tenants/t1/blocked-numbers"),
            StubResponse::data(QJsonArray{
                blockedNumber(QStringLiteral("b1"), QStringLiteral("+14805550199"), QStringLiteral("Keeps calling")),
                blockedNumber(QStringLiteral("b2"), QStringLiteral("+1 (602) 555-0100"), QJsonValue(), true)}));
        server.route("GET", QStringLiteral("tenants/t1/call-screening"), StubResponse::data(screening()));
        server.route("GET", QStringLiteral("tenants/t1/audio-files"),
                     StubResponse::data(QJsonArray{audioFile(QStringLiteral("a1"), QStringLiteral("Welcome"))}));
        // Passes one bridge number, where conference() on its own would answer with none.
        server.route("GET", QStringLiteral("me/conference"),
                     StubResponse::data(conference(
                         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("n1")},
                                                {QStringLiteral("number"), QStringLiteral("+14155550123")}}})));
        // The list includes ext-1, the user's own extension under the same name and number as in
        // line(), next to one colleague.
        server.route("GET", QStringLiteral("extension-directory"),
                     StubResponse::data(QJsonArray{
                         target(QStringLiteral("ext-1"), QStringLiteral("Ann Lee"), QStringLiteral("101")),
                         target(QStringLiteral("ext-2"), QStringLiteral("Bo Park"), QStringLiteral("102"))}));
        // rg-1 gives the busy forward of line() a name, "Sales". rg-2 is built without a number,
        // so its entry has "number": null.
        server.route("GET", QStringLiteral("tenants/t1/ring-groups"),
                     StubResponse::data(
                         QJsonArray{target(QStringLiteral("rg-1"), QStringLiteral("Sales"), QStringLiteral("200")),
                                    target(QStringLiteral("rg-2"), QStringLiteral("Unnumbered"))}));
        // An empty list is still a successful answer, so the load meets a tenant without queues
        // and not a failed request.
        server.route("GET", QStringLiteral("tenants/t1/queues"), StubResponse::data(QJsonArray{}));
        server.route("GET", QStringLiteral("tenants/t1/auto-attendants"),
                     StubResponse::data(QJsonArray{
                         target(QStringLiteral("aa-1"), QStringLiteral("Main menu"), QStringLiteral("300"))}));
        // vm-1 is the user's own box, unshared here as in mailbox(), and vm-9 is a shared one.
        // These are the only entries that pass "shared" explicitly.
        server.route("GET", QStringLiteral("tenants/t1/voicemail-boxes"),
                     StubResponse::data(QJsonArray{
                         target(QStringLiteral("vm-1"), QStringLiteral("Ann Lee"), QStringLiteral("101"), false),
                         target(QStringLiteral("vm-9"), QStringLiteral("Front desk"), QStringLiteral("900"), true)}));
    }

    /// Signs the fixture's session in as a user of tenant t1 with that role.
    static void signIn(SessionFixture &fixture, const QString &role)
    {
        // Starts from the fixture's own user and replaces only the role and the name, so the
        // tenant and other fields stay as the fixture has them.
        QJsonObject user = SessionFixture::user();
        user.insert(QStringLiteral("role"), role);
        user.insert(QStringLiteral("person_name"), QStringLiteral("Ann Lee"));
        // The login route has to be in place before signIn() is awaited, since the session sends
        // its request to this server.
        fixture.server.route(
            "POST", QStringLiteral("auth/login"),
            SessionFixture::login(QStringLiteral("tok1"), QString::fromLatin1(SessionFixture::kLater), user));
        await(
            fixture.session->signIn(fixture.server.baseUrl().toString(), QStringLiteral("ann"), QStringLiteral("pw")));
        // Drops the login from the record, so that arrived() lists only what came after it.
        // Anything requested before this call is forgotten as well, so sign in before the requests
        // a test wants to check.
        fixture.server.clearRequests();
    }

    /// The request paths in the order they arrived ("GET me/extension").
    static QStringList arrived(const StubApiServer &server)
    {
        // Builds one entry per recorded request, so a path requested twice appears twice and a
        // test can compare the number of requests as well as their order.
        QStringList list;
        for (const RecordedRequest &request : server.requests())
            list << QString::fromLatin1(request.method) + u' ' + request.path;
        return list;
    }
};

} // namespace ostrane::test
