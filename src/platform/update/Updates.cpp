/*
 * Takes an update from the feed to an installed package, one state at a time. checkForUpdates()
 * fetches the feed and then its signature, and readFeed() verifies them and keeps a newer release
 * in m_offer. install() downloads the package, and downloaded() verifies the file before the
 * installer gets it. The network and installer callbacks compare their copy of m_check with the
 * current one, because a new check replaces the offer they worked on.
 */
#include "platform/update/Updates.h"

#include "platform/update/PackageInstaller.h"
#include "platform/update/UpdateFeed.h"

#include "foundation/core/BundleInfo.h"
#include "foundation/core/TransportFailureText.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcUpdates, "ostrane.platform.updates")

namespace ostrane {

// The release on offer and the state of its download. The feed part is set when a newer build is
// found, the rest by install(). The file is held only while the download runs, and received also
// counts a chunk that breaks the size limit and is not written.
struct Updates::Offer {
    UpdateFeed feed;
    QString path;
    std::unique_ptr<QFile> file;
    qint64 received = 0;
};

namespace {

QNetworkRequest updateRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Redirects are followed, but not from HTTPS to plain HTTP, so the scheme checked on the first
    // address holds to the end.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The minute runs while no data moves; a slow download that keeps moving is not cut off.
    request.setTransferTimeout(60000);
    return request;
}

/// `what` failed ("Couldn't check for updates."), then why, as a person reads it; the network's
/// own words go to the log.
QString updateFailure(const QString &what, const QNetworkReply &reply)
{
    qCInfo(lcUpdates) << what << reply.url().toDisplayString(QUrl::RemoveQuery) << reply.errorString();
    return what + u' ' + transportFailureText(reply.error());
}

} // namespace

