#pragma once

#include <QNetworkReply>
#include <QString>

namespace ostrane {

/// The one table of what a person reads when a request never got its answer: the server could
/// not be reached, the connection was lost, the server took too long, or the server's identity
/// could not be verified (then nothing was sent to it). The network layer's own text names
/// sockets and ciphers; it goes to the log, never to a person.
QString transportFailureText(QNetworkReply::NetworkError code);

} // namespace ostrane
