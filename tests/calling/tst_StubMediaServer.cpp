// The stand-in media server held to the room service's official Node client: a whole call on
// loopback, each step proven by what reached the other end.

#include "support/NodePeer.h"
#include "support/TestRegistry.h"
#include "support/media/StubMediaServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace ostrane;
using ostrane::test::NodePeer;
using ostrane::test::StubMediaServer;

namespace {
constexpr double peerAudible = -40; // dBFS; both tones play at about −11
constexpr int peerWaitMs = 15000;
// Joining starts Node and loads the client's native engine before its signal connection and
// its own budget for that (peer.mjs): seconds on a loaded machine.
constexpr int peerJoinWaitMs = 60000;

std::function<bool(const QJsonObject &)> peerEventWhere(const char *key, const QString &value)
{
    return [key, value](const QJsonObject &event) { return event.value(QLatin1String(key)).toString() == value; };
}
} // namespace

class TestStubMediaServer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StubMediaServer> m_server;
    std::unique_ptr<NodePeer> m_peer;

    void command(const QJsonObject &command) { m_peer->send(command); }

    /// Waits for the result of the peer's n-th command of that name and fails on its error.
    QJsonObject result(const QString &cmd, int nth = 0) const
    {
        QJsonObject found;
        const bool arrived = QTest::qWaitFor(
            [&] {
                const QList<QJsonObject> results = m_peer->events(u"result"_qs);
                int seen = 0;
                for (const QJsonObject &event : results) {
                    if (event.value(u"cmd").toString() == cmd && seen++ == nth) {
                        found = event;
                        return true;
                    }
                }
                return false;
            },
            peerWaitMs);
        return arrived ? found : QJsonObject{{u"error"_qs, u"no result"_qs}};
    }

    /// Levels of a track the peer measured after its n-th subscription event of that track.
    QList<double> levelsAfterSubscription(const QString &sid, int nth) const
    {
        QList<double> levels;
        int subscriptions = 0;
        for (const QJsonObject &event : m_peer->events()) {
            const QString kind = event.value(u"event").toString();
            if (event.value(u"sid").toString() != sid)
                continue;
            if (kind == u"subscribed"_qs)
                ++subscriptions;
            else if (kind == u"level"_qs && subscriptions == nth + 1)
                levels.append(event.value(u"db").toDouble());
        }
        return levels;
    }

    static bool hearsTone(const QList<double> &levels)
    {
        // A few windows in a row, so that one loud burst proves nothing.
        int run = 0;
        for (const double level : levels)
            run = level > peerAudible ? run + 1 : 0;
        return run >= 3;
    }

