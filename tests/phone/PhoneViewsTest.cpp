/*
 * Builds the records and server answers the phone view tests share, and runs each test's window
 * over a single coordinator. init() prepares a plain coordinator fixture, which useRealCall(),
 * answeredRealCall() or controlledCall() can replace before show() hands the coordinator and
 * session of m_calls to a QML window. The lookup and input helpers then find items in that window
 * by object name. QML warnings gather in m_warnings from show() onwards, and cleanup() takes the
 * window down before the fixtures, then fails the test if there were any.
 */
#include "phone/PhoneViewsTest.h"

namespace ostrane::test::phoneviews {

// The display name is the same for each line, so only the id, number and caller ID tell two lines
// apart.
MobileCallingOptions::Line line(QString id, QString number, std::optional<QString> callerID)
{
    MobileCallingOptions::Line l;
    l.id = std::move(id);
    l.number = std::move(number);
    l.display_name = QStringLiteral("Front desk");
    l.caller_id = std::move(callerID);
    return l;
}

// A reason is given only when calling is unavailable; incoming_available stays true in both cases,
// so `available` alone makes the difference.
MobileCallingOptions options(bool available, QList<MobileCallingOptions::Line> lines)
{
    MobileCallingOptions o;
    o.available = available;
    o.incoming_available = true;
    o.reason = available ? std::nullopt : std::optional(QStringLiteral("Your plan has no calling."));
    o.lines = std::move(lines);
    return o;
}

// Each call draws a new random id, so two records differ even for the same server and line. The
// expiry dates lie far ahead to keep the record current.
CallingDeviceRecord device(const QString &server, QString lineID)
{
    return CallingDeviceRecord{.server = server,
                               .id = QUuid::createUuid(),
                               .credential = QStringLiteral("device-secret"),
                               .expires_at = QStringLiteral("2099-01-01T00:00:00Z"),
                               .quorvel_expires_at = QStringLiteral("2099-01-01T00:00:00Z"),
                               .line_id = std::move(lineID),
                               .sessionBinding = QStringLiteral("b"),
                               .incomingEnabled = true,
                               .revoking = false};
}

void routeTransferTargets(StubApiServer &server)
{
    server.route(
        "GET", u"extension-directory"_qs,
        StubResponse::data(QJsonArray{
            QJsonObject{{u"id"_qs, u"e1"_qs}, {u"number"_qs, u"204"_qs}, {u"display_name"_qs, u"Bo Chen"_qs}},
            QJsonObject{{u"id"_qs, u"e2"_qs}, {u"number"_qs, u"205"_qs}, {u"display_name"_qs, u"Cy Diaz"_qs}}}));
    server.route("GET", u"tenants/t1/ring-groups"_qs,
                 StubResponse::data(QJsonArray{QJsonObject{{u"id"_qs, u"g1"_qs},
                                                           {u"name"_qs, u"Sales"_qs},
                                                           {u"number"_qs, u"600"_qs},
                                                           {u"strategy"_qs, u"simultaneous"_qs},
                                                           {u"destinations"_qs, QJsonArray{}}}}));
    // An empty list still answers the request, so the picker gets a result with no rooms in it.
    server.route("GET", u"tenants/t1/conference-rooms"_qs, StubResponse::data(QJsonArray{}));
    // The mailbox is found in two steps: extension 204 names voicemail_id b1, and the box with id
    // b1 below has number 8204. Extension 205 is absent here, which leaves it without a mailbox.
    // Keep the two ids equal when changing either answer.
    server.route("GET", u"tenants/t1/extensions"_qs,
                 StubResponse::data(QJsonArray{QJsonObject{
                     {u"number"_qs, u"204"_qs}, {u"voicemail_enabled"_qs, true}, {u"voicemail_id"_qs, u"b1"_qs}}}));
    server.route("GET", u"tenants/t1/voicemail-boxes"_qs,
                 StubResponse::data(QJsonArray{QJsonObject{{u"id"_qs, u"b1"_qs}, {u"number"_qs, u"8204"_qs}}}));
}

CallEntry activeCall(QString id, QString name, int secondsAgo, bool held)
{
    CallState::Active active;
    active.held = held;
    active.callId = id;
    active.to = QStringLiteral("+14805550123");
    active.incoming = true;
    // Counted back from the clock at the time of the call, so the shown duration keeps growing
    // while a test runs.
    active.answeredAt = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo);
    CallEntry entry;
    // Moved only after active.callId has taken its copy; the entry and its state must carry the
    // same id.
    entry.id = std::move(id);
    entry.state = active;
    entry.party.name = std::move(name);
    entry.party.detail = QStringLiteral("(480) 555-0123");
    return entry;
}

