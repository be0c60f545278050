// The updater against a stand-in feed server over HTTPS and a stand-in package installer on the
// test run's session bus: only a feed and a package the key signed get as far as the installer.

#include "foundation/core/BundleInfo.h"
#include "foundation/core/TransportFailureText.h"
#include "platform/update/PackageInstaller.h"
#include "platform/update/Updates.h"
#include "support/BuildPaths.h"
#include "support/StubApiServer.h"
#include "support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sodium.h>

using namespace ostrane;
using namespace ostrane::test;

namespace {

constexpr auto kInstallerService = "org.freedesktop.PackageKit";

/// The desktop's software installer as the session bus offers it; answers as it is told.
class StandInInstaller : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit.Modify2")

public:
    /// Empty: installs. Otherwise the D-Bus error name it answers with.
    QString refusal;
    // Stays empty until a call arrives, which is how the tests tell that the installer was never
    // asked.
    QStringList files;
    // Read during the call, so the comparison does not depend on the file still being there
    // afterwards.
    QByteArray received;

public Q_SLOTS:
    // The trailing QDBusMessage is filled in by Qt and is not part of the D-Bus signature, so
    // callers send two strings and a map after the paths.
    void InstallPackageFiles(const QStringList &paths, const QString &, const QString &, const QVariantMap &,
                             const QDBusMessage &message)
    {
        files = paths;
        QFile file(paths.value(0));
        if (file.open(QIODevice::ReadOnly))
            received = file.readAll();
        // Stops Qt from sending its automatic empty reply, so the one sent below is the only
        // answer, be it success or the error named in refusal.
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(refusal.isEmpty()
                                               ? message.createReply()
                                               : message.createErrorReply(refusal, QStringLiteral("Not allowed")));
    }
};

// An Ed25519 key pair made anew for each object, so two SigningKey objects stand for two unrelated
// signers. Both buffers get their full size first, because libsodium writes into them without
// growing them.
struct SigningKey {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);

    SigningKey()
    {
        // sodium_init() returns 1 when it has already run, so a second key in the same process
        // passes too; only a negative result is a failure.
        QVERIFY(sodium_init() >= 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }

    // Returns the raw 64-byte detached signature; callers encode it in base64 where the feed or
    // the .sig file needs text. The length is fixed, so the length output is passed as null.
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
};

/// The feed of one release of `build` whose package is "package.deb" with `size` and `signature`.
QByteArray feedOf(const StubApiServer &server, qint64 build, qint64 size, const QByteArray &signature)
{
    // The size and signature in here cover the package only. The feed gets a signature of its own,
    // made over the exact bytes returned below, so callers must sign and serve the same array and
    // not build the JSON twice.
    const QJsonObject feed{
        {QStringLiteral("version"), QStringLiteral("1.3.0")},
        {QStringLiteral("build"), build},
        {QStringLiteral("notes"), QStringLiteral("Faster sign-in.")},
        {QStringLiteral("package"),
         QJsonObject{{QStringLiteral("url"), server.baseUrl().toString() + QStringLiteral("/package.deb")},
                     {QStringLiteral("size"), size},
                     {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}}}};
    return QJsonDocument(feed).toJson();
}

StubResponse bytesResponse(const QByteArray &bytes)
{
    StubResponse response;
    response.body = bytes;
    response.headers = {{"Content-Type", "application/octet-stream"}};
    return response;
}

/// The installer on the session bus while it lives.
struct InstallerOnTheBus {
    // Declared before registered, whose initializer already uses it.
    QDBusConnection bus = QDBusConnection::sessionBus();
    bool registered = false;

    // The object is registered before the name, so whoever sees the service on the bus also finds
    // the object behind it. If the object fails, the name is not requested and registered stays
    // false.
    explicit InstallerOnTheBus(StandInInstaller &installer)
        : registered(bus.registerObject(QStringLiteral("/org/freedesktop/PackageKit"), &installer,
                                        QDBusConnection::ExportAllSlots)
                     && bus.registerService(QLatin1String(kInstallerService)))
    {
    }
    // Gives the name back at the end of each row. The "no installer" row depends on this: a name
    // left over from an earlier row would make an installer appear to be present.
    ~InstallerOnTheBus()
    {
        bus.unregisterService(QLatin1String(kInstallerService));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/PackageKit"));
    }
    Q_DISABLE_COPY_MOVE(InstallerOnTheBus)
};

