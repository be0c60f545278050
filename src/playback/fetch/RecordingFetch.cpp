/*
 * Gets a link from the session, downloads it whole into memory and returns the bytes with the link
 * and the Content-Type. The size is checked while data arrives and again at the end, and the order
 * of the checks after the wait decides which error the caller gets.
 */
#include "playback/fetch/RecordingFetch.h"

#include "foundation/api/APIClient.h"
#include "foundation/core/DeletedLater.h"
#include "foundation/core/Errors.h"
#include "foundation/session/QuorvelSession.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace ostrane {

namespace {

const QString kRecordingTooLarge = QStringLiteral("The recording is too large to download.");

} // namespace

QCoro::Task<FetchedAudio> fetchRecording(QuorvelSession *session, MediaSource source, bool download)
{
    const QUrl link = co_await session->mediaLink(std::move(source), download);
    DeletedLater<QNetworkReply> reply(APIClient::sharedURLSession()->get(QNetworkRequest(link)));
    bool tooLarge = false;
    QPointer<QNetworkReply> guard(reply.get());
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [guard, &tooLarge](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, so the received bytes are
                         // watched too; a large announced length stops the download early.
                         if (guard && (received > maximumRecordingBytes || total > maximumRecordingBytes)) {
                             tooLarge = true;
                             guard->abort();
                         }
                     });
    co_await reply.get();
    // abort() gives the reply an error of its own, so the size is looked at before error and
    // status.
    if (tooLarge)
        throw ValidationError(kRecordingTooLarge);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An answer such as 404 also sets error(), but it has a status and is reported by its number
    // below.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw NetworkError(reply->error(), reply->errorString());
    if (status < 200 || status > 299)
        throw ValidationError(u"The recording server answered with an error (HTTP "_qs + QString::number(status)
                              + u")."_qs);
    FetchedAudio audio{reply->readAll(), link, reply->rawHeader("Content-Type")};
    if (audio.bytes.size() > maximumRecordingBytes)
        throw ValidationError(kRecordingTooLarge);
    co_return audio;
}

} // namespace ostrane
