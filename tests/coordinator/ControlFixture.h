#pragma once

#include "CallFixture.h"

#include <QJsonArray>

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
        QTest::qWait(100);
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
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto calls = CallList::reduce(
            coordinator->calls(),
            CallList::Add{id, QStringLiteral("+15550101"), false, CallParty{name, {}, {}}, std::move(consultFor)}, now);
        for (const CallEvent &event : {CallEvent::created(id), CallEvent::connected(id), CallEvent::answered(id, now)})
            calls = CallList::reduce(calls, CallList::Event{event}, now);
        coordinator->setCalls(std::move(calls));
        api.route("POST", path(QStringLiteral("hangup"), id), StubResponse::data(QJsonValue::Null));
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
