#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QNetworkReply;

namespace ostrane {

class BundleInfo;
class PackageInstaller;

/// The application's own updater. It exists only when the bundle names an update feed
/// ("OstraneUpdateFeedURL", HTTPS) and the key that signs it ("OstraneUpdatePublicKey", an
/// Ed25519 public key in base64). A check reads the feed and its detached signature
/// ("<feed>.sig"); only a feed the key signed is read, and only a build newer than this one is
/// offered. Its package is downloaded whole, checked against the size and the signature the
/// feed gives, and only then handed to the desktop's package installer; a package that fails
/// any check is deleted and never offered. Main thread.
class Updates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")

    Q_PROPERTY(bool configured READ configured CONSTANT)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY stateChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    /// What the update window says now (the plain result of the last step).
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    /// The version on offer ("1.3.0"), empty when none.
    Q_PROPERTY(QString offeredVersion READ offeredVersion NOTIFY stateChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY stateChanged)
    /// An update is on offer: install() may start.
    Q_PROPERTY(bool canInstall READ canInstall NOTIFY stateChanged)
    /// Whether the update window is to be shown (a check the person started, until closed).
    Q_PROPERTY(bool showing READ showing NOTIFY stateChanged)

public:
    enum class State { idle, checking, upToDate, available, downloading, installing, installed, failed };
    Q_ENUM(State)

    struct Setup {
        QUrl feed;
        /// The 32 bytes of the Ed25519 public key.
        QByteArray publicKey;
        /// This build (CFBundleVersion); a feed build above it is newer.
        qint64 build = 0;
        /// Where packages are downloaded (a private folder the updater makes).
        QString downloads;
    };

    /// The updater of the bundle; none when it names no feed (or no key, or a feed that is not
    /// HTTPS).
    static std::unique_ptr<Updates> fromBundle(const BundleInfo &bundle, QObject *parent = nullptr);
    Updates(Setup setup, std::unique_ptr<PackageInstaller> installer, QObject *parent = nullptr);
    ~Updates() override;

    bool configured() const { return true; }
    bool canCheck() const;
    State state() const { return m_state; }
    QString message() const { return m_message; }
    QString offeredVersion() const;
    QString notes() const;
    bool canInstall() const { return m_state == State::available && m_offer != nullptr; }
    bool showing() const { return m_showing; }

    /// A check the person asked for: reads the feed and shows the result.
    Q_INVOKABLE void checkForUpdates();
    /// Downloads the offered package, verifies it and hands it to the package installer.
    Q_INVOKABLE void install();
    /// Closes the update window (a download or an installation under way goes on).
    Q_INVOKABLE void close();

Q_SIGNALS:
    void stateChanged();

private:
    struct Offer;
    void setState(State state, QString message);
    void readFeed(const QByteArray &feed, const QByteArray &signature);
    void downloaded(QNetworkReply *reply);
    QNetworkAccessManager *network();

    Setup m_setup;
    std::unique_ptr<PackageInstaller> m_installer;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    State m_state = State::idle;
    QString m_message;
    bool m_showing = false;
    std::unique_ptr<Offer> m_offer;
    /// Counts checks: an answer to an earlier check is dropped.
    quint64 m_check = 0;
};

} // namespace ostrane
