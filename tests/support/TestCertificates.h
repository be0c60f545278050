#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

namespace ostrane::test {

/// A throw-away certificate authority and a server certificate for 127.0.0.1, localhost and
/// ::1, made with openssl when a test first asks for them and kept for that test process.
class TestCertificates
{
public:
    static const TestCertificates &shared();

    QSslCertificate caCertificate() const { return m_ca; }
    QSslCertificate serverCertificate() const { return m_server; }
    QSslKey serverKey() const { return m_serverKey; }
    /// PEM file of the authority, for a process that must trust it (SSL_CERT_FILE).
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString serverCertificateFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKeyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }

private:
    TestCertificates();

    QTemporaryDir m_dir;
    QSslCertificate m_ca;
    QSslCertificate m_server;
    QSslKey m_serverKey;
};

} // namespace ostrane::test
