#pragma once

#include "CallFixture.h"
#include "support/coordinator/ActiveCallList.h"

#include <QJsonArray>

#include <algorithm>
#include <memory>

namespace ostrane::test {

/// Ids of further calls of this computer in the call-control tests.
inline const QString otherCallId = QStringLiteral("1C6B8E2A-9D4F-4A3B-8E7C-5F2A1B0C9D8E");
inline const QString thirdCallId = QStringLiteral("2D7C9F3B-0E5A-4B4C-9F8D-6A3B2C1D0E9F");

/// A CallFixture whose main call is answered, joined and active, with helpers for the
/// call-control tests: further calls of this computer that need no media, error answers and
/// request bodies.
struct ControlFixture : CallFixture {
    ControlFixture()
    {
        answerAndJoin();
        media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
        QTRY_COMPARE(stateOf(), QStringLiteral("active"));
        // The server confirms it, so later answers for its record take the place of this one.
        advance(2);
        QTRY_VERIFY(coordinator->lives().value(QString::fromLatin1(kCallId))->confirmed);
    }

    ~ControlFixture()
    {
        // Every call still here hangs up, and the stand-in has answered each before it goes.
        const QStringList live = coordinator->lives().keys();
        for (const QString &id : live)
            coordinator->endCall(id, CallState::EndedBy::you);
        for (const QString &id : live)
            QTRY_VERIFY(!api.requestsTo("POST", path(QStringLiteral("hangup"), id)).isEmpty());
        QVERIFY(test::requestsSettled());
    }

    /// Another active call of this computer, with its own client on the stand-in API and no
    /// media session (the stand-in media server takes one participant).
    void addCall(const QString &id, const QString &name, std::optional<QString> consultFor = std::nullopt)
    {
        auto lives = coordinator->lives();
        lives.insert(
            id,
            std::make_shared<MacCallCoordinator::LiveCall>(
                id, APIClient(ServerAddress::parse(api.baseUrl().toString(), true), QString::fromLatin1(kCredential))));
        coordinator->setLives(std::move(lives));
        coordinator->setCalls(withActiveCall(coordinator->calls(), id, name, std::move(consultFor)));
        api.route("POST", path(QStringLiteral("hangup"), id), StubResponse::data(QJsonValue::Null));
    }

    /// Levels in dBFS: what counts as heard, as silence, and the two far sides' tones (the
    /// fixture's caller plays at 0.4, about −11 dBFS; a further call's side at 0.1, about −23).
    static constexpr double kAudible = -40;
    static constexpr double kSilent = -90;
    static constexpr double kCallerLevel = -11;
    static constexpr double kFurtherLevel = -23;
    static constexpr StubMediaServer::Tone kFurtherTone{660, 0.1};

    /// The levels this computer plays from now on of each stream a call receives, in order.
    std::shared_ptr<QList<double>> playedOf(const QString &id)
    {
        auto levels = std::make_shared<QList<double>>();
        if (LiveKitMediaSession *session = sessionOf(id)) {
            QObject::connect(&session->room(), &MediaRoom::remoteAudioLevel, &toasts,
                             [levels](double db) { levels->append(db); });
        }
        return levels;
    }

    /// A far side as loud as the caller, so that the two together play louder than either.
    static constexpr StubMediaServer::Tone kEqualTone{660, 0.4};
    /// Two far sides of `kCallerLevel` heard at once: 3 dB louder than one.
    static constexpr double kBothLevel = kCallerLevel + 3;

    /// Some level played was within 3 dB of `around`: the far side of that tone was heard.
    static bool played(const QList<double> &levels, double around)
    {
        return std::any_of(levels.cbegin(), levels.cend(), [around](double db) { return qAbs(db - around) <= 3; });
    }

    /// Some level played was at least `level`.
    static bool playedAtLeast(const QList<double> &levels, double level)
    {
        return std::any_of(levels.cbegin(), levels.cend(), [level](double db) { return db >= level; });
    }

    /// Places a further call from this computer to `to`, holding the fixture's call first, with
    /// the far side in a room of its own, and waits until that side has answered it.
    void consult(const QString &to, const QString &name, const QString &room, StubMediaServer::Tone tone = kFurtherTone)
    {
        placeCallsIn(room, tone);
        api.route("POST", path(QStringLiteral("hold")), StubResponse::data(call(QStringLiteral("active"))));
        await(coordinator->addCall(to, CallParty{name, {}, {}}));
        QVERIFY(entry()->isHeld());
        QTRY_VERIFY(!placed.isEmpty());
        // Dialing until the far side's room is joined, then ringing: on a quick machine the first
        // is over before a look.
        QTRY_VERIFY_WITH_TIMEOUT(stateOf(placed) == u"dialing" || stateOf(placed) == u"ringing", kJoinWaitMs);
        media.setSipAttributeOf(QStringLiteral("sip-") + placed.toLower(), QStringLiteral("sip.callStatus"),
                                QStringLiteral("active"));
        QTRY_COMPARE(stateOf(placed), QStringLiteral("active"));
    }

    /// The server's error answer with a code and a message.
    static StubResponse apiError(int status, const QString &code = QStringLiteral("refused"),
                                 const QString &message = QStringLiteral("Not allowed."))
    {
        return StubResponse::json(
            status,
            QJsonObject{{QStringLiteral("error"),
                         QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}});
    }

    /// The JSON bodies of the requests that reached the stand-in.
    QList<QJsonObject> bodies(const QByteArray &method, const QString &requestPath) const
    {
        QList<QJsonObject> found;
        for (const RecordedRequest &request : api.requestsTo(method, requestPath))
            found.append(QJsonDocument::fromJson(request.body).object());
        return found;
    }

    /// The transfer state of a call's active entry: "pending", "unconfirmed", … or "".
    QString transferOf(const QString &id = QString::fromLatin1(kCallId)) const
    {
        const auto found = entry(id);
        const auto *active = found ? found->state.as<CallState::Active>() : nullptr;
        if (!active || !active->transfer)
            return {};
        switch (*active->transfer) {
        case CallState::Transfer::pending:
            return QStringLiteral("pending");
        case CallState::Transfer::unconfirmed:
            return QStringLiteral("unconfirmed");
        case CallState::Transfer::merging:
            return QStringLiteral("merging");
        case CallState::Transfer::dropping:
            return QStringLiteral("dropping");
        case CallState::Transfer::dropUnconfirmed:
            return QStringLiteral("dropUnconfirmed");
        }
        return {};
    }

    /// A finished call's end: whether it was transferred; none while it is not finished.
    std::optional<bool> transferredEnd(const QString &id = QString::fromLatin1(kCallId)) const
    {
        const auto found = entry(id);
        if (!found)
            return std::nullopt;
        if (const auto *ending = found->state.as<CallState::Ending>())
            return ending->transferred;
        if (const auto *ended = found->state.as<CallState::Ended>())
            return ended->transferred;
        return std::nullopt;
    }
};

} // namespace ostrane::test
