#include "coordinator/MacCallCoordinator.h"
#include "ShownItems.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QDateTime t0 = QDateTime::currentDateTimeUtc();

MobileCallingOptions::Line line(QString id, QString number, std::optional<QString> callerID = std::nullopt)
{
    MobileCallingOptions::Line l;
    l.id = std::move(id);
    l.number = std::move(number);
    l.display_name = QStringLiteral("Front desk");
    l.caller_id = std::move(callerID);
    return l;
}

MobileCallingOptions options(bool available, QList<MobileCallingOptions::Line> lines = {})
{
    MobileCallingOptions o;
    o.available = available;
    o.incoming_available = true;
    o.reason = available ? std::nullopt : std::optional(QStringLiteral("Your plan has no calling."));
    o.lines = std::move(lines);
    return o;
}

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

CallEntry activeCall(QString id, QString name, int secondsAgo, bool held = false)
{
    CallState::Active active;
    active.held = held;
    active.callId = id;
    active.to = QStringLiteral("+14805550123");
    active.incoming = true;
    active.answeredAt = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo);
    CallEntry entry;
    entry.id = std::move(id);
    entry.state = active;
    entry.party.name = std::move(name);
    entry.party.detail = QStringLiteral("(480) 555-0123");
    return entry;
}

} // namespace

/// The phone pane, its setup sheet and status line, the incoming panels and the call dock in
/// real offscreen windows over a real coordinator, whose requests go to the stand-in server.
class TestPhoneViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void paneFollowsTheReadiness();
    void setupSheetTurnsCallingOn();
    void failedTurnOnStaysInTheSheet();
    void incomingPanelsAnswerAndDecline();
    void dockShowsTheCallAndHangsUp();

private:
    void show(const QString &qml);
    QQuickItem *shown(const QString &objectName) const;
    void click(const QString &objectName);
    QString text(const QString &objectName) const;
    void signIn(std::optional<QString> personID);

    std::unique_ptr<CoordinatorFixture> m_calls;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QList<QQmlError> m_warnings;
};

void TestPhoneViews::init()
{
    m_calls = std::make_unique<CoordinatorFixture>(true);
    m_warnings.clear();
}

void TestPhoneViews::cleanup()
{
    if (m_engine)
        disconnect(m_engine.get(), nullptr, this, nullptr);
    m_window.reset();
    m_engine.reset();
    m_calls.reset();
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.isEmpty() ? QString() : m_warnings.constFirst().toString()));
}

void TestPhoneViews::signIn(std::optional<QString> personID)
{
    QJsonObject who = SessionFixture::user();
    if (personID)
        who.insert(QStringLiteral("person_id"), *personID);
    m_calls->server().route("POST", QStringLiteral("auth/login"),
                            SessionFixture::login(QStringLiteral("tok"), QString::fromLatin1(SessionFixture::kLater), who));
    await(m_calls->session().signIn(m_calls->server().baseUrl().toString(), QStringLiteral("ana"), QStringLiteral("pw")));
    QVERIFY(m_calls->session().user());
    await(m_calls->coordinator->bindTask(&m_calls->session()));
}

void TestPhoneViews::show(const QString &qml)
{
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings += w; });
    QQmlComponent component(m_engine.get());
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Ostrane.Phone\n"
                                     "ApplicationWindow {\n id: window; width: 1000; height: 700; visible: true\n"
                                     " required property var coordinator\n required property var session\n")
                          .toUtf8()
                          + qml.toUtf8() + "\n}\n",
                      QUrl(QStringLiteral("qrc:/test/PhoneViews.qml")));
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("coordinator"), QVariant::fromValue(m_calls->coordinator.get())},
         {QStringLiteral("session"), QVariant::fromValue(&m_calls->session())}});
    QVERIFY2(made, qPrintable(component.errorString()));
    m_window.reset(qobject_cast<QQuickWindow *>(made));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QQuickItem *TestPhoneViews::shown(const QString &objectName) const
{
    QQuickItem *top = m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem();
    const QList<QQuickItem *> all = everyShown(objectName, top);
    return all.isEmpty() ? nullptr : all.constFirst();
}