ParkedCall parkedBo(int slot, int secondsAgo)
{
    ParkedCall call;
    call.slot = slot;
    // Slot 1 becomes number "701", slot 2 becomes "702".
    call.number = QStringLiteral("70") + QString::number(slot);
    call.caller.name = QStringLiteral("Bo Chen");
    call.since = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate);
    return call;
}

// `you` sets three fields at once: the person is the host and silent, while another member is
// talking and not the host. In weeklySync() that makes Ann the silent host and Bob the one
// talking.
QJsonObject roomMember(int id, const QString &name, bool you)
{
    return QJsonObject{
        {u"id"_qs, id},         {u"name"_qs, name},  {u"talking"_qs, !you}, {u"muted"_qs, false},
        {u"on_hold"_qs, false}, {u"away"_qs, false}, {u"host"_qs, you},     {u"ends_conference"_qs, false},
        {u"you"_qs, you}};
}

/// Room 9, "Weekly sync", with Ann (the person) and Bob in it.
QJsonObject weeklySync(bool locked)
{
    return QJsonObject{{u"id"_qs, u"room-9"_qs},
                       {u"name"_qs, u"Weekly sync"_qs},
                       {u"live"_qs, true},
                       {u"max_members"_qs, 10},
                       {u"locked"_qs, locked},
                       {u"members"_qs, QJsonArray{roomMember(1, u"Ann"_qs, true), roomMember(2, u"Bob"_qs, false)}}};
}

// phoneKey and seconds are JSON values rather than a string and a number, so a test can also pass
// null for them. The object key follows from the id: "f1" gives "audio/f1".
QJsonObject audioFile(const QString &id, const QString &name, const QJsonValue &phoneKey, const QJsonValue &seconds)
{
    return QJsonObject{{u"id"_qs, id},
                       {u"name"_qs, name},
                       {u"type"_qs, u"recording"_qs},
                       {u"format"_qs, u"wav"_qs},
                       {u"size_bytes"_qs, 1024},
                       {u"duration_seconds"_qs, seconds},
                       {u"object_key"_qs, u"audio/"_qs + id},
                       {u"created_at"_qs, u"2026-12-01T10:00:00Z"_qs},
                       {u"phone_object_key"_qs, phoneKey}};
}

QJsonObject callNote(const QString &id, const QString &body)
{
    return QJsonObject{{u"id"_qs, id},
                       {u"body"_qs, body},
                       {u"author_name"_qs, u"Ann Lee"_qs},
                       {u"created_at"_qs, u"2026-12-16T17:05:00Z"_qs},
                       {u"can_delete"_qs, true}};
}

/// Makes the test call one that was placed from here, as a voicemail drop needs.
void makeOutgoing(MacCallCoordinator &coordinator)
{
    // Edits a copy of the list; the coordinator sees the change only through setCalls() at the
    // end.
    QList<CallEntry> calls = coordinator.calls();
    for (CallEntry &entry : calls) {
        // Calls in another state give null here and go back unchanged.
        if (const auto *active = entry.state.as<CallState::Active>()) {
            // The pointer gives read-only access, so the state is copied, changed and assigned
            // back whole. Don't use `active` after that assignment, which replaces the state it
            // was taken from.
            CallState::Active placed = *active;
            placed.incoming = false;
            entry.state = placed;
        }
    }
    coordinator.setCalls(std::move(calls));
}

} // namespace ostrane::test::phoneviews

namespace ostrane::test {

void PhoneViewsTest::initTestCase()
{
    m_daemon = std::make_unique<PrivateSoundServer>(PrivateSoundServer::Scope::processDefault);
    // Leaves without failing or skipping, so the test functions still run, but without the three
    // devices added below.
    if (!m_daemon->isRunning())
        return;
    QVERIFY(m_daemon->addMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs) >= 0);
    QVERIFY(m_daemon->addSpeaker(u"desk_speaker"_qs, u"Desk Speakers"_qs) >= 0);
    QVERIFY(m_daemon->addSpeaker(u"usb_headset"_qs, u"USB Headset"_qs) >= 0);
}

void PhoneViewsTest::init()
{
    m_ownCalls = std::make_unique<CoordinatorFixture>(true);
    // m_calls owns nothing; it points at whichever fixture is in use and must be set again
    // whenever that fixture is replaced.
    m_calls = m_ownCalls.get();
    // The shell lives as long as the test object, and showScreen() leaves this flag set, so it is
    // reset for each test.
    m_shell.setShowingCall(false);
    // Forgets the audio devices an earlier test saved; savedChoice() reads under the same
    // namespace.
    QSettings().remove(AudioChoice::settingsKey(QString::fromLatin1(CoordinatorFixture::kNamespace)));
    m_warnings.clear();
}

