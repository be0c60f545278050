#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

#include <memory>

namespace ostrane::test {

/// A throw-away certificate authority and a server certificate for 127.0.0.1, localhost and
/// ::1, made with openssl when a test first asks for them and kept for that test process.
class TestCertificates
{
public:
    static const TestCertificates &shared();
    /// Another authority of the same making, which nobody is told to trust: a client that trusts
    /// shared() refuses its server certificate, as it would a server posing as another.
    static const TestCertificates &untrusted();
    /// Keeps shared()'s files in the folder instead of a temporary one, read back from there
    /// when an earlier process made them, so that a server started again shows its clients the
    /// certificate they saw before. Called before the first shared().
    static void keepIn(const QString &folder);

    QSslCertificate caCertificate() const { return m_ca; }
    QSslCertificate serverCertificate() const { return m_server; }
    QSslKey serverKey() const { return m_serverKey; }
    /// PEM file of the authority, for a process that must trust it (SSL_CERT_FILE).
    QString caFile() const { return m_folder + QStringLiteral("/ca.pem"); }
    QString serverCertificateFile() const { return m_folder + QStringLiteral("/server.pem"); }
    QString serverKeyFile() const { return m_folder + QStringLiteral("/server.key"); }

private:
    /// Made in the folder, or read from it when it holds them; in a temporary folder when empty.
    explicit TestCertificates(const QString &folder);
    void make() const;
    static QString &keptFolder();

    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_folder;
    QSslCertificate m_ca;
    QSslCertificate m_server;
    QSslKey m_serverKey;
};

} // namespace ostrane::test
