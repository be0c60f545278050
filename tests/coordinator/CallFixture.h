#pragma once

#include "calling/media/LiveKitMedia.h"
#include "calling/mediaroom/room/GstRoomEngine.h"
#include "calling/mediaroom/room/LiveKitMediaSession.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/registration/Registration.h"
#include "support/Await.h"
#include "support/calling/CallJson.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/media/StubMediaServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSslConfiguration>
#include <QTest>

namespace ostrane::test {

/// A coordinator (CoordinatorFixture, fakes on) with a registration on the stand-in API whose
/// calls join rooms of the secure stand-in media server, trusted for the fixture's life.
struct CallFixture {
    static constexpr auto kDeviceId = "5d3c1b2a-0f9e-4d8c-b7a6-1e2d3c4b5a69";
    static constexpr auto kCallId = "8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C";
    static constexpr auto kCredential = "device-credential";
    /// How long a test waits for a join or a rejoin of the room: the room itself allows its
    /// answer 15 s and its audio connection 15 s more, and a loaded machine may use them.
    static constexpr int kJoinWaitMs = 30000;
    /// How long a test waits for key tones to reach the room: the first key opens the room's
    /// data channel, a round of negotiation that a loaded machine may take seconds over.
    static constexpr int kKeyToneWaitMs = 15000;

    static AudioRoute route()
    {
        AudioRoute route;
        route.captureElement = QStringLiteral("audiotestsrc is-live=true wave=sine freq=300 volume=0.4");
        route.playbackElement = QStringLiteral("level post-messages=true interval=50000000 ! fakesink sync=false");
        return route;
    }

    StubMediaServer media{StubMediaServer::Transport::Secure};
    QSslConfiguration originalTrust = QSslConfiguration::defaultConfiguration();
    CoordinatorFixture base;
    StubApiServer &api = base.server();
    MacCallCoordinator *coordinator = base.coordinator.get();
    ManualScheduler *scheduler = base.scheduler.get();
    AppUpdate &update = base.update;
    MacToasts toasts;

    /// callRoute: what every call's streams open (a tone and a silent sink by default).
    explicit CallFixture(AudioRoute callRoute = route())
        : base(true, std::make_unique<LiveKitMedia>(GstRoomEngine::shared, std::move(callRoute)))
    {
        QVERIFY(media.listen());
        QSslConfiguration trusting = originalTrust;
        trusting.setCaCertificates(media.caCertificates());
        QSslConfiguration::setDefaultConfiguration(trusting);
        coordinator->setToasts(&toasts);
        coordinator->registration().setDevice(device());
    }

    ~CallFixture()
    {
        bool settled = true;
        // Calls still up leave their rooms; their last requests finish before the servers go.
        // A test may have destroyed the coordinator itself.
        if (base.coordinator) {
            const QStringList live = coordinator->lives().keys();
            for (const QString &id : live)
                coordinator->endCall(id, CallState::EndedBy::you);
            settled = test::requestsSettled();
            coordinator->setToasts(nullptr);
            base.coordinator.reset();
        }
        // Waits still pending end with their timers, and their coroutines finish.
        base.scheduler.reset();
        settled = test::requestsSettled() && settled;
        QSslConfiguration::setDefaultConfiguration(originalTrust);
        QVERIFY(settled);
    }

    CallingDeviceRecord device() const
    {
        CallingDeviceRecord record;
        record.server = api.baseUrl().toString() + u'/';
        record.id = QUuid::fromString(QLatin1StringView(kDeviceId));
        record.credential = QString::fromLatin1(kCredential);
        record.expires_at = QStringLiteral("2099-01-01T00:00:00Z");
        record.quorvel_expires_at = record.expires_at;
        record.line_id = QStringLiteral("L1");
        return record;
    }

    /// The server's record of a call of this computer, without a media room.
    static QJsonObject record(const QString &status, bool acceptedHere = false,
                              const QString &id = QString::fromLatin1(kCallId),
                              const QString &direction = QStringLiteral("inbound"))
    {
        QJsonObject offered = offeredCallJson(id);
        offered.insert(QStringLiteral("direction"), direction);
        offered.insert(QStringLiteral("status"), status);
        offered.insert(QStringLiteral("accepted_here"), acceptedHere);
        return offered;
    }

