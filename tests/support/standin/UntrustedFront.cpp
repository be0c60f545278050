/*
 * Presents the untrusted authority's certificate and key to each client that connects on loopback,
 * and turns each handshake that starts into one step of the count and one signal.
 */
#include "support/standin/UntrustedFront.h"

#include "support/TestCertificates.h"

#include <QSslConfiguration>

namespace ostrane::test {

UntrustedFront::UntrustedFront(QObject *parent)
    : QObject(parent)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(TestCertificates::untrusted().serverCertificate());
    tls.setPrivateKey(TestCertificates::untrusted().serverKey());
    m_server.setSslConfiguration(tls);
    connect(&m_server, &QSslServer::startedEncryptionHandshake, this,
            [this] { Q_EMIT handshakeStarted(++m_handshakes); });
}

bool UntrustedFront::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl UntrustedFront::url(const QString &scheme) const
{
    // The system picks the port during listen(), so the address is usable only after listen() has
    // returned true.
    return QUrl(scheme + QStringLiteral("://127.0.0.1:%1").arg(m_server.serverPort()));
}

} // namespace ostrane::test
