/*
 * Runs two linphonec processes and steers them by text: commands go to their standard input, and
 * progress is read from what they print. startClient() gives each a temporary home, ports and a
 * configuration file before launching it. start() brings up the callee, then the caller, dials the
 * callee's SIP port and watches both outputs until the call stands. The destructor ends both
 * processes, and their homes go with them.
 */
#include "PeerSoftphoneCall.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUdpSocket>

namespace {

constexpr auto clientName = "linphonec";
// Applies to each client's launch and again to the connecting of the call, so start() may take
// about three times this long.
constexpr int startMs = 10000;

/// A UDP port that is free on loopback now, with the next one free too when asked (RTP and
/// RTCP); 0 when none was found.
quint16 freeUdpPort(bool pair)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Binding to port 0 lets the system pick a free port; the socket closes on return, which
        // frees it for the client.
        QUdpSocket first;
        if (!first.bind(QHostAddress::LocalHost, 0))
            continue;
        const quint16 port = first.localPort();
        if (!pair)
            return port;
        // RTP customarily takes an even port and RTCP the odd one after it: 40000 goes on to a
        // test of 40001, while 40001 itself is passed over.
        if (port % 2 != 0 || port == 65534)
            continue;
        // The first socket is still bound here, so both ports are known to be free at the same
        // moment.
        QUdpSocket second;
        if (second.bind(QHostAddress::LocalHost, quint16(port + 1)))
            return port;
    }
    return 0;
}

} // namespace

// Members are destroyed in reverse order, so the process object is gone before the home folder it
// works in is deleted.
struct PeerSoftphoneCall::Client {
    explicit Client(QString speaker)
        : speaker(std::move(speaker))
    {
    }
    QString speaker;
    QTemporaryDir home;
    QProcess process;
    QByteArray output;
    quint16 sipPort = 0;
};

QString PeerSoftphoneCall::program()
{
    return QStandardPaths::findExecutable(QString::fromLatin1(clientName));
}

PeerSoftphoneCall::PeerSoftphoneCall(QString soundServer, Duty duty, QString callerSpeaker, QString calleeSpeaker)
    : m_soundServer(std::move(soundServer))
    , m_duty(duty)
    , m_callee(std::make_unique<Client>(std::move(calleeSpeaker)))
    , m_caller(std::make_unique<Client>(std::move(callerSpeaker)))
{
}

PeerSoftphoneCall::~PeerSoftphoneCall()
{
    stop(*m_caller);
    stop(*m_callee);
}

// Zero while the caller is not running.
qint64 PeerSoftphoneCall::callerPid() const
{
    return m_caller->process.processId();
}

bool PeerSoftphoneCall::startClient(Client &client, bool answers, QString *problem)
{
    client.sipPort = freeUdpPort(false);
    const quint16 rtpPort = freeUdpPort(true);
    if (!client.home.isValid() || client.sipPort == 0 || rtpPort == 0) {
        *problem = QStringLiteral("no home folder or no free port for the peer softphone");
        return false;
    }
    // Its call history database lives here; without the folder it only complains.
    QDir(client.home.path()).mkpath(QStringLiteral(".local/share/linphone"));
    const QString configPath = client.home.filePath(QStringLiteral("linphonerc"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)) {
        *problem = QStringLiteral("cannot write the peer softphone's configuration");
        return false;
    }
    // Opus's own parameters (RFC 7587) for a narrower band than its 48 kHz, beside the client's
    // default in-band FEC.
    const QString opusParameters = m_duty.opusPlaybackRate > 0
        ? u"recv_fmtp=useinbandfec=1;maxplaybackrate=%1;sprop-maxcapturerate=%1\n"_qs.arg(m_duty.opusPlaybackRate)
        : QString();
    // Each arg() fills the lowest marker left, so the values follow the numbers, not the places:
    // %5 stands before %4 in the text. The speaker goes in last, so a percent sign in its
    // description is not taken for a marker. A playback rate of 16000 adds a line with
    // maxplaybackrate=16000 and sprop-maxcapturerate=16000; a rate of 0 adds nothing.
    config.write(QStringLiteral("[sip]\nsip_port=%1\nsip_tcp_port=0\nsip_tls_port=0\n"
                                "[rtp]\naudio_rtp_port=%2\naudio_jitt_comp=60\n"
                                "[sound]\nechocancellation=%3\nplayback_dev_id=PulseAudio Unknown: %5\n"
                                "[video]\nenabled=0\ncapture=0\ndisplay=0\n"
                                "[audio_codec_0]\nmime=opus\nrate=48000\nchannels=2\nenabled=1\n%4")
                     .arg(client.sipPort)
                     .arg(rtpPort)
                     .arg(m_duty.echoCancellation ? 1 : 0)
                     .arg(opusParameters)
                     .arg(client.speaker)
                     .toUtf8());
    config.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the client's files in the temporary folder, away from the settings of whoever runs the
    // benchmark.
    environment.insert(QStringLiteral("HOME"), client.home.path());
    environment.insert(QStringLiteral("PULSE_SERVER"), m_soundServer);
    client.process.setProcessEnvironment(environment);
    client.process.setWorkingDirectory(client.home.path());
    // Both streams land in one buffer, so start() finds its phrase whichever of them carries it.
    client.process.setProcessChannelMode(QProcess::MergedChannels);
    // The handler also runs inside waitForReadyRead(), so no event loop is needed. It holds a
    // reference to the client, which stays put because it lives behind a unique_ptr.
    QObject::connect(&client.process, &QProcess::readyRead, &client.process,
                     [&client] { client.output += client.process.readAll(); });
    QStringList arguments{QStringLiteral("-c"), configPath, QStringLiteral("-d"), QStringLiteral("0")};
    if (answers)
        arguments.append(QStringLiteral("-a"));
    client.process.start(program(), arguments);
    if (!client.process.waitForStarted(startMs)) {
        *problem = QStringLiteral("the peer softphone did not start");
        return false;
    }
    return true;
}

bool PeerSoftphoneCall::start(QString *problem)
{
    // The callee has to be launched first, as the caller dials the port chosen for it. On failure,
    // a client already running is left to the destructor.
    if (!startClient(*m_callee, true, problem) || !startClient(*m_caller, false, problem))
        return false;
    m_caller->process.write(QStringLiteral("call sip:callee@127.0.0.1:%1\n").arg(m_callee->sipPort).toUtf8());
    const QDeadlineTimer deadline(startMs);
    const QByteArray established("Media streams established");
    while (!deadline.hasExpired()) {
        // Short waits in turn, so a silent client holds up reading the other by 50 ms at most. The
        // whole output is searched each time because the phrase may arrive in pieces.
        m_caller->process.waitForReadyRead(50);
        m_callee->process.waitForReadyRead(50);
        if (m_caller->output.contains(established) && m_callee->output.contains(established))
            return true;
    }
    *problem = QStringLiteral("the peer softphones' call did not connect:\n%1")
                   .arg(QString::fromUtf8(m_caller->output.right(2000)));
    return false;
}

void PeerSoftphoneCall::stop(Client &client)
{
    // Also covers a client that never started.
    if (client.process.state() == QProcess::NotRunning)
        return;
    // Ends the call, then the program. A client that has not left after 3 s is killed, and the
    // second wait collects it.
    client.process.write("terminate\nquit\n");
    if (!client.process.waitForFinished(3000)) {
        client.process.kill();
        client.process.waitForFinished(2000);
    }
}
