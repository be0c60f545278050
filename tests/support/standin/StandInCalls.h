#pragma once

#include "support/StubApiServer.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ostrane::test {

class StandInAccount;
class StubMediaServer;
class StubRealtimeServer;

/// The calling side of the stand-in provider: this computer's calling endpoint (registration,
/// renewal, realtime grants), its calls and their media rooms. A placed call is answered by the
/// room's SIP participant, which plays a tone and hears the app; an incoming call is offered
/// through the realtime channel. A finished call goes into the account's history.
class StandInCalls : public QObject
{
    Q_OBJECT

public:
    StandInCalls(StandInAccount &account, StubRealtimeServer &realtime, StubMediaServer &media,
                 QObject *parent = nullptr);

    /// The answer to a calling request, or none when the request is not the calling side's.
    std::optional<StubResponse> answer(const RecordedRequest &request);

    /// Offers a new incoming call from the number to this computer. Returns its id.
    QString offerCall(const QString &fromNumber, const QString &fromLabel = {});
    /// Names the rooms at another address in the call records (a front before the media server).
    void setRoomAddress(const QUrl &address) { m_roomAddress = address; }
    /// Offers `count` calls, from +14805550000 on, spread evenly over `seconds` (the first at
    /// once): a storm of offers, as a queue's rush or a broken server makes.
    void offerStorm(int count, double seconds);
    /// Ends the current call from the far side. False when there is none.
    bool hangUpFromFar();
    /// Tells the app that the tenant's data of these kinds changed.
    void publishTenantChanged(const QStringList &kinds);

    /// One line each about the calls (id, status, direction), how many calls the history
    /// holds, what the far side hears (dBFS) and the keypad digits it received.
    QStringList describe() const;

Q_SIGNALS:
    void changed(const QString &what);

private:
    StubResponse registerEndpoint(const RecordedRequest &request);
    StubResponse grant(const QString &channel);
    StubResponse placeCall(const RecordedRequest &request);
    /// The app joined the placed call's room: the far side rings there, then answers.
    StubResponse dial(const QString &id);
    StubResponse callAction(const QString &id, const QString &action, const RecordedRequest &request);
    /// The record with the room's address and a join token, for the computer that took it.
    QJsonObject withRoom(QJsonObject call) const;
    void setStatus(const QString &id, const QString &status);
    /// Writes the call into the history and ends it. The id is a copy: the current call's id,
    /// which this clears, may be what it was given.
    void finish(QString id, const QString &reason);
    void notify(const QString &id);
    QString endpointChannel() const;

    StandInAccount &m_account;
    StubRealtimeServer &m_realtime;
    StubMediaServer &m_media;
    QString m_endpointId;
    QString m_lineId;
    /// The number of the line as the far side sees it: its caller ID.
    QString m_lineNumber;
    QUrl m_roomAddress;
    QHash<QString, QJsonObject> m_calls;
    QString m_current;
    int m_nextToken = 1;
};

} // namespace ostrane::test
