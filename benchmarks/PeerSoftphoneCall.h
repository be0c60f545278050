#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/// A call on loopback between two copies of a peer softphone, the command-line SIP client
/// linphonec (Debian's linphone-cli): each with a home and configuration of its own, audio
/// through the given sound server (its default microphone, each side a speaker of its own), Opus
/// first. The callee answers by itself. What an active call of ours is measured beside.
class PeerSoftphoneCall
{
public:
    /// What the peer's call does beside coding and sending the sound.
    struct Duty {
        bool echoCancellation = true;
        /// The highest audio rate each side asks the other's Opus encoder for (the codec's
        /// `maxplaybackrate`), Hz; 0 for the codec's full 48 kHz.
        int opusPlaybackRate = 0;
    };

    /// The client's program, empty when it is not installed.
    static QString program();

    /// callerSpeaker, calleeSpeaker: the sound server's speakers on which each side plays what
    /// it hears, by their descriptions (the client names devices by them).
    PeerSoftphoneCall(QString soundServer, Duty duty, QString callerSpeaker, QString calleeSpeaker);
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
    Duty m_duty;
    std::unique_ptr<Client> m_callee;
    std::unique_ptr<Client> m_caller;
};