/// What `program` printed, run in `folder`; nothing when it failed.
std::optional<QByteArray> outputOf(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // waitForFinished() is also false when the program could not be started, so a missing tool
    // ends here as well. The exit code means something only after a normal exit, hence the order
    // of the checks.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace

class UpdatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_originalTrust = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = m_originalTrust;
        trusting.setCaCertificates(m_server.caCertificates());
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    void cleanupTestCase() { QSslConfiguration::setDefaultConfiguration(m_originalTrust); }

    void onlyWhatTheKeySignedReachesTheInstaller_data()
    {
        // The fault strings are matched literally in the test body, so a new row needs its
        // counterpart there; an empty fault means feed and package are both good.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("refusal");
        // The state travels as an int and is cast back to one for the comparison.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");

        const int installed = int(Updates::State::installed);
        const int failed = int(Updates::State::failed);
        const int upToDate = int(Updates::State::upToDate);
        QTest::newRow("good") << ""
                              << "" << installed
                              << "Ostrane 1.3.0 is installed. Quit Ostrane and open it again to use it.";
        QTest::newRow("feed badly signed")
            << "feed signature"
            << "" << failed << "The update information could not be verified, so nothing is offered.";
        QTest::newRow("feed changed after signing")
            << "feed changed"
            << "" << failed << "The update information could not be verified, so nothing is offered.";
        QTest::newRow("not newer") << "old build"
                                   << "" << upToDate << "Ostrane is up to date.";
        QTest::newRow("package badly signed")
            << "package signature"
            << "" << failed << "The downloaded update could not be verified, so it was deleted.";
        QTest::newRow("package truncated")
            << "truncated"
            << "" << failed << "The downloaded update could not be verified, so it was deleted.";
        QTest::newRow("package longer than announced")
            << "longer"
            << "" << failed << "The downloaded update could not be verified, so it was deleted.";
        QTest::newRow("no privileges") << ""
                                       << "org.freedesktop.PackageKit.Modify2.Forbidden" << failed
                                       << "Installing software on this computer needs an administrator. Ask your "
                                          "administrator to install Ostrane 1.3.0.";
        // The empty message skips the exact comparison; the test checks only how this row's
        // sentence begins.
        QTest::newRow("no installer") << ""
                                      << "none" << failed << "";
    }
    void onlyWhatTheKeySignedReachesTheInstaller()
    {
        QFETCH(QString, fault);
        QFETCH(QString, refusal);
        QFETCH(int, state);
        QFETCH(QString, message);

        const SigningKey key;
        // 24 bytes repeated 4000 times make 96000. The truncated row serves 95000 of them and the
        // longer row 96004, while the feed announces 96000 in each case.
        const QByteArray package = QByteArray("!<arch>\ndebian-binary   ").repeated(4000);
        // The bad signature is well formed and comes from the right key, but covers one more byte
        // than the package, so a check of length or encoding would not notice it.
        const QByteArray packageSignature = fault == u"package signature" ? key.sign(package + "x") : key.sign(package);
        // The updater is build 7, so a feed of build 7 is not newer and build 8 is offered.
        const QByteArray feed = feedOf(m_server, fault == u"old build" ? 7 : 8, package.size(), packageSignature);
        // Here the bytes are right and the signer is wrong: a throwaway key signs the feed, and
        // the updater only knows the public half of the other one.
        const QByteArray feedSignature = fault == u"feed signature" ? SigningKey().sign(feed) : key.sign(feed);
        // A trailing space leaves the JSON with the same meaning, so this row fails only if the
        // signature is checked over the bytes as received.
        m_server.route("GET", QStringLiteral("feed.json"), bytesResponse(fault == u"feed changed" ? feed + ' ' : feed));
        m_server.route("GET", QStringLiteral("feed.json.sig"), bytesResponse(feedSignature.toBase64()));
        QByteArray served = package;
        if (fault == u"truncated")
            served.chop(1000);
        if (fault == u"longer")
            served += "more";
        // The rows with a bad or old feed must stop before the download, so for them a package
        // request would be an error, as the count below checks.
        const bool offered =
            fault.isEmpty() || fault == u"package signature" || fault == u"truncated" || fault == u"longer";
        // Only a row that gets as far as the download is given its package (answers queue up).
        if (offered)
            m_server.route("GET", QStringLiteral("package.deb"), bytesResponse(served));
        // The server keeps its requests across rows, so the count from before is subtracted later.
        const qsizetype packageRequests = m_server.requestsTo("GET", QStringLiteral("package.deb")).size();

        StandInInstaller installer;
        installer.refusal = refusal;
        // Declared after the installer and therefore destroyed first, which takes the object off
        // the bus before it goes away.
        std::optional<InstallerOnTheBus> onTheBus;
        if (refusal != u"none")
            QVERIFY(onTheBus.emplace(installer).registered);

        // Has to outlive the updater, which is given only the path of this folder.
        QTemporaryDir downloads;
        Updates updates(setupOf(QStringLiteral("feed.json"), key.publicKey, downloads),
                        std::make_unique<PackageKitInstaller>());
        QVERIFY(updates.canCheck());
        updates.checkForUpdates();
        // Checked without running the event loop: starting a check must show the updater and block
        // a second check at once.
        QVERIFY(updates.showing());
        QVERIFY(!updates.canCheck());
        QTRY_VERIFY(updates.state() != Updates::State::checking);
        // Rows that end during the check skip this block and are judged by the final state alone.
        // A row that wrongly stopped at available would still fail there, since no row expects
        // that state.
        if (updates.state() == Updates::State::available) {
            QVERIFY(updates.canInstall());
            QCOMPARE(updates.offeredVersion(), QStringLiteral("1.3.0"));
            QCOMPARE(updates.notes(), QStringLiteral("Faster sign-in."));
            updates.install();
            // Downloading and installing both count as unfinished, so the wait ends at whichever
            // final state comes, and the comparison after it reports the wrong one by value.
            QTRY_VERIFY_WITH_TIMEOUT(
                updates.state() != Updates::State::downloading && updates.state() != Updates::State::installing, 20000);
        }
        QCOMPARE(int(updates.state()), state);
        if (!message.isEmpty())
            QCOMPARE(updates.message(), message);
        // Whatever the ending, failure included, the user must be able to check again.
        QVERIFY(updates.canCheck());

        // What reached the installer: the verified package, whole, and nothing unverified.
        QCOMPARE(m_server.requestsTo("GET", QStringLiteral("package.deb")).size() - packageRequests,
                 qsizetype(offered ? 1 : 0));
        // This holds for two rows, the good one and the one refused for missing privileges: a
        // refusing installer has still been handed the verified file. In all others, it must not
        // have been called.
        if (fault.isEmpty() && refusal != u"none") {
            QCOMPARE(installer.files.size(), 1);
            QVERIFY(installer.files.constFirst().startsWith(downloads.path() + u'/'));
            QCOMPARE(installer.received, package);
        } else {
            QVERIFY(installer.files.isEmpty());
        }
        if (refusal == u"none")
            QVERIFY2(updates.message().startsWith(QStringLiteral("This computer has no package installer")),
                     qPrintable(updates.message()));
        // A package that failed verification must leave no file behind, not even a partial one.
        // The rows without a fault are left out, so nothing is claimed here about a package that
        // verified.
        if (!fault.isEmpty() && offered)
            QCOMPARE(QDir(downloads.path()).entryList(QDir::Files), QStringList{});
    }

    // A release made as docs/RELEASES.md says: a Debian package whose version names its build, the
    // feed and both signatures written by scripts/sign-release.sh with an Ed25519 key of
    // OpenSSL's, and the key's public half it prints as the bundle takes it. The updater offers
    // that release and hands its package to the installer.
    void aReleaseTheSigningScriptMadeIsInstalled()
    {
        QTemporaryDir release;
        const QDir folder(release.path());
        QVERIFY(folder.mkpath(QStringLiteral("package/DEBIAN")));
        QFile control(folder.filePath(QStringLiteral("package/DEBIAN/control")));
        QVERIFY(control.open(QIODevice::WriteOnly));
        // In 1.3.0-8 the part before the dash is the version the updater should show, and 8 is the
        // build, one above the updater's 7, so the release counts as newer.
        control.write("Package: ostrane\nVersion: 1.3.0-8\nArchitecture: all\n"
                      "Maintainer: The Ostrane developers <developers@example.com>\nDescription: a release\n");
        // Flushes the file to disk before dpkg-deb reads it.
        control.close();
        QVERIFY(outputOf(QStringLiteral("dpkg-deb"),
                         {QStringLiteral("--build"), QStringLiteral("package"), QStringLiteral("ostrane.deb")},
                         release.path()));
        QVERIFY(outputOf(QStringLiteral("openssl"),
                         {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                          QStringLiteral("-out"), QStringLiteral("key.pem")},
                         release.path()));
        // The script runs inside the release folder, so the relative names resolve there and its
        // results land in feed/. Its standard output is taken as the public key.
        const auto publicKey = outputOf(sourcePath(QStringLiteral("scripts/sign-release.sh")),
                                        {QStringLiteral("ostrane.deb"), QStringLiteral("key.pem"),
                                         m_server.baseUrl().toString() + QStringLiteral("/release.deb"),
                                         QStringLiteral("feed"), QStringLiteral("Faster sign-in.")},
                                        release.path());
        QVERIFY(publicKey);
        // Only the line end is trimmed; with strict decoding, any other text the script printed
        // among the key would fail the test instead of being skipped.
        const auto key = QByteArray::fromBase64Encoding(publicKey->trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(key);
        // Gives empty bytes for a file that cannot be opened. The package is checked for that
        // right away; an empty feed or signature would show up as a check that never reaches
        // available.
        const auto read = [&folder](const QString &name) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray package = read(QStringLiteral("ostrane.deb"));
        QVERIFY(!package.isEmpty());
        // The script's files are served unchanged, so the test also covers the encoding it writes
        // for the signature. The route names differ from the table test's, which keeps the queued
        // answers of the two apart.
        m_server.route("GET", QStringLiteral("release.json"), bytesResponse(read(QStringLiteral("feed/feed.json"))));
        m_server.route("GET", QStringLiteral("release.json.sig"),
                       bytesResponse(read(QStringLiteral("feed/feed.json.sig"))));
        m_server.route("GET", QStringLiteral("release.deb"), bytesResponse(package));

        StandInInstaller installer;
        const InstallerOnTheBus onTheBus(installer);
        QVERIFY(onTheBus.registered);
        QTemporaryDir downloads;
        Updates updates(setupOf(QStringLiteral("release.json"), key.decoded, downloads),
                        std::make_unique<PackageKitInstaller>());
        updates.checkForUpdates();
        QTRY_COMPARE(updates.state(), Updates::State::available);
        QCOMPARE(updates.offeredVersion(), QStringLiteral("1.3.0"));
        QCOMPARE(updates.notes(), QStringLiteral("Faster sign-in."));
        updates.install();
        QTRY_COMPARE_WITH_TIMEOUT(updates.state(), Updates::State::installed, 20000);
        QCOMPARE(installer.received, package);
    }

    // A feed out of reach reads as a sentence, not as the network's own words.
    void aFeedOutOfReachReadsAsASentence()
    {
        // Listening without a port number lets the system pick a free one; after close() nothing
        // listens there, so the connection is refused quickly instead of running into a timeout.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QTemporaryDir downloads;
        // The key only has to be well formed, since no feed arrives to be checked with it.
        Updates updates({.feed = QUrl(QStringLiteral("https://127.0.0.1:%1/feed.json").arg(port)),
                         .publicKey = SigningKey().publicKey,
                         .build = 7,
                         .downloads = downloads.path()},
                        std::make_unique<PackageKitInstaller>());
        updates.checkForUpdates();
        QTRY_COMPARE(updates.state(), Updates::State::failed);
        // The expected text is built with the same helper the application has for transport
        // failures, so rewording that helper does not break this test.
        QCOMPARE(updates.message(),
                 QStringLiteral("Couldn't check for updates. ")
                     + transportFailureText(QNetworkReply::ConnectionRefusedError));
    }

    void theBundleNamesTheFeedAndItsKey_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("made");
        // 32 bytes is the length of an Ed25519 public key; their content does not matter, as
        // nothing is verified here.
        const QString key = QString::fromLatin1(QByteArray(32, 'k').toBase64());
        QTest::newRow("feed and key") << "https://updates.example.com/feed.json" << key << true;
        QTest::newRow("no feed") << "" << key << false;
        QTest::newRow("blank feed") << "   " << key << false;
        // The key is good in this row, so the scheme alone must be enough to get no updater.
        QTest::newRow("plain HTTP") << "http://updates.example.com/feed.json" << key << false;
        QTest::newRow("no key") << "https://updates.example.com/feed.json"
                                << "" << false;
        // Valid base64, but four characters hold just three bytes instead of 32, so the decoded
        // length has to be checked too.
        QTest::newRow("short key") << "https://updates.example.com/feed.json"
                                   << "a2V5" << false;
    }
    void theBundleNamesTheFeedAndItsKey()
    {
        QFETCH(QString, feed);
        QFETCH(QString, key);
        QFETCH(bool, made);
        const BundleInfo bundle(QJsonObject{{QStringLiteral("OstraneUpdateFeedURL"), feed},
                                            {QStringLiteral("OstraneUpdatePublicKey"), key},
                                            {QStringLiteral("CFBundleVersion"), QStringLiteral("7")}});
        // A null result is how fromBundle() says that the bundle has no usable update setup.
        QCOMPARE(Updates::fromBundle(bundle) != nullptr, made);
    }

private:
    /// An updater of build 7 that reads the feed `name` of the stand-in server, signed by `key`.
    Updates::Setup setupOf(const QString &name, const QByteArray &key, const QTemporaryDir &downloads) const
    {
        return {.feed = QUrl(m_server.baseUrl().toString() + u'/' + name),
                .publicKey = key,
                .build = 7,
                .downloads = downloads.path()};
    }

    // Served over HTTPS with an authority of its own, which initTestCase() makes trusted; without
    // that step the updater's requests would fail in the TLS handshake.
    StubApiServer m_server{StubApiServer::Transport::Https};
    QSslConfiguration m_originalTrust;
};

OSTRANE_TEST_MAIN(UpdatesTest)
#include "tst_Updates.moc"
