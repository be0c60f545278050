/*
 * Qt Test runs init before each test function and each data row, and cleanup after it, so a test
 * starts from a newly signed-in session and a newly bound part. Tests put answers on the server's
 * routes, drive the part through c(), then count the requests that reached the server. Delayed
 * answers hold a coroutine half-way, which lets a second call meet the first one still running.
 */
#include "RegistrationScript.h"
#include "coordinator/registration/Registration.h"

#include "support/TestRegistry.h"
#include "support/coordinator/FakeRegistrationContext.h"
#include "support/session/SessionFixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The registration part on its own, in a fake context on a signed-in session of the stand-in
/// server: one refresh at a time, turning on refused before anything is sent, one recovery for
/// every refusal at once.
class TestRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<SessionFixture>();
        m_session->signIn(u"session-token"_qs);
        // The raw pointer is taken before the context is moved into the part, so tests can still
        // read its counters. It owns nothing and may only be used while m_part lives.
        auto context = std::make_unique<FakeRegistrationContext>(m_microphone, m_quality);
        m_context = context.get();
        m_part =
            std::make_unique<coordinator::Registration>(std::move(context), *m_session->keychain, u"test.ostrane"_qs);
        await(m_part->bind(m_session->session.get()));
    }
    void cleanup()
    {
        // The part goes first: it was given the session's keychain by reference and bound to the
        // session by raw pointer.
        m_part.reset();
        m_session.reset();
    }

    void secondRefreshMeanwhileDoesNothing()
    {
        server().route("GET", optionsPath, StubResponse::data(optionsJson()).withDelay(100));
        // The task is kept, not awaited: refresh() has to reach its request before returning for
        // refreshing() to be true on the next line. The 100 ms delay keeps it there while the
        // second call comes and goes.
        auto first = c().refresh();
        QVERIFY(c().refreshing());
        await(c().refresh());
        await(std::move(first));
        QCOMPARE(server().requestsTo("GET", optionsPath).size(), 1);
        QVERIFY(!c().refreshing());
    }

    void turnOnRefusesWithoutAUsableLine_data()
    {
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QJsonObject unavailable = optionsJson(false);
        unavailable.insert(u"reason"_qs, u"Ask your admin."_qs);
        // The line is the usual one here, so only the options themselves can cause the refusal,
        // and their reason is passed on word for word. In the next row the options are fine but
        // hold no line L9, which gives the general sentence.
        QTest::newRow("the options' reason") << unavailable << lineId << u"Ask your admin."_qs;
        QTest::newRow("another line, the partner sentence")
            << optionsJson() << u"L9"_qs << u"Choose a phone line enabled by Partner."_qs;
    }

    void turnOnRefusesWithoutAUsableLine()
    {
        QFETCH(QJsonObject, options);
        QFETCH(QString, line);
        QFETCH(QString, message);
        server().route("GET", optionsPath, StubResponse::data(options));
        await(c().refresh());
        // The options were loaded just before, so the refusal rests on them. It must also leave
        // busy off and send no POST.
        QCOMPARE(failureText(c().turnOn(line, true)), message);
        QVERIFY(!c().busy());
        QCOMPARE(server().requestsTo("POST", endpointsPath).size(), 0);
    }

    void turnOnWhileBusy()
    {
        c().setBusy(true);
        QCOMPARE(failureText(c().turnOn(lineId, true)), u"Sign in before turning calling on."_qs);
        // The refused call must not clear a busy state that it did not set itself.
        QVERIFY(c().busy());
    }

    void refusalsAtOnceShareOneRecovery()
    {
        keep(record());
        useOptions(optionsJson(true, false));
        // The delay keeps the first recovery open until the second call has joined it. An instant
        // answer could let the two run one after the other.
        server().route("POST", endpointsPath, StubResponse::data(registrationJson(u"recovered"_qs)).withDelay(100));
        auto first = c().recoverDevice();
        auto second = c().recoverDevice();
        QVERIFY(c().recovery());
        // Both waiters are held by a runner of their own, so each result is taken as it comes.
        std::optional<CallingDeviceRecord> one, two;
        QCoro::connect(std::move(first), this, [&](const CallingDeviceRecord &record) { one = record; });
        QCoro::connect(std::move(second), this, [&](const CallingDeviceRecord &record) { two = record; });
        QTRY_VERIFY(one && two);
        QCOMPARE(*one, *two);
        // This check also guards the constFirst() below, as a failed QCOMPARE leaves the function
        // before an empty list is read.
        QCOMPARE(server().requestsTo("POST", endpointsPath).size(), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(server().requestsTo("POST", endpointsPath).constFirst().body).object();
        QCOMPARE(body.value(u"acknowledge_e911"_qs), QJsonValue(true));
        QCOMPARE(one->credential, u"recovered"_qs);
        QVERIFY(one->incomingEnabled); // kept from the record held before
        QCOMPARE(*stored(), *one);
        QVERIFY(!c().recovery());
        QCOMPARE(m_context->incomingStarts, 0); // the options do not allow incoming calls

        // The next refusal starts a new recovery.
        await(c().recoverDevice());
        // Going from one request to two shows that the finished recovery was dropped, not handed
        // out again.
        QCOMPARE(server().requestsTo("POST", endpointsPath).size(), 2);
    }

private:
    coordinator::Registration &c() { return *m_part; }
    StubApiServer &server() { return m_session->server; }

    CallingDeviceRecord record(const QString &expires = u"2030-06-01T00:00:00Z"_qs) const
    {
        return heldRegistration(*m_session, expires);
    }
    void keep(const CallingDeviceRecord &held) { keepRegistration(c(), held); }
    std::optional<CallingDeviceRecord> stored() { return storedRegistration(c()); }
    // The qualified name is needed: inside the class, the member useOptions hides the free
    // function.
    void useOptions(const QJsonObject &options) { test::useOptions(c(), options); }

    QTemporaryDir m_folder;
    FakeMicrophone m_microphone;
    // Built from m_folder, which must therefore stay declared above it.
    QualityStore m_quality{m_folder.filePath(u"call-quality"_qs)};
    std::unique_ptr<SessionFixture> m_session;
    FakeRegistrationContext *m_context = nullptr;
    std::unique_ptr<coordinator::Registration> m_part;
};

OSTRANE_TEST_MAIN(TestRegistration)
#include "tst_Registration.moc"
