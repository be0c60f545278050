#include "foundation/api/APIClient.h"

#include "foundation/api/APIError.h"
#include "foundation/api/AppBuild.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/EphemeralCookieJar.h"
#include "foundation/api/ServiceStatus.h"
#include "foundation/api/UriReference.h"
#include "foundation/core/DeletedLater.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>

Q_LOGGING_CATEGORY(lcApi, "ostrane.foundation.api")

namespace ostrane {

namespace {

constexpr int kDefaultTimeoutMs = 30'000;
constexpr int kRequestTimeoutMs = 60'000;
/// How much of an answer the network thread may read ahead of us.
constexpr qint64 kReplyReadAhead = qint64{256} * 1024;
constexpr int kUploadTimeoutMs = 120'000;

[[noreturn]] void refusePath()
{
    throw ValidationError(QStringLiteral("Invalid API path."));
}

bool isUnsafeDecodedPath(const QString &decoded)
{
    for (QChar c : decoded) {
        // A backslash reads as a slash to some servers; a control character (NUL above all)
        // can cut a path short on the way to the resource.
        if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    const QStringList segments = decoded.split(u'/', Qt::SkipEmptyParts);
    return segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral(".."));
}

/// Posts what a reply's headers say about updates and the service notice to the main thread;
/// the caller does not wait for it.
void publishReplyHeaders(const ReplyHeaders &headers)
{
    if (const std::optional<AppUpdate::Verdict> verdict = AppUpdate::readVerdict(headers)) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [verdict] { AppUpdate::shared()->apply(*verdict); }, Qt::QueuedConnection);
    }
    if (const ServiceStatus::Reading notice = ServiceStatus::readNotice(headers); notice.informs) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [notice] { ServiceStatus::shared()->setWords(notice.words); },
            Qt::QueuedConnection);
    }
}

/// Whether an answer ended before the length its head announced: the connection was lost on the
/// way. An encoded answer is measured after its decoding, so its length says nothing here; an
/// answer to HEAD, a 204 or a 304 has no body whatever it announces.
bool cutShort(const ReplyHeaders &headers, const QString &method, int status, qsizetype received)
{
    if (method == u"HEAD" || status < 200 || status == 204 || status == 304 || headers.value("Content-Encoding"))
        return false;
    const std::optional<qint64> announced = headers.contentLength();
    return announced && received < *announced;
}

/// The one body a request sends, written before anything goes out (a JSON body that cannot be
/// written fails here).
struct EncodedBody {
    QByteArray bytes;
    QByteArray contentType;
    int timeoutMs = kRequestTimeoutMs;
};

std::optional<EncodedBody> encodeBody(const APIRequest &request)
{
    if (request.json)
        return EncodedBody{JSONValue::encodeObject(*request.json), "application/json", kRequestTimeoutMs};
    if (request.multipart) {
        return EncodedBody{request.multipart->body(),
                           "multipart/form-data; boundary=" + request.multipart->boundary.toUtf8(), kUploadTimeoutMs};
    }
    if (request.raw)
        return EncodedBody{request.raw->data, request.raw->contentType.toUtf8(), kUploadTimeoutMs};
    return std::nullopt;
}

int timeLimitMs(const APIRequest &request, const std::optional<EncodedBody> &body)
{
    if (request.timeLimit)
        return int(std::clamp<qint64>(request.timeLimit->count(), 1, kUploadTimeoutMs));
    return body ? body->timeoutMs : kRequestTimeoutMs;
}

/// The request as it goes out: fixed headers, extra headers, attributes and time limit.
QNetworkRequest networkRequest(const APIClient &client, const APIRequest &request,
                               const std::optional<EncodedBody> &body)
{
    QNetworkRequest out(APIClient::resolve(client.server(), request.path));
    out.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    out.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    out.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    out.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    out.setRawHeader("Accept", "application/json");
    if (const std::optional<QString> build = appBuild())
        out.setRawHeader("X-App-Build", build->toUtf8());
    if (client.token())
        out.setRawHeader("Authorization", "Bearer " + client.token()->toUtf8());
    for (auto it = request.headers.begin(); it != request.headers.end(); ++it) {
        if (it.key().compare(u"Authorization", Qt::CaseInsensitive) != 0)
            out.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // After the extra headers, so a body's own content type always wins.
    if (body)
        out.setRawHeader("Content-Type", body->contentType);
    // Silence ends a transfer early; the whole exchange has its own limit (send()).
    out.setTransferTimeout(timeLimitMs(request, body));
    return out;
}

} // namespace

APIClient::APIClient(ServerAddress server, std::optional<QString> token, URLSession *session)
    : m_server(std::move(server))
    , m_token(std::move(token))
    , m_session(session)
{
}

URLSession *APIClient::sharedURLSession()
{
    static QPointer<URLSession> session;
    if (!session) {
        session = new URLSession(QCoreApplication::instance());
        // After the loop nothing would ever answer a request still out: its task ends now, while
        // what it belongs to is still there.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, session, &URLSession::close);
        session->setCookieJar(new EphemeralCookieJar(session));
        session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        session->setTransferTimeout(kDefaultTimeoutMs);
        session->setCache(nullptr);
        // It goes while the application object still stands, not with the object's children:
        // its network thread closes the open connections as it ends, and a connection closing
        // once the application object is gone reaches for it (a warning, and at times a crash).
        qAddPostRoutine([] { delete session.data(); });
    }
    return session;
}