void TestPhoneViews::click(const QString &objectName)
{
    QQuickItem *item = shown(objectName);
    QVERIFY2(item, qPrintable(objectName));
    QVERIFY2(item->isEnabled(), qPrintable(objectName));
    // Cards that spring in settle first.
    const auto settled = [&] {
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return QRectF(0, 0, m_window->width(), m_window->height()).contains(area);
    };
    QTRY_VERIFY(settled());
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

QString TestPhoneViews::text(const QString &objectName) const
{
    QQuickItem *item = shown(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<not shown>");
}

void TestPhoneViews::paneFollowsTheReadiness()
{
    signIn(std::nullopt);
    show(QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    QTRY_VERIFY(shown(QStringLiteral("phoneOff")));
    QVERIFY(!shown(QStringLiteral("setUpCalling")));

    coordinator.setOptions(options(false));
    QTRY_COMPARE(text(QStringLiteral("callingUnavailable")), QStringLiteral("Your plan has no calling."));
    QCOMPARE(text(QStringLiteral("extensionNote")),
             QStringLiteral("Only a person's own extension can call. Ask your administrator to put you on one."));

    // Off: a login without a person reads the extension note and may still set up.
    coordinator.setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.setError(QStringLiteral("Couldn't reach the server."));
    QTRY_VERIFY(shown(QStringLiteral("setUpCalling")));
    QCOMPARE(text(QStringLiteral("phoneError")), QStringLiteral("Couldn't reach the server."));
    QVERIFY(!shown(QStringLiteral("extensionNote")));

    // On: the status line replaces the note.
    coordinator.setError(std::nullopt);
    coordinator.setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    QTRY_VERIFY(shown(QStringLiteral("phoneStatusLine")));
    QVERIFY(!shown(QStringLiteral("phoneOff")));
    QCOMPARE(text(QStringLiteral("callingAs")), QStringLiteral("Calling as Ext 204"));
    QCOMPARE(text(QStringLiteral("incomingLine")), QStringLiteral("Connecting for incoming calls…"));
    coordinator.setMicrophone(MacCallCoordinator::Microphone::denied);
    QTRY_VERIFY(shown(QStringLiteral("microphoneWarning")));
}

void TestPhoneViews::setupSheetTurnsCallingOn()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"), QStringLiteral("4805550123"))}));
    show(QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));
    QTRY_VERIFY(shown(QStringLiteral("setUpCalling")));
    click(QStringLiteral("setUpCalling"));
    QTRY_VERIFY(shown(QStringLiteral("setupSheet")));
    QVERIFY(!shown(QStringLiteral("lineChoice")));
    QVERIFY(!shown(QStringLiteral("turnOnCalling"))->isEnabled());

    m_calls->server().route("POST", QStringLiteral("calling/endpoints"),
                            StubResponse::data(QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                                           {QStringLiteral("credential"), QStringLiteral("device-secret")},
                                                           {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                                                           {QStringLiteral("quorvel_expires_at"), QString::fromLatin1(SessionFixture::kLater)},
                                                           {QStringLiteral("line_id"), QStringLiteral("L1")}}));
    click(QStringLiteral("acknowledge911"));
    click(QStringLiteral("turnOnCalling"));
    QTRY_VERIFY2(!shown(QStringLiteral("setupSheet")), qPrintable(text(QStringLiteral("setupError"))));
    const auto sent = m_calls->server().requestsTo("POST", QStringLiteral("calling/endpoints"));
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.constFirst().body).object();
    QCOMPARE(body.value(QStringLiteral("line_id")).toString(), QStringLiteral("L1"));
    QCOMPARE(body.value(QStringLiteral("kind")).toString(), QStringLiteral("mac"));
    QCOMPARE(body.value(QStringLiteral("acknowledge_e911")).toBool(), true);
    QTRY_COMPARE(text(QStringLiteral("callingAs")), QStringLiteral("Calling as Ext 204 · caller ID (480) 555-0123"));
}

void TestPhoneViews::failedTurnOnStaysInTheSheet()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    MobileCallingOptions offered = options(true, {line(QStringLiteral("L1"), QStringLiteral("201")),
                                                 line(QStringLiteral("L2"), QStringLiteral("202"))});
    offered.e911_acknowledged = true;
    coordinator.setOptions(offered);
    show(QStringLiteral("PhoneView { anchors.fill: parent; coordinator: window.coordinator; session: window.session }"));
    QTRY_VERIFY(shown(QStringLiteral("setUpCalling")));
    click(QStringLiteral("setUpCalling"));
    QTRY_VERIFY(shown(QStringLiteral("lineChoice")));
    QVERIFY(!shown(QStringLiteral("acknowledge911")));

    m_calls->server().route("POST", QStringLiteral("calling/endpoints"),
                            StubResponse::json(403, QJsonObject{{QStringLiteral("error"),
                                                                 QJsonObject{{QStringLiteral("code"), QStringLiteral("line_not_allowed")},
                                                                             {QStringLiteral("message"),
                                                                              QStringLiteral("That line can't call from here.")}}}}));
    click(QStringLiteral("turnOnCalling"));
    QTRY_VERIFY(shown(QStringLiteral("setupError")));
    QVERIFY(shown(QStringLiteral("setupSheet")));
    QVERIFY(shown(QStringLiteral("turnOnCalling"))->isEnabled());
    const auto sent = m_calls->server().requestsTo("POST", QStringLiteral("calling/endpoints"));
    QVERIFY2(sent.size() == 1, qPrintable(text(QStringLiteral("setupError"))));
    QCOMPARE(QJsonDocument::fromJson(sent.constFirst().body).object().value(QStringLiteral("acknowledge_e911")).toBool(true),
             false);

    click(QStringLiteral("cancelSetup"));
    QTRY_VERIFY(!shown(QStringLiteral("setupSheet")));
}