std::unique_ptr<Updates> Updates::fromBundle(const BundleInfo &bundle, QObject *parent)
{
    const QUrl feed(bundle.text(QStringLiteral("OstraneUpdateFeedURL")), QUrl::StrictMode);
    const auto key = QByteArray::fromBase64Encoding(bundle.text(QStringLiteral("OstraneUpdatePublicKey")).toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    // The caller must be ready for null: without an HTTPS feed address and a key of exactly 32
    // bytes there is no updater.
    if (!feed.isValid() || feed.scheme() != u"https" || feed.host().isEmpty() || !key || key.decoded.size() != 32)
        return nullptr;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/'
        + bundle.reverseDomain() + QStringLiteral("/updates");
    return std::make_unique<Updates>(
        Setup{.feed = feed, .publicKey = *key, .build = bundle.bundleVersion().toLongLong(), .downloads = downloads},
        std::make_unique<PackageKitInstaller>(), parent);
}

Updates::Updates(Setup setup, std::unique_ptr<PackageInstaller> installer, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_installer(std::move(installer))
{
}

Updates::~Updates() = default;

QNetworkAccessManager *Updates::network()
{
    if (!m_ownNetwork)
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
    return m_ownNetwork.get();
}

bool Updates::canCheck() const
{
    // checkForUpdates() drops m_offer, which a running download or installation still needs, so no
    // check may start during these states.
    return m_state != State::checking && m_state != State::downloading && m_state != State::installing;
}

QString Updates::offeredVersion() const
{
    return m_offer ? m_offer->feed.version : QString();
}

QString Updates::notes() const
{
    return m_offer ? m_offer->feed.notes : QString();
}

void Updates::setState(State state, QString message)
{
    // State and text are both set before the signal, so a listener reads a matching pair.
    m_state = state;
    m_message = std::move(message);
    Q_EMIT stateChanged();
}

void Updates::close()
{
    if (!m_showing)
        return;
    // Only the display ends here: a running check or download goes on, and the next
    // checkForUpdates() sets the flag again.
    m_showing = false;
    Q_EMIT stateChanged();
}

void Updates::checkForUpdates()
{
    if (!canCheck())
        return;
    m_showing = true;
    m_offer.reset();
    const quint64 check = ++m_check;
    setState(State::checking, QStringLiteral("Checking for updates…"));
    QNetworkReply *feed = network()->get(updateRequest(m_setup.feed));
    connect(feed, &QNetworkReply::finished, this, [this, feed, check] {
        feed->deleteLater();
        if (check != m_check)
            return;
        if (feed->error() != QNetworkReply::NoError) {
            setState(State::failed, updateFailure(QStringLiteral("Couldn't check for updates."), *feed));
            return;
        }
        const QByteArray bytes = feed->readAll();
        // The signature lies beside the feed: the path "/feed.json" becomes "/feed.json.sig", and
        // a query stays as it is.
        QUrl signatureURL = m_setup.feed;
        signatureURL.setPath(signatureURL.path() + QStringLiteral(".sig"));
        QNetworkReply *signature = network()->get(updateRequest(signatureURL));
        connect(signature, &QNetworkReply::finished, this, [this, signature, bytes, check] {
            signature->deleteLater();
            if (check != m_check)
                return;
            if (signature->error() != QNetworkReply::NoError) {
                setState(State::failed, updateFailure(QStringLiteral("Couldn't check for updates."), *signature));
                return;
            }
            // The base64 form of 64 bytes takes 88 characters, so 4096 bytes leave ample room and
            // anything beyond them is ignored.
            readFeed(bytes, signature->read(4096));
        });
    });
}

void Updates::readFeed(const QByteArray &feed, const QByteArray &signature)
{
    std::optional<UpdateFeed> read = UpdateFeed::read(feed, signature, m_setup.publicKey);
    if (!read) {
        setState(State::failed, QStringLiteral("The update information could not be verified, so nothing is offered."));
        return;
    }
    // The build number decides, not the version text: with build 120 running, a feed with 119 or
    // 120 means up to date and 121 is offered. An older feed, though validly signed, does not lead
    // to a downgrade.
    if (read->build <= m_setup.build) {
        setState(State::upToDate, QStringLiteral("Ostrane is up to date."));
        return;
    }
    m_offer = std::make_unique<Offer>();
    m_offer->feed = std::move(*read);
    setState(State::available, QStringLiteral("Ostrane ") + m_offer->feed.version + QStringLiteral(" is available."));
}

void Updates::install()
{
    // m_offer is used without a check from here on, so canInstall() must be true only when there
    // is an offer.
    if (!canInstall())
        return;
    // A name of our own in a private folder: nothing of the feed names a file here.
    QDir().mkpath(m_setup.downloads);
    QFile::setPermissions(m_setup.downloads, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_offer->path = m_setup.downloads + QStringLiteral("/ostrane-update-") + QString::number(m_offer->feed.build)
        + QStringLiteral(".deb");
    // NewOnly below refuses an existing file, so one left by an earlier try at the same build has
    // to go first.
    QFile::remove(m_offer->path);
    m_offer->file = std::make_unique<QFile>(m_offer->path);
    m_offer->received = 0;
    if (!m_offer->file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setState(State::failed, QStringLiteral("Couldn't save the update: ") + m_offer->file->errorString());
        return;
    }
    m_offer->file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    setState(State::downloading, QStringLiteral("Downloading Ostrane ") + m_offer->feed.version + QStringLiteral("…"));
    const quint64 check = m_check;
    QNetworkReply *reply = network()->get(updateRequest(m_offer->feed.packageURL));
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, check] {
        if (check != m_check || !m_offer || !m_offer->file)
            return;
        const QByteArray chunk = reply->readAll();
        m_offer->received += chunk.size();
        // More than the feed announced is not the signed package: stop at once.
        if (m_offer->received > m_offer->feed.packageSize) {
            // The count stays above packageSize, which is how downloaded() tells this stop from a
            // network error.
            reply->abort();
            return;
        }
        m_offer->file->write(chunk);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, check] {
        reply->deleteLater();
        if (check == m_check)
            downloaded(reply);
    });
}

void Updates::downloaded(QNetworkReply *reply)
{
    if (!m_offer || !m_offer->file)
        return;
    // Picks up bytes that the readyRead handler has not taken, under the same size limit.
    if (reply->bytesAvailable() > 0 && m_offer->received + reply->bytesAvailable() <= m_offer->feed.packageSize) {
        const QByteArray rest = reply->readAll();
        m_offer->received += rest.size();
        m_offer->file->write(rest);
    }
    // close() reports nothing, so flush() is asked whether the buffered bytes reached the file;
    // the answer counts in the verification below.
    const bool written = m_offer->file->flush();
    m_offer->file->close();
    // Without the file, the readyRead handler and a further call of downloaded() do nothing.
    m_offer->file.reset();
    const auto discard = [this](const QString &message) {
        // The file goes before the offer, because the offer holds its path.
        QFile::remove(m_offer->path);
        m_offer.reset();
        setState(State::failed, message);
    };
    // With a packageSize of 1000, an error after 600 bytes is reported as a network failure. After
    // 1200 bytes the error comes from our own abort, so this is passed over and the size test
    // below fails.
    if (reply->error() != QNetworkReply::NoError && m_offer->received <= m_offer->feed.packageSize) {
        discard(updateFailure(QStringLiteral("Couldn't download the update."), *reply));
        return;
    }
    QFile file(m_offer->path);
    // The file is read back from disk because that is what the installer gets. The order matters:
    // both size tests come before readAll(), so a file of the wrong size is not loaded into
    // memory.
    const bool verified = written && m_offer->received == m_offer->feed.packageSize && file.open(QIODevice::ReadOnly)
        && file.size() == m_offer->feed.packageSize
        && verifySignature(file.readAll(), m_offer->feed.packageSignature, m_setup.publicKey);
    file.close();
    if (!verified) {
        discard(QStringLiteral("The downloaded update could not be verified, so it was deleted."));
        return;
    }
    setState(State::installing, QStringLiteral("Installing Ostrane ") + m_offer->feed.version + QStringLiteral("…"));
    const quint64 check = m_check;
    // The installer waits on the person, so its answer may come after this object is gone; the
    // pointer has to be tested before any member is used.
    m_installer->install(m_offer->path, [self = QPointer(this), check](const PackageInstaller::Result &result) {
        if (!self || check != self->m_check || !self->m_offer)
            return;
        const QString version = self->m_offer->feed.version;
        switch (result.outcome) {
        case PackageInstaller::Outcome::installed:
            self->setState(State::installed,
                           QStringLiteral("Ostrane ") + version
                               + QStringLiteral(" is installed. Quit Ostrane and open it again to use it."));
            break;
        case PackageInstaller::Outcome::noInstaller:
            // Unlike a failed verification, this keeps the offer and the file, since the message
            // sends the person to its path.
            self->setState(State::failed,
                           QStringLiteral("This computer has no package installer that Ostrane can use. The "
                                          "verified update is in ")
                               + self->m_offer->path + u'.');
            break;
        case PackageInstaller::Outcome::notAllowed:
            self->setState(State::failed,
                           QStringLiteral("Installing software on this computer needs an administrator. Ask "
                                          "your administrator to install Ostrane ")
                               + version + u'.');
            break;
        case PackageInstaller::Outcome::cancelled:
            // The offer stays in place, so the state can return to available. A further install()
            // removes the file and downloads it again.
            self->setState(State::available, QStringLiteral("The installation was cancelled."));
            break;
        case PackageInstaller::Outcome::failed:
            self->setState(State::failed, QStringLiteral("The update could not be installed: ") + result.detail);
            break;
        }
    });
}

} // namespace ostrane
