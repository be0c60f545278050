/*
 * Reads the desktop address book on a pool thread and keeps its people, and an index from phone
 * key to name, in step with the opt-in and the source's status. refresh() starts a read only when
 * names are allowed and none is loaded or running, and load() applies the cards if m_generation
 * still has the value it began with. reload() raises that number, so a read under way ends without
 * effect. Names are looked up by the same kind of key they were indexed under.
 */
#include "contacts/device/DeviceContacts.h"

#include "calling/media/SignalWait.h"
#include "contacts/device/PhoneNumberKey.h"
#include "dialer/entries/ContactEntries.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QSettings>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <chrono>

namespace ostrane {

DeviceContacts::DeviceContacts(std::shared_ptr<AddressBookSource> source, QObject *parent)
    : DialerContactsSource(parent)
    , m_source(std::move(source))
{
    m_enabled = QSettings().value(QLatin1String(kEnabledKey), false).toBool();
    readStatus();
    // The dialer's rows are the people, while the opt-in is on and the source answers.
    for (const auto signal :
         {&DeviceContacts::peopleChanged, &DeviceContacts::enabledChanged, &DeviceContacts::statusChanged})
        connect(this, signal, this, &DialerContactsSource::candidatesChanged);
    if (m_source) {
        // The callback holds a QPointer because the source is shared and may outlive this object;
        // a late call then does nothing.
        m_source->watch([self = QPointer(this)] {
            if (self)
                self->contactsChanged();
        });
    }
}

void DeviceContacts::readStatus()
{
    // Without a source the status is Unavailable, so namesAllowed() also guarantees load() a
    // non-null m_source.
    const Status status = m_source && m_source->status() == AddressBookSource::Status::authorized ? Status::Authorized
                                                                                                  : Status::Unavailable;
    if (assignIfChanged(m_status, status))
        Q_EMIT statusChanged();
}

void DeviceContacts::setEnabled(bool enabled)
{
    if (assignIfChanged(m_enabled, enabled))
        Q_EMIT enabledChanged();
}

void DeviceContacts::setLoaded(bool loaded)
{
    if (assignIfChanged(m_loaded, loaded))
        Q_EMIT loadedChanged();
}

void DeviceContacts::setLoading(bool loading)
{
    if (assignIfChanged(m_loading, loading))
        Q_EMIT loadingChanged();
}

void DeviceContacts::setPeople(QList<DevicePerson> people)
{
    // Built before the move below, after which `people` can no longer be read.
    QHash<QString, QString> names = nameIndex(people);
    if (assignIfChanged(m_people, std::move(people)))
        Q_EMIT peopleChanged();
    if (assignIfChanged(m_names, std::move(names)))
        Q_EMIT namesChanged();
}

QCoro::Task<> DeviceContacts::refresh()
{
    QPointer self(this);
    readStatus();
    if (!namesAllowed()) {
        reload();
        co_return;
    }
    if (m_loaded)
        co_return;
    if (m_loading) {
        // reload() emits loadEnded too, so a waiter can resume with no names loaded.
        co_await SignalWait(this, &DeviceContacts::loadEnded, std::chrono::minutes(5));
        co_return;
    }
    co_await load(m_generation);
}

QCoro::Task<> DeviceContacts::load(qint64 generation)
{
    QPointer self(this);
    // Set before the first suspension, so that a refresh() arriving meanwhile waits instead of
    // starting a second read.
    setLoading(true);
    // The read runs on the pool and hands back a value; nothing else is shared with it.
    auto promise = std::make_shared<QPromise<QList<AddressBookCard>>>();
    QFuture<QList<AddressBookCard>> future = promise->future();
    QThreadPool::globalInstance()->start([promise, source = m_source] {
        promise->start();
        promise->addResult(source->readCards());
        promise->finish();
    });
    const QList<AddressBookCard> cards = co_await future;
    // This object may be destroyed while the coroutine is suspended; no member may be touched
    // before this check.
    if (!self)
        co_return;
    // A read started at generation 4 and overtaken by a reset to 5 fails both tests: its cards are
    // dropped, and the loading flag, which may belong to a newer read, is left alone.
    if (generation == m_generation && namesAllowed()) {
        setPeople(peopleOf(cards));
        setLoaded(true);
    }
    if (generation == m_generation) {
        setLoading(false);
        Q_EMIT loadEnded();
    }
}

void DeviceContacts::recheck()
{
    readStatus();
    if (!namesAllowed()) {
        reload();
        return;
    }
    if (!m_loaded && !m_loading)
        detach(refresh());
}

void DeviceContacts::reload()
{
    // Raised first, so the old load() can no longer apply its cards. It will not clear the loading
    // flag either, so loading ends here and the waiters are released.
    ++m_generation;
    if (m_loading) {
        setLoading(false);
        Q_EMIT loadEnded();
    }
    setPeople({});
    setLoaded(false);
}

QCoro::Task<> DeviceContacts::turnOn()
{
    // refresh() tests the opt-in, so it must be on first.
    setEnabled(true);
    QSettings().setValue(QLatin1String(kEnabledKey), true);
    co_await refresh();
}

void DeviceContacts::turnOff()
{
    setEnabled(false);
    QSettings().setValue(QLatin1String(kEnabledKey), false);
    reload();
}

void DeviceContacts::contactsChanged()
{
    if (!namesAllowed())
        return;
    // Clears m_loaded, without which refresh() would return at once and keep the old names.
    reload();
    detach(refresh());
}

std::optional<QString> DeviceContacts::nameForNumber(const QString &number) const
{
    if (!namesAllowed())
        return std::nullopt;
    const std::optional<QString> key = phoneNumberKey(number);
    if (!key)
        return std::nullopt;
    const auto found = m_names.constFind(*key);
    if (found == m_names.constEnd())
        return std::nullopt;
    return *found;
}

QList<DevicePerson> DeviceContacts::peopleOf(const QList<AddressBookCard> &cards)
{
    QList<DevicePerson> people;
    for (const AddressBookCard &card : cards) {
        const QString name = card.fullName.isEmpty() ? card.organization : card.fullName;
        QList<QString> keys;
        for (const QString &number : card.phoneNumbers) {
            if (const std::optional<QString> key = phoneNumberKey(number))
                keys.append(*key);
        }
        if (!name.isEmpty() && !keys.isEmpty())
            people.append(DevicePerson{card.id, name, keys});
    }
    return people;
}

QHash<QString, QString> DeviceContacts::nameIndex(const QList<DevicePerson> &people)
{
    QHash<QString, QString> names;
    for (const DevicePerson &person : people) {
        if (person.name.isEmpty())
            continue;
        for (const QString &number : person.numbers) {
            const std::optional<QString> key = phoneNumberKey(number);
            // The first person wins: when two share +14805550123, the earlier one in the list
            // names it.
            if (key && !names.contains(*key))
                names.insert(*key, person.name);
        }
    }
    return names;
}

QList<Dialer::Entry> DeviceContacts::dialerCandidates() const
{
    if (!namesAllowed())
        return {};
    QList<Dialer::DevicePerson> people;
    people.reserve(m_people.size());
    for (const DevicePerson &person : m_people)
        people.append({person.id, person.name, QStringList(person.numbers.cbegin(), person.numbers.cend())});
    return Dialer::deviceContactEntries(people);
}

} // namespace ostrane