QUrl APIClient::resolve(const ServerAddress &server, const QString &path)
{
    const std::optional<UriReference> parts = UriReference::split(path);
    if (!parts || parts->scheme || parts->hasAuthority || parts->fragment || parts->path.startsWith(u'/'))
        refusePath();
    if (isUnsafeDecodedPath(QUrl::fromPercentEncoding(parts->path.toUtf8())))
        refusePath();

    // The base path ends with "/", so a relative path resolves right below it.
    const QUrl &base = server.url();
    QString text = base.toString(QUrl::FullyEncoded) + parts->path;
    if (parts->query)
        text += u'?' + *parts->query;
    QUrl url(text, QUrl::StrictMode);
    const QString basePath = base.path(QUrl::FullyEncoded).chopped(1);
    if (!url.isValid() || url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port()
        || !url.path(QUrl::FullyEncoded).startsWith(basePath))
        refusePath();
    return url;
}

QCoro::Task<QByteArray> APIClient::request(APIRequest request) const
{
    // The coroutine works on its own copy, so the caller's client may go away meanwhile.
    return send(*this, std::move(request));
}

QCoro::Task<QByteArray> APIClient::send(APIClient client, APIRequest request)
{
    const std::optional<EncodedBody> body = encodeBody(request);
    const QNetworkRequest outgoing = networkRequest(client, request, body);
    const QByteArray method = request.method.toUtf8();
    request.cancellation.throwIfCancelled();
    if (client.m_session->isClosed())
        throw CancelledError(); // the application is ending: nothing more goes out

    DeletedLater<QNetworkReply> reply(body ? client.m_session->sendCustomRequest(outgoing, method, body->bytes)
                                           : client.m_session->sendCustomRequest(outgoing, method));
    QPointer<QNetworkReply> watched(reply.get());
    request.cancellation.onCancel([watched] {
        if (watched)
            watched->abort();
    });
    // Qt's transfer timeout only measures silence: an answer trickling in a byte at a time would
    // hold the request open for ever, and an endless one would fill the memory.
    bool overLimit = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [watched] {
        if (watched)
            watched->abort();
    });
    deadline.start(timeLimitMs(request, body));
    const qint64 maxBytes = request.maxReplyBytes;
    // The answer is taken as it comes, into a body of our own, and the network thread reads no
    // further ahead than the reply's small buffer: past the cap nothing more is taken, so what is
    // held stays near the cap however late the abort below runs on a busy main thread.
    QByteArray received;
    reply->setReadBufferSize(kReplyReadAhead);
    const auto giveUp = [watched, &overLimit, &received] {
        overLimit = true;
        received = {};
        // Queued: an abort finishes the reply at once, which would resume this coroutine, and
        // end it, inside this handler of the reply's own signal.
        QMetaObject::invokeMethod(watched, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                     [watched, maxBytes, &overLimit, &received, giveUp] {
                         if (!watched || overLimit)
                             return;
                         received += watched->readAll();
                         if (received.size() > maxBytes)
                             giveUp();
                     });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [watched, maxBytes, &overLimit, giveUp](qint64 arrived, qint64 total) {
                         if ((arrived > maxBytes || total > maxBytes) && watched && !overLimit)
                             giveUp();
                     });
    // Once the whole body is out, a failure leaves unknown whether the server acted on it.
    bool bodySent = false;
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                     [&bodySent](qint64 sent, qint64 total) { bodySent = bodySent || (total > 0 && sent == total); });
    co_await reply.get();
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (request.cancellation.isCancelled() || client.m_session->isClosed())
        throw CancelledError();
    if (overLimit) {
        qCWarning(lcApi) << request.method << "reply exceeded" << maxBytes << "bytes; abandoned";
        throw ValidationError(request.tooLargeText);
    }
    if (error == QNetworkReply::OperationCanceledError) {
        // Nobody cancelled: the time limit ran out.
        qCInfo(lcApi) << request.method << "ran out of time";
        throw NetworkError(QNetworkReply::TimeoutError, QStringLiteral("time limit reached"), bodySent);
    }
    // Errors below 200 are the transport's (connection, TLS, proxy); from 200 on Qt only
    // mirrors the HTTP status, which is read from the reply itself. Qt's own text names sockets,
    // ciphers and chains: the log gets it, the person a sentence (NetworkError). An unverified
    // server never gets the request, so there is no way to continue anyway.
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
        qCInfo(lcApi) << request.method << "failed:" << reply->errorString();
        throw NetworkError(error, reply->errorString(), bodySent);
    }
    if (!status.isValid())
        throw ValidationError(QStringLiteral("The server sent an invalid response."));

    const ReplyHeaders headers(reply->rawHeaderPairs());
    const int code = status.toInt();
    received += reply->readAll();
    if (cutShort(headers, request.method, code, received.size())) {
        // Qt may hand over what came before the connection closed as the whole answer.
        qCInfo(lcApi) << request.method << "answer cut short at" << received.size() << "bytes";
        throw NetworkError(QNetworkReply::RemoteHostClosedError,
                           QStringLiteral("connection closed before the whole answer"), bodySent);
    }
    publishReplyHeaders(headers);
    const QByteArray replyBody = std::move(received);
    if (code >= 200 && code <= 299)
        co_return replyBody;
    qCDebug(lcApi) << request.method << "answered" << code;
    throw APIError(code, APIError::readDetail(replyBody),
                   APIError::readRetryAfter(headers.value("Retry-After").value_or(QByteArray())));
}

} // namespace ostrane
