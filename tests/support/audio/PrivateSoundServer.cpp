/*
 * Runs a PulseAudio daemon whose socket, home and runtime folder lie in a temporary folder, and
 * acts on it through short runs of pactl. Construction blocks until the daemon answers or a
 * problem text is set. Devices are modules loaded into the daemon, and their indexes are what
 * remove() takes. No list of devices or streams is kept here: each question goes to the daemon
 * afresh. Kill, restart and suspend act on the process itself.
 */
#include "support/audio/PrivateSoundServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

#include <csignal>

namespace ostrane::test {

namespace {

// A device description as a module argument: the property list is itself quoted.
QString described(const QString &key, const QString &description)
{
    // For "sink_properties" and "Desk" this gives sink_properties="device.description='Desk'". The
    // double quotes are for the module's arguments and the single ones for the property list, so a
    // description must hold neither.
    return key + u"=\"device.description='"_qs + description + u"'\""_qs;
}

} // namespace

PrivateSoundServer::PrivateSoundServer(Scope scope)
{
    start(scope);
}

void PrivateSoundServer::start(Scope scope)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (daemon.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        m_problem = QStringLiteral("pulseaudio or pactl is not installed");
        return;
    }
    const QString script = m_dir.filePath(QStringLiteral("server.pa"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) {
        m_problem = QStringLiteral("cannot write the server's start-up script");
        return;
    }
    // This socket is the daemon's only way in, and its path must stay the one address() builds.
    // Anonymous access lets clients connect without sharing the daemon's cookie, which lies in its
    // private home.
    file.write("load-module module-native-protocol-unix auth-anonymous=1 socket="
               + m_dir.filePath(u"native"_qs).toUtf8() + "\n");
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    // An earlier server with Scope::processDefault may have set this in the test process, and the
    // daemon would inherit it.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    // No bus and no display: the daemon would claim its bus name (one per bus, so parallel tests
    // would collide) or start a bus for the display.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), u"unix:path="_qs + m_dir.filePath(u"no-bus"_qs));
    environment.remove(QStringLiteral("DISPLAY"));
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    // Staying in the foreground makes m_daemon the daemon itself, which suspend() and kill() rely
    // on to signal the right process. An idle time of -1 keeps it alive while no client is
    // connected, as between two pactl runs. With -n the default script is not loaded, so only the
    // script above decides what it offers.
    m_daemon.start(daemon,
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"), QStringLiteral("-n"),
                    QStringLiteral("-F"), script});
    if (!m_daemon.waitForStarted(5000)) {
        m_problem = QStringLiteral("pulseaudio did not start");
        return;
    }
    // Ready once pactl reaches it.
    const QDeadlineTimer deadline(10000);
    // The deadline is checked between tries, and a try can take pactl's full 5 s, so the wait may
    // run somewhat past 10 s.
    while (!deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        if (pactl({QStringLiteral("info")})) {
            m_running = true;
            // Set only once the server has answered, so a failed start leaves the process's
            // setting as it was.
            if (scope == Scope::processDefault)
                qputenv("PULSE_SERVER", address().toUtf8());
            return;
        }
        QThread::msleep(50);
    }
    m_problem = QStringLiteral("pulseaudio did not answer");
}

PrivateSoundServer::~PrivateSoundServer()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        // A process stopped by SIGSTOP does not act on SIGTERM until it continues, so without this
        // a suspended server would sit out the 5 s and be killed.
        suspend(false);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(2000);
        }
    }
}

QString PrivateSoundServer::address() const
{
    return u"unix:"_qs + m_dir.filePath(u"native"_qs);
}

