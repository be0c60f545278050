#pragma once

#include "contacts/device/DevicePerson.h"
#include "dialer/store/DialerContactsSource.h"
#include "platform/addressbook/AddressBookSource.h"

#include <QHash>
#include <QObject>
#include <QtQmlIntegration>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrane {

/// Names callers from the desktop's own address book when the person opts in: the opt-in (user
/// default "deviceContactsEnabled"), the source's status, the cards that have a name and a
/// usable number (`people`) and an index from number key to name (`names`). The address book
/// is read whole off the main thread; a reset (new signed-in user, changed address book)
/// drops a read under way by its generation. The names stay on this computer: they name
/// callers on screen and go into no request and no log. The dial field's match list reads
/// the people through it. Made once per run. Main thread.
class DeviceContacts : public DialerContactsSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int peopleCount READ peopleCount NOTIFY peopleChanged)

public:
    enum class Status {
        /// No address book service on this desktop.
        Unavailable,
        Authorized,
    };
    Q_ENUM(Status)

    /// The user default that keeps the opt-in.
    static constexpr auto kEnabledKey = "deviceContactsEnabled";

    explicit DeviceContacts(std::shared_ptr<AddressBookSource> source, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    Status status() const { return m_status; }
    bool loaded() const { return m_loaded; }
    bool loading() const { return m_loading; }
    const QList<DevicePerson> &people() const { return m_people; }
    int peopleCount() const { return int(m_people.size()); }
    const QHash<QString, QString> &names() const { return m_names; }

    /// Loads the names when the opt-in is on and the source answers; several refreshes at
    /// once share one read. Otherwise clears.
    QCoro::Task<> refresh();
    /// Reads the status again (the application became active): loads or clears, not waiting.
    Q_INVOKABLE void recheck();
    /// Clears people and names and drops a read under way.
    Q_INVOKABLE void reload();
    /// Opt-in on, then refresh.
    QCoro::Task<> turnOn();
    Q_INVOKABLE void turnOff();
    /// The address book changed: a fresh read when names are in use.
    void contactsChanged();
    /// The name saved for the number, when the opt-in is on and the source answers.
    std::optional<QString> nameForNumber(const QString &number) const;
    /// The dial field's rows of the people, while the names may be used.
    QList<Dialer::Entry> dialerCandidates() const override;

    /// Cards to people: the name (or the organization), the numbers' keys; cards without a
    /// name or a keyed number are left out. Pure.
    static QList<DevicePerson> peopleOf(const QList<AddressBookCard> &cards);
    /// Number key to name; the first name for a key stays. Pure.
    static QHash<QString, QString> nameIndex(const QList<DevicePerson> &people);

Q_SIGNALS:
    void enabledChanged();
    void statusChanged();
    void loadedChanged();
    void loadingChanged();
    void peopleChanged();
    void namesChanged();
    /// A read ended (applied or dropped).
    void loadEnded();

private:
    bool namesAllowed() const { return m_enabled && m_status == Status::Authorized; }
    void readStatus();
    void setEnabled(bool enabled);
    void setLoaded(bool loaded);
    void setLoading(bool loading);
    void setPeople(QList<DevicePerson> people);
    QCoro::Task<> load(qint64 generation);

    std::shared_ptr<AddressBookSource> m_source;
    bool m_enabled = false;
    Status m_status = Status::Unavailable;
    QList<DevicePerson> m_people;
    QHash<QString, QString> m_names;
    bool m_loaded = false;
    bool m_loading = false;
    qint64 m_generation = 0;
};

} // namespace ostrane
