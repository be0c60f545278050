/*
 * Reads contacts through blocking D-Bus calls: the registry's objects give the UIDs of the enabled
 * address books, the factory turns each UID into a service and object path, and the vCards listed
 * there go through readVCardText(). readCards() works book by book, so one that fails adds no
 * cards and the others still count. It also collects the books' revisions and, if watch() was
 * called before, passes them to the EdsBookWatch, which then holds the books open.
 */
#include "platform/addressbook/EdsAddressBook.h"

#include "platform/addressbook/EdsBookWatch.h"
#include "platform/addressbook/EdsNames.h"
#include "platform/addressbook/VCardText.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEdsAddressBook, "ostrane.platform.addressbook")

namespace ostrane {

namespace {

using namespace eds;

/// The UIDs of the registry's enabled address books, from its object manager's
/// a{oa{sa{sv}}}: each source's key file says "[Address Book]" for an address book.
QStringList addressBookUids(const QDBusConnection &bus)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kRegistry, kRegistryPath, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                       QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    QStringList uids;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return uids;
    // Must stay const: QDBusArgument's const beginMap() and beginMapEntry() read a received value,
    // while the non-const overloads write one.
    const QDBusArgument objects = reply.arguments().constFirst().value<QDBusArgument>();
    if (objects.currentType() != QDBusArgument::MapType)
        return uids;
    objects.beginMap();
    while (!objects.atEnd()) {
        objects.beginMapEntry();
        QDBusObjectPath path;
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            QString interface;
            QVariantMap properties;
            objects >> interface >> properties;
            objects.endMapEntry();
            // Skipping is possible only here, after the entry was read and closed; leaving it
            // earlier would put the cursor out of step with the nested maps.
            if (interface != kSourceInterface)
                continue;
            const QString data = properties.value(QStringLiteral("Data")).toString();
            const QString uid = properties.value(QStringLiteral("UID")).toString();
            // The leading line break ties "Enabled=false" to the start of a line, so a longer key
            // that merely ends in "Enabled" does not match. A source that does not mention the key
            // counts as enabled.
            if (!uid.isEmpty() && data.contains(QStringLiteral("[Address Book]"))
                && !data.contains(QStringLiteral("\nEnabled=false")))
                uids.append(uid);
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    return uids;
}

/// One address book's cards, read whole, and its revision before the read: opened through the
/// factory, listed, closed.
QList<AddressBookCard> readBook(const QDBusConnection &bus, const QString &uid, QString &revision)
{
    QDBusMessage open =
        QDBusMessage::createMethodCall(kFactory, kFactoryPath, kFactoryInterface, QStringLiteral("OpenAddressBook"));
    open << uid;
    const QDBusMessage opened = bus.call(open, QDBus::Block, kCallTimeoutMs);
    // The answer holds the object path first and the bus name of the serving process second; the
    // calls below need both.
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
        return {};
    const QString path = opened.arguments().at(0).toString();
    const QString service = opened.arguments().at(1).toString();
    if (path.isEmpty() || service.isEmpty())
        return {};
    // Blocks so that the book has handled Open before it is listed. The answer is not examined: if
    // the listing fails afterwards, the book simply gives no cards.
    bus.call(QDBusMessage::createMethodCall(service, path, kBookInterface, QStringLiteral("Open")), QDBus::Block,
             kCallTimeoutMs);
    // Asked before the listing on purpose. If a contact changes in between, the watch later finds
    // a newer revision than this one and reports a change; asked afterwards, the new revision
    // would be stored beside the old cards and the change would go unnoticed.
    revision = revisionIn(bus.call(revisionQuery(service, path), QDBus::Block, kCallTimeoutMs));
    QDBusMessage list = QDBusMessage::createMethodCall(service, path, kBookInterface, QStringLiteral("GetContactList"));
    list << QStringLiteral("(contains \"x-evolution-any-field\" \"\")");
    const QDBusMessage listed = bus.call(list, QDBus::Block, kCallTimeoutMs);
    // Sent before the listing's result is checked, so a failed listing closes the book too;
    // nothing waits for the answer.
    bus.call(QDBusMessage::createMethodCall(service, path, kBookInterface, QStringLiteral("Close")), QDBus::NoBlock);
    QList<AddressBookCard> cards;
    if (listed.type() != QDBusMessage::ReplyMessage || listed.arguments().isEmpty())
        return cards;
    for (const QString &vcard : listed.arguments().constFirst().toStringList())
        cards += readVCardText(vcard);
    return cards;
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// EdsBookWatch, and unique_ptr needs the complete type to delete it.
EdsAddressBook::EdsAddressBook() = default;

EdsAddressBook::~EdsAddressBook() = default;

AddressBookSource::Status EdsAddressBook::status() const
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return Status::unavailable;
    if (bus->isServiceRegistered(kRegistry))
        return Status::authorized;
    // A registry that is not running still counts when the bus can start it, since the first call
    // to it does so. A failed query counts as unavailable.
    const QDBusReply<QStringList> activatable = bus->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kRegistry) ? Status::authorized : Status::unavailable;
}

QList<AddressBookCard> EdsAddressBook::readCards() const
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QList<AddressBookCard> cards;
    const QStringList uids = addressBookUids(bus);
    QHash<QString, QString> revisions;
    // revisions[uid] creates an entry even if the book cannot be read. Its revision then stays
    // empty, so the watch still tries the book, and any revision it finds there differs and counts
    // as a change.
    for (const QString &uid : uids)
        cards += readBook(bus, uid, revisions[uid]);
    qCDebug(lcEdsAddressBook) << "read" << cards.size() << "cards from" << uids.size() << "address books";
    if (m_watch) {
        EdsBookWatch *watch = m_watch.get();
        // This method runs off the main thread, so the call is queued to the thread the watch
        // lives in, where its timer and book table are used. The revisions are captured by value
        // because the lambda may run after this method has returned.
        QMetaObject::invokeMethod(
            watch, [watch, revisions] { watch->keepOpen(revisions); }, Qt::QueuedConnection);
    }
    return cards;
}

void EdsAddressBook::watch(const std::function<void()> &changed)
{
    // Set this before reading: a read that finds no watch passes its revisions to nobody, and no
    // book is held open until the next read. A second call replaces the watch, whose destructor
    // closes its books.
    m_watch = std::make_unique<EdsBookWatch>(changed);
}

} // namespace ostrane
