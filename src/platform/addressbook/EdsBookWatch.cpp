/*
 * Turns D-Bus signals about address books into single, delayed calls of m_changed. keepOpen()
 * subscribes to the registry once and starts an open() coroutine for each book not yet in m_books;
 * that subscribes to the book, opens it and compares its revision with the one the read saw.
 * Registry signals, revision changes and a mismatch all start m_settle, whose timeout makes the
 * call. In m_books an empty path marks a book still opening; the destructor closes the others.
 */
#include "platform/addressbook/EdsBookWatch.h"

#include "foundation/core/Detach.h"
#include "platform/addressbook/EdsNames.h"

#include <QDBusMessage>
#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

#include <QCoro/QCoroDBus>

Q_LOGGING_CATEGORY(lcEdsBookWatch, "ostrane.platform.addressbook.watch")

namespace ostrane {

namespace {

const auto kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const auto kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");

} // namespace

// connectToBus() hands back an existing connection when the name is taken, so the random UUID
// ensures a separate one. The service thus sees another client than the sessionBus() connection on
// which readCards() opens and closes the same books.
EdsBookWatch::EdsBookWatch(std::function<void()> changed, QObject *parent)
    : QObject(parent)
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("ostrane-address-book-watch-")
                                              + QUuid::createUuid().toString(QUuid::Id128)))
    , m_changed(std::move(changed))
{
    // One change of a contact moves the revision more than once: one read after they settle.
    m_settle.setSingleShot(true);
    // Each start() begins the wait anew: signals at 0, 60 and 120 ms lead to one call at about 270
    // ms.
    m_settle.setInterval(150);
    connect(&m_settle, &QTimer::timeout, this, [this] { m_changed(); });
}

EdsBookWatch::~EdsBookWatch()
{
    for (const OpenBook &book : std::as_const(m_books)) {
        if (book.path.isEmpty())
            continue; // still opening
        m_bus.call(
            QDBusMessage::createMethodCall(book.service, book.path, eds::kBookInterface, QStringLiteral("Close")),
            QDBus::NoBlock);
    }
    // Comes after the Close calls, which travel on this connection. Qt keeps a named connection
    // until it is disconnected by that name.
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void EdsBookWatch::keepOpen(const QHash<QString, QString> &revisions)
{
    if (!m_listening) {
        m_listening = true;
        for (const auto *signal : {"InterfacesAdded", "InterfacesRemoved"})
            m_bus.connect(eds::kRegistry, eds::kRegistryPath, kObjectManager, QLatin1String(signal), this,
                          SLOT(sourcesChanged()));
    }
    for (auto book = revisions.cbegin(); book != revisions.cend(); ++book) {
        // Books already held or still opening are skipped, so this can run after every read. One
        // whose opening failed was removed from m_books and gets another try here.
        if (!m_books.contains(book.key()))
            detach(open(book.key(), book.value()));
    }
}

// The parameters are taken by value because the coroutine goes on after keepOpen() and its hash
// are gone. The empty entry goes in before the first co_await, so a keepOpen() during the wait
// does not open the book twice.
QCoro::Task<> EdsBookWatch::open(QString uid, QString revisionRead)
{
    m_books.insert(uid, {});
    QDBusMessage call = QDBusMessage::createMethodCall(eds::kFactory, eds::kFactoryPath, eds::kFactoryInterface,
                                                       QStringLiteral("OpenAddressBook"));
    call << uid;
    const QPointer self(this);
    const QDBusMessage opened = co_await m_bus.asyncCall(call, eds::kCallTimeoutMs);
    // The watch may be destroyed during a co_await, so self is checked after each one before a
    // member is touched.
    if (!self)
        co_return;
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2) {
        qCInfo(lcEdsBookWatch) << "could not open an address book to watch:" << opened.errorMessage();
        m_books.remove(uid);
        co_return;
    }
    const OpenBook book{opened.arguments().at(1).toString(), opened.arguments().at(0).toString()};
    // Subscribed before the revision is asked for below, so a change after that answer arrives as
    // a signal and an earlier one shows in the comparison.
    m_bus.connect(book.service, book.path, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(bookPropertiesChanged(QString, QVariantMap, QStringList)));
    const QDBusMessage answer = co_await m_bus.asyncCall(
        QDBusMessage::createMethodCall(book.service, book.path, eds::kBookInterface, QStringLiteral("Open")),
        eds::kCallTimeoutMs);
    if (!self)
        co_return;
    if (answer.type() != QDBusMessage::ReplyMessage)
        qCInfo(lcEdsBookWatch) << "an address book did not open:" << answer.errorMessage();
    // Replaces the empty entry; from here on the destructor sends this book a Close.
    m_books.insert(uid, book);
    // A change between the read and this moment sent its signal before anyone listened.
    const QDBusMessage revision =
        co_await m_bus.asyncCall(eds::revisionQuery(book.service, book.path), eds::kCallTimeoutMs);
    // If the read saw "7" and the book now says "8", a new read is due; equal revisions start
    // nothing. A failed query gives an empty string, which also differs from "7" and costs at most
    // one extra read.
    if (self && eds::revisionIn(revision) != revisionRead)
        m_settle.start();
}

void EdsBookWatch::bookPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                         const QStringList &invalidated)
{
    // PropertiesChanged may carry a property's new value or only name it as invalidated, so both
    // lists are searched.
    if (interface == eds::kBookInterface
        && (changed.contains(QStringLiteral("Revision")) || invalidated.contains(QStringLiteral("Revision"))))
        m_settle.start();
}

void EdsBookWatch::sourcesChanged()
{
    // The signal's arguments are ignored, so a change to a source of another type also leads to a
    // read. A new book is opened here once that read passes its UID to keepOpen().
    m_settle.start();
}

} // namespace ostrane