void PhoneViewsTest::cleanup()
{
    if (PopUpPanel::current())
        PopUpPanel::current()->close();
    // Warnings raised while the window and engine are being torn down must not count against the
    // test.
    if (m_engine)
        disconnect(m_engine.get(), nullptr, this, nullptr);
    // The order matters: the window goes before the engine that made it, and both go before the
    // fixtures, because the QML holds the coordinator and session those own.
    m_window.reset();
    m_engine.reset();
    m_control.reset();
    m_call.reset();
    m_ownCalls.reset();
    m_calls = nullptr;
    // The inner isEmpty() keeps constFirst() off an empty list when the message is built although
    // the check passes.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.isEmpty() ? QString() : m_warnings.constFirst().toString()));
}

// Call this before signIn() and show(). Both act on the fixture m_calls points at, so an earlier
// sign-in is lost with the plain fixture, and an earlier window would hold a coordinator that no
// longer exists.
void PhoneViewsTest::useRealCall()
{
    m_ownCalls.reset();
    m_call = std::make_unique<CallFixture>();
    m_calls = &m_call->base;
}

CallFixture &PhoneViewsTest::answeredRealCall()
{
    useRealCall();
    m_call->answerAndJoin();
    m_call->media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
    return *m_call;
}

// Replaces the plain fixture as useRealCall() does, with the same need to come before signIn() and
// show(). The returned reference is good until cleanup() resets m_control.
ControlFixture &PhoneViewsTest::controlledCall()
{
    m_ownCalls.reset();
    m_control = std::make_unique<ControlFixture>();
    m_calls = &m_control->base;
    return *m_control;
}

void PhoneViewsTest::showDock(phoneviews::ParkedStandIn *parked)
{
    show(QStringLiteral("CallDock { objectName: \"dock\"; anchors.left: parent.left; anchors.right: parent.right;"
                        " anchors.bottom: parent.bottom; coordinator: window.coordinator; shell: window.shell;"
                        " session: window.session }"));
    testEveryModel(m_window.get());
    if (parked)
        QVERIFY(m_window->findChild<QQuickItem *>(QStringLiteral("dock"))
                    ->setProperty("parked", QVariant::fromValue<QObject *>(parked)));
    QTRY_VERIFY(shown(QStringLiteral("callBar")));
}

void PhoneViewsTest::showScreen(QSize size)
{
    // Set before the window is made, so the screen's bindings start from a shell that is already
    // showing a call.
    m_shell.setShowingCall(true);
    show(QStringLiteral("CallScreen { anchors.fill: parent; coordinator: window.coordinator; shell: window.shell;"
                        " session: window.session }"));
    testEveryModel(m_window.get());
    m_window->resize(size);
    // The window system reports the new size later: the screen is laid out for it from then on.
    QTRY_COMPARE(m_window->contentItem()->size(), QSizeF(size));
    QTRY_VERIFY(shown(QStringLiteral("callName")));
}

void PhoneViewsTest::saveShots(const QString &name)
{
    const QSize size = m_window->size();
    // Saves four pictures: for "x" they are x-light-820, x-light-1180, x-dark-820 and x-dark-1180.
    // The size is put back afterwards, but the window stays in the dark appearance.
    for (const bool dark : {false, true}) {
        auto *theme = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
        theme->setAppearance(dark ? Theme::Dark : Theme::Light);
        for (const QSize shot : {QSize(820, 560), QSize(1180, 760)}) {
            m_window->resize(shot);
            saveShot(name + (dark ? QStringLiteral("-dark-") : QStringLiteral("-light-"))
                     + QString::number(shot.width()));
        }
    }
    m_window->resize(size);
    QTest::qWait(50);
}

void PhoneViewsTest::signIn(std::optional<QString> personID, const QStringList &services)
{
    QJsonObject who = SessionFixture::user();
    if (personID)
        who.insert(QStringLiteral("person_id"), *personID);
    // An empty list means "keep the default services", so it cannot stand for an account with
    // none.
    if (!services.isEmpty()) {
        QJsonObject tenant = who.value(u"tenant"_qs).toObject();
        tenant.insert(u"active_services"_qs, QJsonArray::fromStringList(services));
        // value() returned a copy of the tenant, so the changed one has to be put back into the
        // user.
        who.insert(u"tenant"_qs, tenant);
    }
    m_calls->fixture.signIn(QStringLiteral("tok"), who);
    QVERIFY(m_calls->session().user());
    // Waits for the coordinator to be bound to the session, so a window shown next starts from a
    // bound one.
    await(m_calls->coordinator->bindTask(&m_calls->session()));
}

