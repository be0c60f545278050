/*
 * Gathers a store, a coordinator, a session, a link domain and a search text, and works out from
 * them the index entries and six lists of rows. A change to one of these inputs, or a followed
 * signal from the first three, runs rebuild, which refills the models from scratch and then emits
 * contentChanged. Controls take the opposite path: activate turns a row id and value into a store
 * call or opens a sheet, and new rows come back through the store's signals. Store calls need both
 * a store and a session; without either, nothing is sent.
 */
#include "settings/page/SettingsPageState.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/session/QuorvelSession.h"
#include "ownline/forwarding/ForwardRule.h"
#include "settings/index/SettingsIndex.h"
#include "settings/sections/LineRows.h"
#include "settings/sections/ListRows.h"
#include "settings/sections/ScreeningRows.h"
#include "ui/toasts/MacToasts.h"

namespace ostrane {

namespace {

/// The line this computer calls from: the registration's, else the first the options offer.
std::optional<MobileCallingOptions::Line> callingLineOf(const MacCallCoordinator *coordinator)
{
    if (!coordinator)
        return std::nullopt;
    if (auto line = coordinator->line())
        return line;
    // constFirst needs a list with at least one entry, so the empty check has to come before it.
    if (coordinator->options() && !coordinator->options()->lines.isEmpty())
        return coordinator->options()->lines.constFirst();
    return std::nullopt;
}

} // namespace

// The models are children of this object and live as long as it does, so their pointers can be
// constant properties. Later changes refill them and never replace them.
SettingsPageState::SettingsPageState(QObject *parent)
    : QObject(parent)
    , m_index(new SettingsIndexModel(this))
    , m_yourLine(new SettingRowsModel(this))
    , m_callsToYou(new SettingRowsModel(this))
    , m_voicemail(new SettingRowsModel(this))
    , m_conference(new SettingRowsModel(this))
    , m_blocked(new SettingRowsModel(this))
    , m_screening(new SettingRowsModel(this))
{
    // With no inputs yet, this fills the index for a page without a line and leaves the row lists
    // empty, so the models are consistent before the first setter runs.
    rebuild();
}

// The lambda and the signal list go to follow together, so one full rebuild serves all these
// signals. A new store signal that affects rows, error text or visibility has to be added to the
// list, or the page keeps showing old values after it.
void SettingsPageState::setStore(OwnLineStore *store)
{
    const auto read = [this] { rebuild(); };
    if (!follow(m_store, store, this, read, &OwnLineStore::lineChanged, &OwnLineStore::mailboxChanged,
                &OwnLineStore::greetingsChanged, &OwnLineStore::blockedChanged, &OwnLineStore::screeningChanged,
                &OwnLineStore::audioFilesChanged, &OwnLineStore::conferenceChanged, &OwnLineStore::directoryChanged,
                &OwnLineStore::savingChanged, &OwnLineStore::errorChanged))
        return;
    Q_EMIT inputsChanged();
    rebuild();
}

void SettingsPageState::setCoordinator(MacCallCoordinator *coordinator)
{
    const auto read = [this] { rebuild(); };
    if (!follow(m_coordinator, coordinator, this, read, &MacCallCoordinator::lineChanged,
                &MacCallCoordinator::optionsChanged))
        return;
    // Emitted before the rebuild, so a handler of inputsChanged sees the new coordinator but still
    // the old rows; contentChanged marks the point where both agree.
    Q_EMIT inputsChanged();
    rebuild();
}

// The user decides more than the name shown: rebuild also takes the numbers link and the hosted
// phone flag for screening from it, so userChanged needs the full rebuild.
void SettingsPageState::setSession(QuorvelSession *session)
{
    const auto read = [this] { rebuild(); };
    if (!follow(m_session, session, this, read, &QuorvelSession::userChanged))
        return;
    Q_EMIT inputsChanged();
    rebuild();
}

// No rebuild here, because no row depends on the toasts; they are only handed on to the store with
// each change.
void SettingsPageState::setToasts(MacToasts *toasts)
{
    if (m_toasts == toasts)
        return;
    m_toasts = toasts;
    Q_EMIT inputsChanged();
}

void SettingsPageState::setLinkDomain(const QString &linkDomain)
{
    if (!assignIfChanged(m_linkDomain, linkDomain))
        return;
    Q_EMIT inputsChanged();
    rebuild();
}

// noMatchText is notified by queryChanged and reads only m_query, so it is already right when the
// signal goes out, ahead of the filtered index.
void SettingsPageState::setQuery(const QString &query)
{
    if (!assignIfChanged(m_query, query))
        return;
    Q_EMIT queryChanged();
    rebuild();
}

void SettingsPageState::setChosen(const QString &chosen)
{
    if (assignIfChanged(m_chosen, chosen))
        Q_EMIT chosenChanged();
}

QString SettingsPageState::noMatchText() const
{
    return SettingsIndex::noMatchText(m_query);
}

QString SettingsPageState::error() const
{
    return m_store ? m_store->errorText() : QString();
}

// Error text, loading note and groups exclude each other: an error hides the other two, and
// without one hasLine picks between them. With no store at all, error is empty and the page counts
// as loading.
bool SettingsPageState::showsLoading() const
{
    return error().isEmpty() && !(m_store && m_store->hasLine());
}

bool SettingsPageState::showsGroups() const
{
    return error().isEmpty() && m_store && m_store->hasLine();
}

// Calling showsGroups first also guards the pointer, since it is false when there is no store.
bool SettingsPageState::showsConference() const
{
    return showsGroups() && m_store->hasConference();
}

bool SettingsPageState::showsScreening() const
{
    return showsGroups() && m_store->hasScreening();
}

bool SettingsPageState::hasUser() const
{
    return signedInUser(m_session) != nullptr;
}

QString SettingsPageState::userName() const
{
    const QuorvelUser *user = signedInUser(m_session);
    if (!user)
        return {};
    // The order is the preference, and the first name that is set wins: with no person_name but a
    // username of "sam", the result is "sam". The fixed text is reached only when all three are
    // unset.
    for (const std::optional<QString> &name : {user->person_name, user->username, user->phone_username}) {
        if (name)
            return *name;
    }
    return QStringLiteral("Your account");
}

QString SettingsPageState::companyName() const
{
    const QuorvelUser *user = signedInUser(m_session);
    return user ? user->tenant.name : QString();
}

// The five sheet setters share sheetsChanged and stay silent when the value is unchanged. They are
// independent: opening one sheet doesn't close another.
void SettingsPageState::setEditingForward(const QString &rule)
{
    if (assignIfChanged(m_editingForward, rule))
        Q_EMIT sheetsChanged();
}

void SettingsPageState::setChangingPIN(bool on)
{
    if (assignIfChanged(m_changingPIN, on))
        Q_EMIT sheetsChanged();
}

void SettingsPageState::setEditingEmail(bool on)
{
    if (assignIfChanged(m_editingEmail, on))
        Q_EMIT sheetsChanged();
}

void SettingsPageState::setBlocking(bool on)
{
    if (assignIfChanged(m_blocking, on))
        Q_EMIT sheetsChanged();
}

void SettingsPageState::setResettingPINs(bool on)
{
    if (assignIfChanged(m_resettingPINs, on))
        Q_EMIT sheetsChanged();
}

// The work is detached, so this returns without waiting, and the outcome reaches the page through
// the store's signals.
void SettingsPageState::load()
{
    if (m_store && m_session)
        detach(m_store->load(m_session));
}

QString SettingsPageState::submitSearch()
{
    // Takes the same groups and query as rebuild, so the first match here is the first entry the
    // index lists.
    const QList<SettingsIndex::Group> found =
        SettingsIndex::matches(SettingsIndex::groups(m_store && m_store->hasLine(), m_store && m_store->hasConference(),
                                                     m_store && m_store->hasScreening()),
                               m_query);
    if (found.isEmpty())
        return {};
    setChosen(found.constFirst().title);
    return found.constFirst().title;
}

void SettingsPageState::changeLine(JSONObject changes)
{
    if (m_store && m_session)
        detach(m_store->updateLine(std::move(changes), m_session, m_toasts));
}

// The ids are those the section builders give their rows, so renaming one there without changing
// it here leaves the control dead. An id that no branch knows, and that ScreeningRows::change
// turns down, does nothing.
void SettingsPageState::activate(const QString &rowId, const QString &value)
{
    if (!m_store || !m_session)
        return;
    // Anything but "true" counts as off, including the empty value a button sends; only the switch
    // branches read it.
    const bool on = value == u"true";
    if (rowId == u"dnd") {
        detach(m_store->switchDoNotDisturb(on, m_session, m_toasts));
    } else if (rowId.startsWith(u"forward-")) {
        // Both prefixes cut off in this method, "forward-" and "blocked-", are 8 characters long,
        // so "forward-busy" leaves "busy". The key must name a known rule before the sheet opens.
        if (forwarding::ruleFromKey(rowId.mid(8)))
            setEditingForward(rowId.mid(8));
    } else if (rowId == u"pickRings") {
        bool number = false;
        const int rings = value.toInt(&number);
        // The limits match the choices LineRows::callsToYou offers. Text that is no number fails
        // the flag; 4 rings are sent as 24 seconds, which ringCount reads back as 4.
        if (number && rings >= 2 && rings <= 10)
            changeLine({{QStringLiteral("ring_seconds"), qint64(rings) * 6}});
    } else if (rowId == u"voicemailEnabled") {
        changeLine({{QStringLiteral("voicemail_enabled"), on}});
    } else if (rowId == u"pickGreeting") {
        const qint64 slot = value.toLongLong();
        // Slot 0 stands for the standard greeting in the pop-up and is sent as no slot;
        // LineRows::voicemail does the reverse when it picks the selection.
        detach(m_store->chooseGreeting(slot == 0 ? std::nullopt : std::optional<qint64>(slot), m_session, m_toasts));
    } else if (rowId == u"changePIN") {
        setChangingPIN(true);
    } else if (rowId == u"emailMessages") {
        setEditingEmail(true);
    } else if (rowId == u"transcribe") {
        detach(m_store->updateVoicemailEmail(std::nullopt, std::nullopt, on, m_session, m_toasts));
    } else if (rowId == u"resetPINs") {
        setResettingPINs(true);
    } else if (rowId == u"blockNumber") {
        setBlocking(true);
    } else if (rowId.startsWith(u"blocked-")) {
        const QString id = rowId.mid(8);
        // The first entry with the id is taken, the same one ListRows::blocked keeps when two
        // share an id. The loop ends right after the call, so it never walks on through a list
        // that the call may change.
        for (const BlockedNumber &entry : m_store->blocked()) {
            if (entry.id == id) {
                detach(m_store->unblock(entry, m_session, m_toasts));
                break;
            }
        }
    } else if (const std::optional<JSONObject> change = ScreeningRows::change(rowId, value)) {
        detach(m_store->updateScreening(*change, m_session, m_toasts));
    }
}

void SettingsPageState::resetPINs()
{
    if (m_store && m_session)
        detach(m_store->resetConferencePINs(m_session, m_toasts));
}

// Models are filled first and contentChanged comes last, so a handler that reads the rows or the
// visibility flags finds them in step.
void SettingsPageState::rebuild()
{
    const bool hasLine = m_store && m_store->hasLine();
    m_index->setGroups(SettingsIndex::matches(
        SettingsIndex::groups(hasLine, m_store && m_store->hasConference(), m_store && m_store->hasScreening()),
        m_query));
    if (hasLine) {
        const PhoneLine line = *m_store->line();
        const bool saving = m_store->saving();
        m_yourLine->setRows(LineRows::yourLine(line, callingLineOf(m_coordinator)));
        m_callsToYou->setRows(LineRows::callsToYou(line, m_store->routingNames(), saving));
        m_voicemail->setRows(LineRows::voicemail(line, m_store->mailbox(), m_store->greetings(), saving));
    } else {
        // Without a line the three line groups are emptied, so rows of an earlier store or line
        // don't linger.
        m_yourLine->setRows({});
        m_callsToYou->setRows({});
        m_voicemail->setRows({});
    }
    const QuorvelUser *user = signedInUser(m_session);
    const bool ownerOrAdmin = user && user->isOwnerOrAdmin();
    // These last three lists test their own data and not hasLine, so they can be filled while the
    // groups are still hidden. For a user who is no owner or admin the page address is an empty
    // QUrl, which makes ListRows::conference leave out the link.
    m_conference->setRows(m_store && m_store->conference() ? ListRows::conference(
                              *m_store->conference(), ownerOrAdmin ? ListRows::numbersPage(m_linkDomain) : QUrl())
                                                           : QList<SettingRowsModel::Row>{});
    m_blocked->setRows(m_store ? ListRows::blocked(m_store->blocked()) : QList<SettingRowsModel::Row>{});
    const bool hostedPhone = user && user->hasService(QuorvelUser::Service::hosted_pbx);
    m_screening->setRows(m_store && m_store->screening()
                             ? ScreeningRows::rows(*m_store->screening(), m_store->audioFiles(),
                                                   m_store->routingNames().of(TargetKind::voicemail), hostedPhone)
                             : QList<SettingRowsModel::Row>{});
    Q_EMIT contentChanged();
}

} // namespace ostrane
