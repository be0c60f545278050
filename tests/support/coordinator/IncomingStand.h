#pragma once

#include "calling/endpoint/MobileCall.h"
#include "coordinator/registration/Registration.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/coordinator/OfferedCalls.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>

namespace ostrane::test {

/// A coordinator registered for calling with the stand-in server, whose incoming loop the test
/// starts and feeds: the server grants the realtime channel, answers heartbeats and serves the
/// snapshot the test sets. The coordinator's wall clock and scheduler move together (tick()).
struct IncomingStand {
    CoordinatorFixture fixture;
    /// Every report to onAttached.
    QList<bool> attached;

    static constexpr auto kCredential = "device-credential";

    explicit IncomingStand(bool fakes = false)
        : fixture(fakes)
    {
        coordinator().setOnAttached([this](bool on) { attached.append(on); });
    }

    MacCallCoordinator &coordinator() const { return *fixture.coordinator; }
    StubApiServer &server() { return fixture.server(); }

    /// This computer's registration on the stand-in server.
    CallingDeviceRecord record() const
    {
        CallingDeviceRecord record;
        record.server = fixture.fixture.serverText();
        record.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-0000000000d1"));
        record.credential = QString::fromLatin1(kCredential);
        record.expires_at = QStringLiteral("2031-01-01T00:00:00Z");
        record.quorvel_expires_at = QStringLiteral("2031-01-01T00:00:00Z");
        record.line_id = QStringLiteral("L1");
        record.incomingEnabled = true;
        return record;
    }

    /// Queues an answer of one of the loop's requests (the stand-in answers them in order; the
    /// last one keeps answering).
    void answer(const QByteArray &method, const QString &path, StubResponse response)
    {
        server().route(method, path, std::move(response));
        m_answered.insert(path);
    }

    /// What GET calling/endpoint/calls answers.
    void setSnapshot(const QJsonArray &calls)
    {
        answer("GET", QStringLiteral("calling/endpoint/calls"), StubResponse::data(endpointCallsJson(calls)));
    }

    /// Registers and starts the loop; returns its channel. What the test did not script, the
    /// server grants: the channel, the heartbeat, an empty snapshot.
    FakeRealtime::Channel &start()
    {
        if (!m_answered.contains(QStringLiteral("calling/endpoint/realtime-token")))
            answer("POST", QStringLiteral("calling/endpoint/realtime-token"),
                   StubResponse::data(QJsonObject{{QStringLiteral("token"), QStringLiteral("rt-1")},
                                                  {QStringLiteral("channel"), QStringLiteral("endpoint:1")}}));
        if (!m_answered.contains(QStringLiteral("calling/endpoint/heartbeat")))
            answer("POST", QStringLiteral("calling/endpoint/heartbeat"), StubResponse::data(QJsonObject{}));
        if (!m_answered.contains(QStringLiteral("calling/endpoint/calls")))
            setSnapshot({});
        coordinator().registration().setDevice(record());
        coordinator().startIncoming();
        return fixture.realtime->latest();
    }

    /// The channel attaches; returns once the first snapshot has become offers.
    bool attach(FakeRealtime::Channel &channel)
    {
        if (!QTest::qWaitFor([&] { return !channel.grants().isEmpty(); }))
            return false;
        const qsizetype reads = server().requestsTo("GET", QStringLiteral("calling/endpoint/calls")).size();
        channel.reportState(ChannelState::attached);
        return QTest::qWaitFor([&] {
            return server().requestsTo("GET", QStringLiteral("calling/endpoint/calls")).size() > reads
                && coordinator().availability() == IncomingAvailability::ready;
        });
    }

    /// Moves the wall clock and the scheduler on, and lets the work they start run.
    void tick(int seconds)
    {
        fixture.fixture.clock.advance(seconds);
        fixture.scheduler->advance(seconds);
        QCoreApplication::processEvents();
    }

    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const
    {
        return fixture.fixture.server.requestsTo(method, path);
    }

private:
    QSet<QString> m_answered;
};

} // namespace ostrane::test
