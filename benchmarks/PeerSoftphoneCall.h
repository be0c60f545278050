#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/// A call on loopback between two copies of a peer softphone, the command-line SIP client
/// linphonec (Debian's linphone-cli): each with a home and configuration of its own, echo
/// cancellation on, audio through the given sound server (its default devices), Opus first. The
/// callee answers by itself. What an active call of ours is measured beside.
class PeerSoftphoneCall
{
public:
    /// The client's program, empty when it is not installed.
    static QString program();

    explicit PeerSoftphoneCall(QString soundServer);
    ~PeerSoftphoneCall();

    PeerSoftphoneCall(const PeerSoftphoneCall &) = delete;
    PeerSoftphoneCall &operator=(const PeerSoftphoneCall &) = delete;

    /// Starts both clients and places the call; true once its media streams are established
    /// on both sides, else false with the reason.
    bool start(QString *problem);
    /// The calling client's process.
    qint64 callerPid() const;

private:
    struct Client;
    bool startClient(Client &client, bool answers, QString *problem);
    void stop(Client &client);

    QString m_soundServer;
    std::unique_ptr<Client> m_callee;
    std::unique_ptr<Client> m_caller;
};
