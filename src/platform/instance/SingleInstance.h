#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace ostrane {

/// One running application per user: the first start owns a well-known name on the session bus
/// and serves the desktop's application interface (org.freedesktop.Application) there; a
/// later start (the desktop handing it a "tel:" link) passes its arguments to the running one
/// and ends. What arrives comes from another program: only callers of this user are heard, and
/// at most a few arguments of bounded length go on; the receiver treats them as it treats its
/// own command line. Main thread.
class SingleInstance : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class Claim {
        /// this start owns the name now
        first,
        /// another start owns it: hand the arguments over
        running,
        /// no session bus, or no usable name: this start runs on its own
        alone,
    };

    /// At most this many arguments, each at most this long, are taken from another start.
    static constexpr int maxArguments = 16;
    static constexpr int maxArgumentLength = 2048;

    /// name: the bus name (busName() of the maker's namespace).
    SingleInstance(QDBusConnection bus, QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The bus name for a reverse-domain namespace ("app.ostrane"); empty when the namespace
    /// is no valid bus name.
    static QString busName(const QString &reverseDomain);
    /// The object path the desktop's convention derives from a bus name ("/app/ostrane").
    static QString objectPath(const QString &name);

    Claim claim();
    /// Passes the arguments (and the request to come forward) to the running start; false
    /// when it did not answer.
    bool handOver(const QStringList &arguments);

    /// What another start handed over, checked and bounded; empty when it only asked to come
    /// forward.
    Q_SIGNAL void opened(const QStringList &arguments);

public Q_SLOTS:
    void Activate(const QVariantMap &platformData);
    void Open(const QStringList &uris, const QVariantMap &platformData);
    void ActivateAction(const QString &name, const QVariantList &parameter, const QVariantMap &platformData);

private:
    bool fromThisUser();

    QDBusConnection m_bus;
    QString m_name;
    bool m_owner = false;
};

} // namespace ostrane