void PhoneViewsTest::show(const QString &qml)
{
    failOnTextWithoutSize();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    // Connected before the QML is loaded, so warnings from loading and creation are collected too.
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings += w; });
    QQmlComponent component(m_engine.get());
    // The caller's QML becomes the content of this window and reaches the objects under test as
    // window.coordinator, window.session and window.shell. The wrapper closes the last brace, so a
    // snippet must balance its own.
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Ostrane.Phone\n"
                                     "ApplicationWindow {\n id: window; width: 1000; height: 700; visible: true\n"
                                     " required property var coordinator\n required property var session\n"
                                     " required property var shell\n")
                              .toUtf8()
                          + qml.toUtf8() + "\n}\n",
                      QUrl(QStringLiteral("qrc:/test/PhoneViews.qml")));
    // Required properties have to be supplied at creation; setting them afterwards would be too
    // late and the window would not be made.
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("coordinator"), QVariant::fromValue(m_calls->coordinator.get())},
         {QStringLiteral("session"), QVariant::fromValue(&m_calls->session())},
         {QStringLiteral("shell"), QVariant::fromValue(&m_shell)}});
    QVERIFY2(made, qPrintable(component.errorString()));
    m_window.reset(qobject_cast<QQuickWindow *>(made));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QQuickItem *PhoneViewsTest::shown(const QString &objectName) const
{
    // Starts one level above the content item when it has a parent, so items beside it are
    // searched as well.
    QQuickItem *top =
        m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem();
    const QList<QQuickItem *> all = everyShown(objectName, top);
    return all.isEmpty() ? nullptr : all.constFirst();
}

void PhoneViewsTest::click(const QString &objectName)
{
    QQuickItem *item = shown(objectName);
    if (!item)
        QFAIL(qPrintable(objectName + QStringLiteral(" is not shown")));
    QVERIFY2(item->isEnabled(), qPrintable(objectName));
    // The item has to be at rest before its centre is worked out, or a click aimed at a moving
    // item could miss. A 100 by 40 item is clicked at (50, 20) in its own coordinates, mapped to
    // the scene.
    QVERIFY2(waitUntilSettled(item), qPrintable(objectName));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

void PhoneViewsTest::pick(const QString &popUp, const QString &typed)
{
    click(popUp);
    QTRY_VERIFY(PopUpPanel::current());
    // The keys go to the window the pop-up lives in, which need not be m_window.
    QQuickWindow *menu = PopUpPanel::current()->window();
    for (const QChar c : typed)
        QTest::keyClick(menu, c.toLatin1());
    QTest::keyClick(menu, Qt::Key_Return);
    // Waits for the pop-up to close, so the next click or key press cannot land in it.
    QTRY_VERIFY(!PopUpPanel::current());
}

void PhoneViewsTest::pickRow(const QString &popUp, int row)
{
    click(popUp);
    QTRY_VERIFY(PopUpPanel::current());
    QQuickWindow *menu = PopUpPanel::current()->window();
    // Rows count from zero and the first Down lands on row 0, so row 2 takes three presses. This
    // relies on the menu opening with no row highlighted.
    for (int i = 0; i <= row; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!PopUpPanel::current());
}

AudioChoice PhoneViewsTest::savedChoice()
{
    return AudioChoice::load(QSettings(), QString::fromLatin1(CoordinatorFixture::kNamespace));
}

// The window passes keys to the item that has focus, so give the field focus first. Only Latin-1
// characters can be typed this way.
void PhoneViewsTest::typeKeys(const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
}

void PhoneViewsTest::saveShot(const QString &name)
{
    QTest::qWait(100); // let the last change reach the scene
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QVERIFY(m_window->grabWindow().save(QStringLiteral("/tmp/shots/incall-") + name + QStringLiteral(".png")));
}

void PhoneViewsTest::darken()
{
    // The theme is attached to the window itself, so show() has to come first.
    auto *theme = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
    QVERIFY(theme);
    theme->setAppearance(Theme::Dark);
}

// The marker for a missing item keeps it distinct from a shown item whose text is empty. An item
// without a text property also reads as empty.
QString PhoneViewsTest::text(const QString &objectName) const
{
    QQuickItem *item = shown(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<not shown>");
}

} // namespace ostrane::test