void TestPhoneViews::incomingPanelsAnswerAndDecline()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    show(QStringLiteral("IncomingOverlay { anchors.fill: parent; coordinator: window.coordinator }"));
    using Phase = CallBarWords::IncomingPhase;
    coordinator.setOffers({{QStringLiteral("c1"), QStringLiteral("4805550123"), QStringLiteral("Ana Lima"), QStringLiteral("L1"),
                            Phase::ringing},
                           {QStringLiteral("c2"), QStringLiteral("4805550999"), std::nullopt, QStringLiteral("L1"),
                            Phase::answeredElsewhere}});
    coordinator.setDialed({{QStringLiteral("c1"), QStringLiteral("Sales")}});
    QTRY_VERIFY(shown(QStringLiteral("incomingPanel")));
    const QList<QQuickItem *> panels = everyShown(QStringLiteral("incomingPanel"), m_window->contentItem());
    QCOMPARE(panels.size(), 2);
    const auto within = [this](QQuickItem *panel, const QString &name) {
        const QList<QQuickItem *> found = everyShown(name, panel);
        return found.isEmpty() ? nullptr : found.constFirst();
    };
    QCOMPARE(within(panels[0], QStringLiteral("incomingTag"))->property("text").toString(), QStringLiteral("Incoming call"));
    QCOMPARE(within(panels[0], QStringLiteral("incomingCalling"))->property("text").toString(), QStringLiteral("Calling Sales"));
    QCOMPARE(within(panels[0], QStringLiteral("incomingCaller"))->property("text").toString(), QStringLiteral("Ana Lima"));
    QCOMPARE(within(panels[0], QStringLiteral("incomingDetail"))->property("text").toString(), QStringLiteral("(480) 555-0123"));
    QCOMPARE(within(panels[1], QStringLiteral("incomingTag"))->property("text").toString(), QStringLiteral("Answered elsewhere"));
    QCOMPARE(within(panels[1], QStringLiteral("incomingCaller"))->property("text").toString(), QStringLiteral("(480) 555-0999"));
    QVERIFY(!within(panels[1], QStringLiteral("answer")));
    QVERIFY(!within(panels[1], QStringLiteral("incomingCalling")));

    // While this computer answers the first, neither of its buttons works and it shows progress.
    const auto first = [&] { return everyShown(QStringLiteral("incomingPanel"), m_window->contentItem()).value(0); };
    coordinator.setAnswering(QStringLiteral("c1"));
    QTRY_VERIFY(within(first(), QStringLiteral("answeringProgress")));
    QVERIFY(!within(first(), QStringLiteral("answer"))->isEnabled());
    QVERIFY(!within(first(), QStringLiteral("decline"))->isEnabled());

    // Decline takes the offer off at once.
    coordinator.setAnswering(std::nullopt);
    QTRY_VERIFY(within(first(), QStringLiteral("decline"))->isEnabled());
    click(QStringLiteral("decline"));
    QTRY_VERIFY(std::none_of(coordinator.offers().cbegin(), coordinator.offers().cend(),
                             [](const auto &offer) { return offer.id == u"c1"; }));
}

void TestPhoneViews::dockShowsTheCallAndHangsUp()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    show(QStringLiteral("CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
                        " coordinator: window.coordinator }"));
    QVERIFY(!shown(QStringLiteral("callBar")));
    CallEntry held = activeCall(QStringLiteral("h1"), QStringLiteral("Bo Chen"), 100, true);
    held.heldAt = QDateTime::currentDateTimeUtc().addSecs(-5);
    coordinator.setCalls({held, activeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), 65)});
    QTRY_VERIFY(shown(QStringLiteral("heldRow")));
    QVERIFY(text(QStringLiteral("heldLine")).startsWith(QStringLiteral("On hold · 0:0")));
    QVERIFY(shown(QStringLiteral("hangUpHeld")));
    QTRY_VERIFY(shown(QStringLiteral("callBar")));
    QCOMPARE(text(QStringLiteral("callName")), QStringLiteral("Ana Lima"));
    QCOMPARE(text(QStringLiteral("callDetail")), QStringLiteral("(480) 555-0123"));
    QTRY_COMPARE(text(QStringLiteral("callStatus")), QStringLiteral("1:06"));
    QVERIFY(shown(QStringLiteral("hangUp")));

    // An ended call keeps only Close, which takes it off at once.
    CallState::Ended ended;
    ended.callId = QStringLiteral("c1");
    ended.endedAt = QDateTime::currentDateTimeUtc();
    CallEntry gone = activeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), 65);
    gone.state = ended;
    coordinator.setCalls({gone});
    QTRY_VERIFY(shown(QStringLiteral("closeCall")));
    QVERIFY(!shown(QStringLiteral("heldRow")));
    QVERIFY(!shown(QStringLiteral("hangUp")));
    click(QStringLiteral("closeCall"));
    QTRY_VERIFY(!shown(QStringLiteral("callBar")));
}

OSTRANE_TEST_MAIN(TestPhoneViews)
#include "tst_PhoneViews.moc"
