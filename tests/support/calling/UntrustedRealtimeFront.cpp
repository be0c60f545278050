/*
 * Runs a loopback TLS server with the test certificate and builds client options that point at it.
 * Call listen() before options(), which reads the port the server was given.
 */
#include "support/calling/UntrustedRealtimeFront.h"

#include "support/TestCertificates.h"

namespace ostrane::test {

UntrustedRealtimeFront::UntrustedRealtimeFront(QObject *parent)
    : QObject(parent)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(TestCertificates::shared().serverCertificate());
    tls.setPrivateKey(TestCertificates::shared().serverKey());
    m_server.setSslConfiguration(tls);
    // Counted when the handshake starts, so connections the client then refuses are included.
    connect(&m_server, &QSslServer::startedEncryptionHandshake, this, [this] { ++m_handshakes; });
}

bool UntrustedRealtimeFront::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

RealtimeClientOptions UntrustedRealtimeFront::options() const
{
    RealtimeClientOptions options;
    options.host = QStringLiteral("127.0.0.1");
    options.port = m_server.serverPort();
    options.tls = true;
    // A constant factor keeps the client's delays predictable.
    options.jitter = [] { return 1.0; };
    return options;
}

} // namespace ostrane::test
