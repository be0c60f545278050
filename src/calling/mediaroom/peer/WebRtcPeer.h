#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace ostrane {

/// One WebRTC peer connection: a GStreamer pipeline around one webrtcbin, with Opus audio in
/// either direction and data channels. Owned and driven on the main thread; everything that
/// webrtcbin reports on its own threads arrives here as a queued call. No GStreamer type leaves
/// this class.
class WebRtcPeer : public QObject
{
    Q_OBJECT
public:
    enum class State { New, Connecting, Connected, Disconnected, Failed, Closed };
    Q_ENUM(State)

    struct Options {
        QStringList stunServers; // stun://host:port
        QStringList turnServers; // turn(s)://user:pass@host:port?transport=…
        bool relayOnly = false;
        bool loopbackCandidates = false; // also gather on 127.0.0.1 (peer on this machine)
        /// Element chain that plays received audio (one stream decoded, or the mix of several,
        /// 16 kHz mono, resampled for the chain when it asks for another rate), in gst-launch
        /// syntax.
        QString playback = QStringLiteral("autoaudiosink");
        /// When set, what is played of the received streams passes an echo probe of this name on its
        /// way to the playback chain, so that the echo canceller of a capture chain
        /// (addAudioSource) in another peer of this process can take it out of the
        /// microphone's sound.
        QString echoProbe;
        /// Refuses the data sections of remote offers (the remote side's channels, which nothing
        /// here reads), unless an offer holds nothing else: no SCTP association, whose timer
        /// thread wakes every 10 ms, runs for them.
        bool declineData = false;
        /// Reads the audio-level header extension of every received packet (remoteLevelIndication);
        /// off, received packets are not parsed for it.
        bool readLevelIndication = false;
    };

    explicit WebRtcPeer(Options options, QObject *parent = nullptr);
    ~WebRtcPeer() override;

    /// Adds a send-only Opus stream fed by the capture chain (gst-launch syntax, one source
    /// element and its properties). With an echo probe's name, the captured sound goes through
    /// echo cancellation (against what that probe plays) and noise suppression. Returns the
    /// track id that the SDP names for it. Each stream has a media section of its own; one added
    /// in place of a stopped stream (setSendActive) leaves the old section inactive.
    QString addAudioSource(const QString &capture, const QString &echoProbe = {});
    /// Silences the audio of the stream added last without stopping it.
    void setSendMuted(bool muted);
    /// Stops or restarts sending the stream of that track id, which the next offers show as
    /// inactive or sending. webrtcbin 1.22 cannot change the direction of a negotiated media
    /// section, so it keeps the one first agreed on and only the descriptions on the wire change
    /// (see setRemoteDescription): a stream stopped in an offer that went out is not started
    /// again, a new one is added in its place.
    void setSendActive(const QString &trackId, bool active);
    void createDataChannel(const QString &label, bool ordered, int maxRetransmits = -1);
    /// Sends on an open channel; false when the channel is unknown or not open (yet).
    bool sendData(const QString &label, const QByteArray &data);
    bool isChannelOpen(const QString &label) const;

    void createOffer();
    /// Applies the remote description; an offer is answered (localDescription follows). One
    /// that webrtcbin cannot take safely (SdpCheck) is refused: false, with the reason.
    /// A media section whose direction changed since it was first negotiated reaches webrtcbin
    /// with its first direction (webrtcbin 1.22 refuses any change), while our answer shows it
    /// inactive when the remote side made it so. When a section comes back from inactive,
    /// remoteAudio follows once its media flows again.
    bool setRemoteDescription(const QString &type, const QString &sdp, QString *refusal = nullptr);
    void addRemoteCandidate(int mline, const QString &candidate);

    /// Asks for the connection's statistics; statsReady follows with entry id → members.
    void requestStats();

    State state() const { return m_state; }
    /// The audio level that the last received packet carried in its audio-level header
    /// extension (RFC 6464: 0 is the loudest, 127 silence), or −1 before any or when the peer was
    /// not made to read it (Options::readLevelIndication).
    int remoteLevelIndication() const;

Q_SIGNALS:
    void localDescription(const QString &type, const QString &sdp);
    /// A local candidate of the media section at index mline, whose media id is mid.
    void localCandidate(int mline, const QString &mid, const QString &candidate);
    void stateChanged(ostrane::WebRtcPeer::State state);
    /// Media of a remote audio stream started to flow and is being played.
    void remoteAudio(const QString &mid, quint32 ssrc);
    void dataReceived(const QString &label, const QByteArray &data);
    void channelOpened(const QString &label);
    void statsReady(const QVariantMap &entries);
    /// A level element in the playback chain measured the received audio (RMS, dBFS).
    void levelMeasured(double rmsDb);
    /// A step asked of the peer could not be taken: no offer or answer made, a chain or a data
    /// channel not built.
    void failed(const QString &reason);
    /// An element of the running pipeline failed (the sound server lost, a device gone): the
    /// peer carries no more audio.
    void pipelineFailed(const QString &reason);

    // internal hand-off from webrtcbin's thread
    void localDescriptionMade(const QString &type, const QString &sdp);

private:
    struct Native;
    friend struct Native;
    void setState(State state);
    /// Takes a sink's changed delay into the pipeline's latency.
    void recalculateLatency();
    void publishLocal(const QString &type, const QString &sdp);
    /// The remote offer as webrtcbin is to take it, with the data sections to refuse declined.
    QString declineData(const QString &offer);

    std::unique_ptr<Native> d;
    State m_state = State::New;
    QString m_localSdp; // the last local description, as sent
    QHash<QString, QString> m_heldDirection; // mid → the remote direction webrtcbin holds
    QHash<QString, QString> m_remoteDirection; // mid → the remote side's latest direction
    bool m_declineData = false;
    QHash<QString, QString> m_declined; // mid → the m= line offered for a refused data section
    QSet<int> m_declinedIndexes; // their media-section indexes
    int m_bundleIndex = 0; // the index of the section whose transport the bundle shares
};

} // namespace ostrane
