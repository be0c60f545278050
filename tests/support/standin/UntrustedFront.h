#pragma once

#include <QObject>
#include <QSslServer>
#include <QUrl>

namespace ostrane::test {

/// A TLS listener on loopback whose certificate comes from an authority nobody trusts, put where
/// a client looks for one of the stand-in's services: every connection ends in the handshake.
/// It counts the handshakes begun, one for each attempt of a client to connect.
class UntrustedFront : public QObject
{
    Q_OBJECT

public:
    explicit UntrustedFront(QObject *parent = nullptr);

    /// Listens on 127.0.0.1 on a free port. False when it could not.
    bool listen();
    /// The front's address with the scheme ("wss").
    QUrl url(const QString &scheme) const;
    int handshakes() const { return m_handshakes; }

Q_SIGNALS:
    /// A client began its handshake: the count of them so far.
    void handshakeStarted(int count);

private:
    QSslServer m_server;
    int m_handshakes = 0;
};

} // namespace ostrane::test
