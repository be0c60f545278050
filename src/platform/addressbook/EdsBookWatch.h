#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

namespace ostrane {

/// Tells when the desktop's address books change while the app runs. Evolution Data Server
/// reports a change of an address book's contents only to the clients that hold the book open
/// (its Revision property changes), so the watch holds open every book that was read, on a
/// connection of its own, and listens to the registry for books added or removed. It touches
/// the service only after a read (that is, after the person turned names on). Main thread.
class EdsBookWatch : public QObject
{
    Q_OBJECT

public:
    explicit EdsBookWatch(std::function<void()> changed, QObject *parent = nullptr);
    ~EdsBookWatch() override;

    /// Holds these books open from now on (the books just read, by UID, with their revisions
    /// when read), and starts listening. A book that changed since it was read counts as a change.
    void keepOpen(const QHash<QString, QString> &revisions);

private Q_SLOTS:
    void bookPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void sourcesChanged();

private:
    struct OpenBook {
        QString service;
        QString path;
    };
    QCoro::Task<> open(QString uid, QString revisionRead);

    QDBusConnection m_bus;
    std::function<void()> m_changed;
    QHash<QString, OpenBook> m_books;
    QTimer m_settle;
    bool m_listening = false;
};

} // namespace ostrane