private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<NodePeer>(u"media-peer"_qs, u"@livekit/rtc-node"_qs);
        if (const QString reason = m_peer->unavailableReason(); !reason.isEmpty())
            QFAIL(qPrintable(reason));
        m_server = std::make_unique<StubMediaServer>();
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        if (QTest::currentTestFailed() && m_peer) {
            for (const QJsonObject &event : m_peer->events()) {
                if (event.value(u"event").toString() != u"level"_qs)
                    qWarning("peer event: %s", QJsonDocument(event).toJson(QJsonDocument::Compact).constData());
            }
            qWarning("peer errors: %s", m_peer->errors().right(4000).constData());
        }
        m_peer.reset();
        m_server.reset();
    }

    void officialClientWalksThroughACall()
    {
        const QMap<QString, QString> attributes{{u"sip.callStatus"_qs, u"active"_qs},
                                                {u"sip.phoneNumber"_qs, u"+15550100"_qs}};
        m_server->addSipParticipant(u"sip_+15550100"_qs, attributes);
        QUrl url = m_server->url();
        url.setScheme(u"ws"_qs);
        QVERIFY(m_peer->start({url.toString(), m_server->token(u"node-peer"_qs)}));

        // It joins and sees the SIP participant with its kind (SIP is 3) and attributes.
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_peer->find(u"connected"_qs).isEmpty() || !m_peer->find(u"connect-failed"_qs).isEmpty(), peerJoinWaitMs);
        QVERIFY2(m_peer->find(u"connect-failed"_qs).isEmpty(),
                 qPrintable(m_peer->find(u"connect-failed"_qs).value(u"error").toString()));
        QCOMPARE(m_server->lastIdentity(), u"node-peer"_qs);
        // The peer prints the participants after its "connected" line: they may come a read later.
        const auto sipSeen = [this] {
            return m_peer->find(u"participant"_qs, peerEventWhere("identity", u"sip_+15550100"_qs));
        };
        QTRY_VERIFY_WITH_TIMEOUT(!sipSeen().isEmpty(), peerWaitMs);
        const QJsonObject sip = sipSeen();
        QCOMPARE(sip.value(u"kind").toInt(), 3);
        QCOMPARE(sip.value(u"attributes").toObject().toVariantMap(),
                 QVariantMap({{u"sip.callStatus"_qs, u"active"_qs}, {u"sip.phoneNumber"_qs, u"+15550100"_qs}}));

        // The SIP side hears its tone.
        command({{u"cmd"_qs, u"publish"_qs}});
        QVERIFY2(result(u"publish"_qs).value(u"error").isUndefined(),
                 qPrintable(result(u"publish"_qs).value(u"error").toString()));
        QCOMPARE(result(u"publish"_qs).value(u"sid").toString(), m_server->clientTrackSid());
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > peerAudible, peerWaitMs);

        // Keypad digits reach the SIP side in order, numbered from 1.
        command({{u"cmd"_qs, u"dtmf"_qs}, {u"code"_qs, 5}, {u"digit"_qs, u"5"_qs}});
        command({{u"cmd"_qs, u"dtmf"_qs}, {u"code"_qs, 11}, {u"digit"_qs, u"#"_qs}});
        QTRY_COMPARE_WITH_TIMEOUT(m_server->dtmf().size(), 2, peerWaitMs);
        QCOMPARE(m_server->dtmf().at(0).code, 5u);
        QCOMPARE(m_server->dtmf().at(0).digit, u"5"_qs);
        QCOMPARE(m_server->dtmf().at(1).code, 11u);
        QCOMPARE(m_server->dtmf().at(1).digit, u"#"_qs);
        QVERIFY(m_server->dtmf().at(1).sequence > m_server->dtmf().at(0).sequence);

        // It hears the SIP side's tone.
        const QString sipTrack = m_server->sipTrackSid();
        QTRY_VERIFY_WITH_TIMEOUT(hearsTone(levelsAfterSubscription(sipTrack, 0)), peerWaitMs);

        // Unsubscribed, then subscribed again: the tone comes back.
        command({{u"cmd"_qs, u"subscribe"_qs}, {u"sid"_qs, sipTrack}, {u"on"_qs, false}});
        QTRY_VERIFY_WITH_TIMEOUT(!m_peer->find(u"unsubscribed"_qs, peerEventWhere("sid", sipTrack)).isEmpty(),
                                 peerWaitMs);
        QCOMPARE(m_server->subscriptions(), QStringList{sipTrack + u":0"_qs});
        command({{u"cmd"_qs, u"subscribe"_qs}, {u"sid"_qs, sipTrack}, {u"on"_qs, true}});
        QTRY_COMPARE_WITH_TIMEOUT(m_server->subscriptions(), QStringList({sipTrack + u":0"_qs, sipTrack + u":1"_qs}),
                                  peerWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(hearsTone(levelsAfterSubscription(sipTrack, 1)), peerWaitMs);

        // It leaves.
        command({{u"cmd"_qs, u"leave"_qs}});
        QTRY_VERIFY_WITH_TIMEOUT(m_server->clientLeft(), peerWaitMs);
    }
};

OSTRANE_TEST_MAIN(TestStubMediaServer)
#include "tst_StubMediaServer.moc"
