#pragma once

#include "calling/realtime/RealtimeClientOptions.h"

#include <QObject>
#include <QSslServer>

namespace ostrane::test {

/// A realtime service's front on loopback whose certificate the client refuses: it presents
/// the test authority's server certificate, which only a client told to trust that authority
/// accepts. It counts the connections whose TLS handshake reached it.
class UntrustedRealtimeFront : public QObject
{
    Q_OBJECT

public:
    explicit UntrustedRealtimeFront(QObject *parent = nullptr);

    /// Listens on a free loopback port; false when it cannot.
    bool listen();
    /// A realtime client's options for this front, over TLS, without jitter.
    RealtimeClientOptions options() const;
    int handshakes() const { return m_handshakes; }

private:
    QSslServer m_server;
    int m_handshakes = 0;
};

} // namespace ostrane::test