    /// The record of a call this computer has taken, with its room on the stand-in server.
    QJsonObject call(const QString &status, const QString &id = QString::fromLatin1(kCallId),
                     const QString &direction = QStringLiteral("inbound"),
                     const QString &room = QStringLiteral("call-room")) const
    {
        QJsonObject taken = record(status, true, id, direction);
        taken.insert(QStringLiteral("livekit_url"), media.url().toString());
        taken.insert(QStringLiteral("token"), media.token(QStringLiteral("mac"), room));
        taken.insert(QStringLiteral("room_name"), room);
        taken.insert(QStringLiteral("participant_identity"), QStringLiteral("mac"));
        return taken;
    }

    /// Offers the call to this computer as ringing.
    void offer(const QString &id = QString::fromLatin1(kCallId)) const
    {
        coordinator->offerPart().setOffers(
            {MacCallCoordinator::Offer{id, QStringLiteral("+15551230000"), QStringLiteral("Ann"), QStringLiteral("L1"),
                                       CallBarWords::IncomingPhase::ringing}});
    }

    /// Answers the offered call kCallId with the phone system's side in the room, and waits
    /// until its media has joined. The server then reports it active.
    void answerAndJoin()
    {
        media.addSipParticipant(QStringLiteral("sip-caller"),
                                {{QStringLiteral("sip.callStatus"), QStringLiteral("ringing")}});
        api.route("GET", path(), StubResponse::data(record(QStringLiteral("ringing"))));
        api.route("GET", path(), StubResponse::data(call(QStringLiteral("active"))));
        api.route("POST", path(QStringLiteral("answer")), StubResponse::data(call(QStringLiteral("ringing"))));
        api.route("POST", path(QStringLiteral("hangup")), StubResponse::data(QJsonValue::Null));
        offer();
        await(coordinator->answer(QString::fromLatin1(kCallId)));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("dialing"), kJoinWaitMs);
    }

    /// Calls placed from this computer are created, joined and dialled on the stand-ins: the
    /// phone system's side ("sip-" and the call id) waits in the room, the unnamed one or a named
    /// room of its own with its own tone. `placed` is the id of the last one.
    void placeCallsIn(const QString &room = {}, StubMediaServer::Tone tone = {})
    {
        api.route("POST", QStringLiteral("calls"), [this, room, tone](const RecordedRequest &request) {
            placed = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("call_id")).toString();
            media.addSipParticipant(QStringLiteral("sip-") + placed.toLower(),
                                    {{QStringLiteral("sip.callStatus"), QStringLiteral("dialing")}}, room, tone);
            const QString named = room.isEmpty() ? QStringLiteral("call-room") : room;
            const QString out = QStringLiteral("outbound");
            api.route("POST", path(QStringLiteral("dial"), placed),
                      StubResponse::data(call(QStringLiteral("ringing"), placed, out, named)));
            api.route("POST", path(QStringLiteral("hangup"), placed), StubResponse::data(QJsonValue::Null));
            return StubResponse::data(call(QStringLiteral("preparing"), placed, out, named));
        });
    }
    QString placed;

    /// The media session of a live call.
    LiveKitMediaSession *sessionOf(const QString &id) const
    {
        const auto live = coordinator->lives().value(id);
        return live ? dynamic_cast<LiveKitMediaSession *>(live->media.get()) : nullptr;
    }

    /// The body of the call's one hang-up request.
    QJsonObject hangupBody(const QString &id = QString::fromLatin1(kCallId)) const
    {
        const auto hangups = api.requestsTo("POST", path(QStringLiteral("hangup"), id));
        return hangups.size() == 1 ? QJsonDocument::fromJson(hangups.first().body).object() : QJsonObject();
    }

    std::optional<CallEntry> entry(const QString &id = QString::fromLatin1(kCallId)) const
    {
        for (const CallEntry &entry : coordinator->calls()) {
            if (entry.id == id)
                return entry;
        }
        return std::nullopt;
    }

    QString stateOf(const QString &id = QString::fromLatin1(kCallId)) const
    {
        const auto found = entry(id);
        return found ? found->state.kindName() : QStringLiteral("gone");
    }

    /// The path of a call's request: "calls/<ID>" and an optional tail.
    static QString path(const QString &tail = {}, const QString &id = QString::fromLatin1(kCallId))
    {
        return QStringLiteral("calls/") + id + (tail.isEmpty() ? QString() : u'/' + tail);
    }

    /// Moves the manual clock and lets the queued work it started run.
    void advance(double seconds) const
    {
        scheduler->advance(seconds);
        QCoreApplication::processEvents();
    }
};

// The fixture's call id as the coordinator's lists name it.
inline const QString callId = QString::fromLatin1(CallFixture::kCallId);

} // namespace ostrane::test
