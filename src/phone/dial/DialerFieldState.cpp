#include "phone/dial/DialerFieldState.h"

#include "dialer/entries/DialerEntries.h"
#include "dialer/entries/EntryParty.h"
#include "dialer/text/DialText.h"
#include "dialer/text/LineText.h"
#include "dialer/text/TypedNumbers.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/session/QuorvelSession.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <QCoro/QCoroTask>

namespace ostrane {

namespace {

/// How long the server takes to write a call that ended into the history.
constexpr int kHistoryWritePauseMs = 1500;

/// The text without its last user-perceived character.
QString withoutLastCharacter(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype previous = finder.toPreviousBoundary();
    return previous <= 0 ? QString() : text.left(previous);
}

/// The lists' reading of the contacts they match: the shared contacts until they have loaded,
/// then the address book's people. The stores finish or drop their own work when the field
/// goes meanwhile.
QCoro::Task<> refreshDialerContacts(QPointer<ContactsStore> shared, QPointer<DeviceContacts> device)
{
    if (shared && !shared->loaded())
        co_await shared->refresh();
    if (device)
        co_await device->refresh();
}

} // namespace

DialerFieldState::DialerFieldState(QObject *parent)
    : QObject(parent)
    , m_store(this)
    , m_lists(this)
    , m_slot(this)
{
    m_lists.setStore(&m_store);
    m_slot.setStore(&m_store);
    connect(&m_lists, &DialerListsState::entryCalled, this,
            [this](const Dialer::Entry &entry) { callEntry(entry, false); });
    connect(&m_slot, &KeypadSlotState::entryCalled, this,
            [this](const Dialer::Entry &entry) { callEntry(entry, true); });
    // The hint names coworkers and groups, and the call button a picked or matched row.
    const auto read = [this] { Q_EMIT changed(); };
    connect(&m_store, &DialerListsStore::peopleChanged, this, read);
    connect(&m_store, &DialerListsStore::groupsChanged, this, read);
    connect(&m_store, &DialerListsStore::recentsChanged, this, read);
    connect(&m_store, &DialerListsStore::contactsChanged, this, read);
    connect(&m_lists, &DialerListsState::pickChanged, this, read);
    connect(&m_lists, &DialerListsState::appeared, this, &DialerFieldState::readContacts);
    m_recentPause.setSingleShot(true);
    m_recentPause.setInterval(kHistoryWritePauseMs);
    connect(&m_recentPause, &QTimer::timeout, this, &DialerFieldState::refreshRecent);
}

void DialerFieldState::setCoordinator(MacCallCoordinator *coordinator)
{
    const auto read = [this] {
        const auto line = m_coordinator ? m_coordinator->line() : std::nullopt;
        m_lists.setOwnNumber(line ? line->number : QString());
        noteEndedCalls();
        Q_EMIT changed();
    };
    if (!follow(m_coordinator, coordinator, this, read, &MacCallCoordinator::callsChanged,
                &MacCallCoordinator::roomsChanged, &MacCallCoordinator::listensChanged,
                &MacCallCoordinator::lineChanged))
        return;
    read();
    Q_EMIT coordinatorChanged();
    Q_EMIT changed();
}

void DialerFieldState::noteEndedCalls()
{
    if (!m_coordinator)
        return;
    bool fresh = false;
    for (const CallEntry &entry : m_coordinator->calls()) {
        const CallState::Kind kind = entry.state.kind();
        if ((kind == CallState::Kind::ended || kind == CallState::Kind::failed) && !m_ended.contains(entry.id)) {
            m_ended.insert(entry.id);
            fresh = true;
        }
    }
    if (fresh)
        m_recentPause.start();
}

void DialerFieldState::refreshRecent()
{
    // A page still loading (the first load of a pane made as the call ended) is waited out.
    if (!m_store.refreshRecent(m_lists.session()))
        m_recentPause.start();
}

void DialerFieldState::setShell(MacShell *shell)
{
    if (!follow(
            m_shell, shell, this, [this] { takeDialRequest(); }, &MacShell::dialRequestChanged))
        return;
    if (shell)
        connect(shell, &MacShell::dialFieldFocusRequested, this, &DialerFieldState::focusRequested);
    Q_EMIT shellChanged();
}

void DialerFieldState::setParked(ParkedCallsSource *parked)
{
    if (!follow(
            m_parked, parked, this, [this] { Q_EMIT changed(); }, &ParkedCallsSource::rowsChanged))
        return;
    Q_EMIT parkedChanged();
    Q_EMIT changed();
}

void DialerFieldState::setContacts(ContactsStore *contacts)
{
    if (contacts == m_contacts)
        return;
    m_contacts = contacts;
    m_store.attach(m_contacts, m_deviceContacts);
    Q_EMIT sourcesChanged();
}

void DialerFieldState::setDeviceContacts(DeviceContacts *deviceContacts)
{
    if (deviceContacts == m_deviceContacts)
        return;
    m_deviceContacts = deviceContacts;
    m_store.attach(m_contacts, m_deviceContacts);
    Q_EMIT sourcesChanged();
}

void DialerFieldState::readContacts()
{
    detach(refreshDialerContacts(m_contacts, m_deviceContacts));
}

void DialerFieldState::setSession(QuorvelSession *session)
{
    if (session == m_lists.session())
        return;
    m_lists.setSession(session);
    Q_EMIT sessionChanged();
}

void DialerFieldState::setShown(const QString &shown)
{
    if (shown == m_shown)
        return;
    const Dialer::SplitNumber split = Dialer::splitExtension(shown);
    if (split.number != m_text) {
        m_text = split.number;
        m_lists.setPick(-1);
        m_lists.setText(m_text);
        m_slot.setText(m_text);
    }
    // An extension typed after the number stays in the field as typed, its marker too while its
    // digits are still to come, so the keys that follow join it and not the number.
    const QString tail = Dialer::extensionTail(shown);
    // An extension once set aside stays while any number remains, until another is typed.
    if (split.extension)
        m_aside = split.extension;
    else if (m_text.isEmpty() || !tail.trimmed().isEmpty())
        m_aside.reset();
    m_cut = split.cut;
    // The formatted form splits into the same number and extension, so this settles.
    m_shown = Dialer::formatTyped(m_text) + tail;
    Q_EMIT changed();
}

QString DialerFieldState::cutNote() const
{
    return m_cut ? u"Only the first %1 digits are kept."_qs.arg(Dialer::maxDialed) : QString();
}

Dialer::DialHint DialerFieldState::hint() const
{
    const auto line = m_coordinator ? m_coordinator->line() : std::nullopt;
    return Dialer::hint(m_text, m_store.dialables(), line, m_parked ? m_parked->rows() : QList<ParkedCall>());
}

QString DialerFieldState::hintMain() const
{
    const Dialer::DialHint said = hint();
    if (said.parts)
        return said.parts->main;
    return said.tone == Dialer::Tone::danger ? said.text : QString();
}

QString DialerFieldState::hintRest() const
{
    const Dialer::DialHint said = hint();
    return said.parts ? said.parts->rest.value_or(QString()) : QString();
}

QString DialerFieldState::hintNote() const
{
    const Dialer::DialHint said = hint();
    return said.parts ? said.parts->note.value_or(QString()) : QString();
}

QString DialerFieldState::callLabel() const
{
    if (const auto entry = target())
        return QStringLiteral("Call ") + entry->title;
    const QString name = hint().party.name;
    return name.isEmpty() ? QStringLiteral("Call") : QStringLiteral("Call ") + name;
}

std::optional<coordinator::NewCallNotice> DialerFieldState::newCallNotice() const
{
    return m_coordinator ? coordinator::newCallNotice(*m_coordinator) : std::nullopt;
}

bool DialerFieldState::canCall() const
{
    if (m_text.isEmpty() && !picked())
        return false;
    const auto notice = newCallNotice();
    return !(notice && notice->blocks);
}

QString DialerFieldState::notice() const
{
    const auto said = newCallNotice();
    return said ? said->text : QString();
}

bool DialerFieldState::noticeBlocks() const
{
    const auto said = newCallNotice();
    return said && said->blocks;
}

QString DialerFieldState::footer() const
{
    const auto line = m_coordinator ? m_coordinator->line() : std::nullopt;
    return line ? Dialer::e911Notice(*line) : QString();
}

std::optional<Dialer::Entry> DialerFieldState::picked() const
{
    return m_lists.pick() >= 0 ? m_lists.entryAt(m_lists.pick()) : std::nullopt;
}

std::optional<Dialer::Entry> DialerFieldState::target() const
{
    if (auto entry = picked())
        return entry;
    if (!Dialer::isAllLetters(m_text))
        return std::nullopt;
    const QList<Dialer::Entry> found = m_store.matches(m_text, 1);
    return found.isEmpty() ? std::nullopt : std::optional(found.constFirst());
}

void DialerFieldState::placeCall()
{
    if (const auto entry = picked()) {
        callEntry(*entry, true);
        return;
    }
    // An empty field takes back the last number called out, to be called with a second press.
    if (m_text.isEmpty()) {
        if (const auto last = Dialer::firstOutgoingEntry(m_store.recents()))
            setShown(Dialer::formatTyped(last->number));
        return;
    }
    if (Dialer::isAllLetters(m_text)) {
        if (const auto entry = target())
            callEntry(*entry, true);
        return;
    }
    if (!m_coordinator || !canCall())
        return;
    const QString number = Dialer::keypadDigits(m_text);
    const Dialer::DialHint said = hint();
    place(number, said.party, true);
    m_store.noteDialed(number, said.parts ? said.party.name : QString());
}

void DialerFieldState::callEntry(const Dialer::Entry &entry, bool fromStack)
{
    if (!m_coordinator || noticeBlocks())
        return;
    place(entry.number, Dialer::partyForEntry(entry), fromStack);
    m_store.noteDialed(entry.number, entry.name);
    m_lists.setPick(-1);
}

void DialerFieldState::place(const QString &number, CallParty party, bool opensCall)
{
    // The desktop's address book names the number when it knows it.
    if (const auto &lookup = m_coordinator->deviceName()) {
        if (const auto name = lookup(number))
            party = CallParty::forNumber(number, name);
    }
    std::function<void()> started;
    if (opensCall) {
        started = [self = QPointer(this)] {
            if (self)
                self->callStarted();
        };
    }
    detach(m_coordinator->placeCall(number, party, std::nullopt, {}, std::nullopt, std::move(started)));
}

void DialerFieldState::moveUp()
{
    movePick(-1);
}

void DialerFieldState::moveDown()
{
    movePick(1);
}

void DialerFieldState::movePick(int step)
{
    const int count = m_lists.rows()->count();
    if (count == 0)
        return;
    m_lists.setPick(std::clamp(m_lists.pick() + step, 0, count - 1));
}

void DialerFieldState::callStarted()
{
    setShown(QString());
    if (m_shell)
        m_shell->setShowingCall(true);
}

void DialerFieldState::deleteLast()
{
    // An extension in the field goes first, a character at a time (with the blanks before it);
    // then the number, while an extension set aside stays.
    if (Dialer::extensionTail(m_shown).isEmpty()) {
        setShown(Dialer::formatTyped(withoutLastCharacter(m_text)));
    } else {
        QString rest = withoutLastCharacter(m_shown);
        while (!rest.isEmpty() && rest.back().isSpace())
            rest.chop(1);
        setShown(rest);
    }
    Q_EMIT focusRequested();
}

bool DialerFieldState::clearOnEscape()
{
    if (m_shown.isEmpty())
        return false;
    setShown(QString());
    return true;
}

void DialerFieldState::pressKey(const QString &key)
{
    setShown(m_shown + key);
}

void DialerFieldState::takeDialRequest()
{
    const auto taken = m_shell ? m_shell->takeDialRequest() : std::nullopt;
    if (!taken)
        return;
    const MacShell::DialRequest &request = *taken;
    setShown(request.number);
    // The request's extension, and no other, waits beside its number.
    if (m_aside != request.extension && !m_text.isEmpty()) {
        m_aside = request.extension;
        Q_EMIT changed();
    }
    Q_EMIT focusRequested();
}

} // namespace ostrane