void PrivateSoundServer::kill()
{
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

bool PrivateSoundServer::restart()
{
    kill();
    // start() only ever sets this to true, so a failed restart would otherwise still report a
    // running server.
    m_running = false;
    // The address depends only on m_dir and does not change, so a PULSE_SERVER set by the first
    // start still fits and need not be set again.
    start(Scope::ownAddressOnly);
    return m_running;
}

bool PrivateSoundServer::suspend(bool suspended)
{
    // The state is checked first because processId() is 0 without a process, and signalling
    // process 0 would reach the test's whole process group. The leading :: picks the system call
    // over the member kill().
    return m_daemon.state() == QProcess::Running
        && ::kill(pid_t(m_daemon.processId()), suspended ? SIGSTOP : SIGCONT) == 0;
}

int PrivateSoundServer::addSpeaker(const QString &name, const QString &description)
{
    return load(QStringLiteral("module-null-sink"),
                {u"sink_name="_qs + name, described(QStringLiteral("sink_properties"), description)});
}

int PrivateSoundServer::addMicrophone(const QString &name, const QString &description, int frequency)
{
    return load(QStringLiteral("module-sine-source"),
                {u"source_name="_qs + name, described(QStringLiteral("source_properties"), description),
                 u"frequency="_qs + QString::number(frequency)});
}

int PrivateSoundServer::addSteadyMicrophone(const QString &name, const QString &description, int frequency)
{
    // For "mic" the chain is a null sink "mic_feed", a sine played into it, and "mic" recording
    // "mic_feed.monitor". Each module names the one before, so the order matters. The index
    // returned is the last module's: remove() with it takes the microphone away and leaves the
    // feed and its sine loaded.
    const QString feed = name + u"_feed"_qs;
    if (addSpeaker(feed, description + u" (feed)"_qs) < 0
        || load(QStringLiteral("module-sine"), {u"sink="_qs + feed, u"frequency="_qs + QString::number(frequency)}) < 0)
        return -1;
    return load(QStringLiteral("module-remap-source"),
                {u"source_name="_qs + name, u"master="_qs + feed + u".monitor"_qs,
                 described(QStringLiteral("source_properties"), description)});
}

bool PrivateSoundServer::remove(int module) const
{
    return pactl({QStringLiteral("unload-module"), QString::number(module)}).has_value();
}

bool PrivateSoundServer::setDefaultSpeaker(const QString &name) const
{
    return pactl({QStringLiteral("set-default-sink"), name}).has_value();
}

bool PrivateSoundServer::setDefaultMicrophone(const QString &name) const
{
    return pactl({QStringLiteral("set-default-source"), name}).has_value();
}

int PrivateSoundServer::load(const QString &module, const QStringList &arguments) const
{
    bool ok = false;
    // pactl prints the new module's index, so "23\n" becomes 23. A failed run becomes an empty
    // string, which is no number and so ends as -1.
    const int index =
        pactl(QStringList{QStringLiteral("load-module"), module} + arguments).value_or(QString()).trimmed().toInt(&ok);
    return ok ? index : -1;
}

QStringList PrivateSoundServer::streamDevices(const QString &streams, const QString &devices)
{
    // "list short" rows are tab-separated: a stream's second field is its device's index.
    const auto rows = [this](const QString &what) {
        QList<QStringList> all;
        // Rows with fewer than two fields are dropped, among them the empty one after the last
        // newline, so at(0) and at(1) below are valid. A failed pactl gives no rows.
        for (const QString &line : pactl({u"list"_qs, u"short"_qs, what}).value_or(QString()).split(u'\n')) {
            if (const QStringList fields = line.split(u'\t'); fields.size() > 1)
                all.append(fields);
        }
        return all;
    };
    QHash<QString, QString> names;
    for (const QStringList &device : rows(devices))
        names.insert(device.at(0), device.at(1));
    QStringList used;
    // With a device row "0, desk" and a stream row "5, 0", the entry is "desk". A stream whose
    // device is not in the list gives an empty string, so there is still one entry a stream.
    for (const QStringList &stream : rows(streams))
        used.append(names.value(stream.at(1)));
    return used;
}

std::optional<QString> PrivateSoundServer::pactl(const QStringList &arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("pactl"), QStringList{u"--server="_qs + address()} + arguments);
    // A suspended server does not answer, so a call against it takes the full 5 s and then counts
    // as failed.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<double> PrivateSoundServer::recordLevel(const QString &source, int milliseconds) const
{
    QProcess recorder;
    recorder.start(QStringLiteral("parec"),
                   {u"--server="_qs + address(), u"--device="_qs + source, QStringLiteral("--raw"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"), QStringLiteral("--rate=16000"),
                    QStringLiteral("--latency-msec=20")});
    if (!recorder.waitForStarted(5000))
        return std::nullopt;
    QByteArray pcm;
    const QDeadlineTimer deadline(milliseconds);
    // parec records until it is ended, so the clock decides the length, and the time parec needs
    // to connect counts towards it.
    while (!deadline.hasExpired()) {
        recorder.waitForReadyRead(20);
        pcm += recorder.readAllStandardOutput();
    }
    recorder.kill();
    recorder.waitForFinished(2000);
    // The first tenth of a second holds the stream's start, not the level.
    pcm = pcm.mid(3200);
    // Those 3200 bytes are 0.1 s of 16000 two-byte samples a second. A recording no longer than
    // that leaves no samples and gives no level.
    const qsizetype samples = pcm.size() / 2;
    if (samples == 0)
        return std::nullopt;
    double sum = 0;
    const auto *data = reinterpret_cast<const qint16 *>(pcm.constData());
    for (qsizetype i = 0; i < samples; ++i)
        sum += double(data[i]) * double(data[i]);
    // Dividing by 32768 makes full scale 1: a steady sample value of 3277 gives about 0.1, which
    // is -20 dBFS. Pure silence has no logarithm and is reported as -200.
    const double rms = std::sqrt(sum / double(samples)) / 32768.0;
    return rms > 0 ? 20.0 * std::log10(rms) : -200.0;
}

} // namespace ostrane::test
