/*
 * Makes a throwaway certificate authority and a loopback server certificate signed by it, using
 * the openssl command, and loads them as Qt objects. shared() and untrusted() each build one set
 * on first use and keep it for the process; a folder given to keepIn() lets later runs reuse the
 * shared files. A failing step ends the process through qFatal.
 */
#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace ostrane::test {

namespace {

void runOpenSsl(const QString &workingDir, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is also false when openssl cannot be started. The merged channels put its
    // error output into the fatal message.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("openssl %s failed: %s", qPrintable(arguments.join(u' ')), process.readAll().constData());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

// The folder is read once, on the first call, so keepIn() has to come before it to have an effect.
const TestCertificates &TestCertificates::shared()
{
    static const TestCertificates certificates(keptFolder());
    return certificates;
}

// Gets a temporary folder and so a different authority: a client that trusts only the shared one
// rejects this server.
const TestCertificates &TestCertificates::untrusted()
{
    static const TestCertificates certificates{QString()};
    return certificates;
}

QString &TestCertificates::keptFolder()
{
    static QString folder;
    return folder;
}

void TestCertificates::keepIn(const QString &folder)
{
    keptFolder() = folder;
}

TestCertificates::TestCertificates(const QString &folder)
    : m_folder(folder)
{
    if (m_folder.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        m_folder = m_temporary->path();
    }
    if (!QDir().mkpath(m_folder))
        qFatal("cannot make %s", qPrintable(m_folder));
    // The three files belong together, so if one is missing the whole set is made anew. ca.key is
    // not checked because it is needed only for signing in make().
    if (!QFile::exists(caFile()) || !QFile::exists(serverCertificateFile()) || !QFile::exists(serverKeyFile()))
        make();
    m_ca = QSslCertificate(readFile(caFile()), QSsl::Pem);
    m_server = QSslCertificate(readFile(serverCertificateFile()), QSsl::Pem);
    m_serverKey = QSslKey(readFile(serverKeyFile()), QSsl::Ec, QSsl::Pem);
}

void TestCertificates::make() const
{
    QFile extensions(m_folder + QStringLiteral("/server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        qFatal("cannot write certificate extensions");
    extensions.write("basicConstraints=CA:FALSE\n"
                     "keyUsage=digitalSignature\n"
                     "extendedKeyUsage=serverAuth\n"
                     "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n");
    // Closing writes the buffered text to disk before openssl reads the file.
    extensions.close();

    // P-256 keys: an RSA key's prime search costs a few tenths of a second of processor time,
    // twice in every test process that serves HTTPS, and each handshake signs with it.
    const auto args = [](const char *line) { return QString::fromLatin1(line).split(u' '); };
    runOpenSsl(
        m_folder,
        args("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=Ostrane-Test-CA "
             "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign "
             "-keyout ca.key -out ca.pem"));
    runOpenSsl(m_folder,
               args("req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 "
                    "-keyout server.key -out server.csr"));
    // Runs last because it needs the authority and the request from the two steps before. The
    // extensions come from server.ext, as x509 does not copy them from a request by default.
    runOpenSsl(m_folder,
               args("x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                    "-extfile server.ext -out server.pem"));
}

} // namespace ostrane::test
