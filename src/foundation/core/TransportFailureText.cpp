/*
 * Sorts Qt's network error codes into a few fixed sentences, grouped by what the person can do
 * next, so direct and proxy failures of one kind read the same. It keeps no state and looks at
 * nothing but the code.
 */
#include "foundation/core/TransportFailureText.h"

namespace ostrane {

QString transportFailureText(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("Couldn’t reach the server. Check your internet connection, then try again.");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("The connection to the server was lost. Try again.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("The server took too long to answer. Try again in a moment.");
    // The handshake comes before the request on an encrypted connection, which is why this text
    // can say that nothing was sent.
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The server’s identity could not be verified, so nothing was sent to it. "
                              "Check the server address, or ask your administrator.");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("The proxy server asks for a sign-in this app can’t give. Check the proxy settings.");
    // NoError and OperationCanceledError land here too, so ask only about requests that really
    // failed.
    default:
        break;
    }
    return QStringLiteral("The connection to the server failed. Try again.");
}

} // namespace ostrane
