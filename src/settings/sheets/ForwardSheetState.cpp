/*
 * Edits one forwarding rule as a form and sends it as a change to the line. The rule is set first,
 * since `fillFromLine` reads the stored value of the current rule. The destination is a single
 * string, "phone" or "<type>:<id>", which `choices` offers, `target` takes apart and `saving`
 * turns into the change. The choices come from the store, so its line and directory signals are
 * passed on as `choicesChanged`.
 */
#include "settings/sheets/ForwardSheetState.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Follow.h"
#include "foundation/phone/PhoneNumbers.h"
#include "ownline/forwarding/OwnLineWords.h"
#include "settings/sections/LineRows.h"

namespace ostrane {

ForwardSheetState::ForwardSheetState(QObject *parent)
    : SheetState(parent)
{
    // The store arrives after construction and may be replaced, so the signals are hooked up again
    // at each change of store.
    connect(this, &SheetState::storeChanged, this, &ForwardSheetState::followStore);
}

void ForwardSheetState::setRuleKey(const QString &key)
{
    const std::optional<ForwardRule> rule = forwarding::ruleFromKey(key);
    // An unknown key leaves the current rule in place.
    if (!rule || *rule == m_rule)
        return;
    m_rule = *rule;
    // All three signals are needed: the title depends on the rule, `showsConfirm` is announced by
    // `formChanged`, and the stored target that `choices` may add belongs to the rule.
    Q_EMIT ruleChanged();
    Q_EMIT formChanged();
    Q_EMIT choicesChanged();
}

void ForwardSheetState::followStore()
{
    follow(m_followed, store(), this, &ForwardSheetState::choicesChanged, &OwnLineStore::lineChanged,
           &OwnLineStore::directoryChanged);
    // A new store brings a different list at once, before any signal of its own.
    Q_EMIT choicesChanged();
}

QString ForwardSheetState::title() const
{
    switch (m_rule) {
    case ForwardRule::always:
        return QStringLiteral("Every call");
    case ForwardRule::noAnswer:
        return u"If there’s no answer"_qs;
    case ForwardRule::busy:
        return QStringLiteral("When busy");
    case ForwardRule::offline:
        break;
    }
    return QStringLiteral("When the phone is offline");
}

void ForwardSheetState::setEnabled(bool enabled)
{
    if (assignIfChanged(m_enabled, enabled))
        Q_EMIT formChanged();
}

void ForwardSheetState::setDestination(const QString &destination)
{
    if (!assignIfChanged(m_destination, destination))
        return;
    Q_EMIT formChanged();
    // The list depends on the destination too: a key that no entry has gets an entry of its own.
    Q_EMIT choicesChanged();
}

void ForwardSheetState::setNumber(const QString &number)
{
    if (assignIfChanged(m_number, number))
        Q_EMIT formChanged();
}

void ForwardSheetState::setConfirm(bool confirm)
{
    if (assignIfChanged(m_confirm, confirm))
        Q_EMIT formChanged();
}

bool ForwardSheetState::showsConfirm() const
{
    // Pressing 1 is offered only for a typed number, and only under rules that allow it.
    return forwarding::allowsConfirm(m_rule) && m_destination == u"phone";
}

QVariantList ForwardSheetState::choices() const
{
    QVariantList list{LineRows::choice(QStringLiteral("phone"), QStringLiteral("Phone number"))};
    // Tracks whether the current destination already has an entry; "phone" always has one.
    bool listed = m_destination == u"phone";
    if (store()) {
        for (const OwnLineStore::DestinationGroup &group : store()->forwardDestinations()) {
            for (const RoutingEntry &entry : group.entries) {
                QString title = entry.name;
                // An extension named "Anna" with number "204" reads "Anna (ext 204)". For other
                // kinds the number follows a dot, and is left out when it is empty or merely
                // repeats the name.
                if (entry.kind == TargetKind::phoneExtension) {
                    if (entry.number)
                        title += u" (ext "_qs + *entry.number + u')';
                } else if (entry.number && !entry.number->isEmpty() && *entry.number != entry.name) {
                    title += u" · "_qs + *entry.number;
                }
                listed = listed || entry.key() == m_destination;
                list << LineRows::choice(entry.key(), title, group.title);
            }
        }
        const std::optional<PhoneLine> line = store()->line();
        // The stored target may not be among the offered destinations. It is then added in words
        // under the current key, so the pop-up still has an entry to show as selected.
        if (!listed && line) {
            const ForwardRuleValue &value = forwarding::valueOf(line->personal_forward, m_rule);
            if (value.target)
                list << LineRows::choice(m_destination,
                                         OwnLineWords::targetWords(*value.target, store()->routingNames()));
        }
    }
    return list;
}

std::optional<Target> ForwardSheetState::target() const
{
    if (m_destination == u"phone")
        return Target{.type = QStringLiteral("phone_number"), .id = std::nullopt, .number = m_number};
    const qsizetype colon = m_destination.indexOf(u':');
    // Both sides of the colon must be non-empty: "queue:7" gives type "queue" and id "7", while
    // ":7", "queue:" and a text without a colon give no target.
    if (colon <= 0 || colon == m_destination.size() - 1)
        return std::nullopt;
    return Target{.type = m_destination.left(colon), .id = m_destination.mid(colon + 1), .number = std::nullopt};
}

void ForwardSheetState::fillFromLine()
{
    const std::optional<PhoneLine> line = store() ? store()->line() : std::nullopt;
    if (!line) {
        setEnabled(false);
        setNumber({});
        setConfirm(false);
        return;
    }
    const ForwardRuleValue &value = forwarding::valueOf(line->personal_forward, m_rule);
    setEnabled(value.enabled);
    // Joins type and id into the same key that `target` splits at the first colon.
    if (value.target && value.target->type != u"phone_number" && value.target->id)
        setDestination(value.target->type + u':' + *value.target->id);
    setNumber(value.target && value.target->number ? formatPhoneNumber(value.target->number) : QString());
    setConfirm(value.confirm.value_or(false));
}

namespace {

/// Sends the rule's change; once the server took it, says whether forwarding is on.
QCoro::Task<bool> sendForwarding(JSONObject change, bool enabled, QPointer<OwnLineStore> lineStore,
                                 QPointer<QuorvelSession> session, QPointer<MacToasts> toasts)
{
    const bool saved = co_await lineStore->updateLine(std::move(change), session, toasts);
    // The toast speaks of the `enabled` value that was sent, not of the form, which may have
    // changed during the wait.
    if (saved && toasts)
        toasts->show(enabled ? QStringLiteral("Forwarding is on.") : QStringLiteral("Forwarding is off."), false,
                     MacToasts::UndoAction{});
    co_return saved;
}

/// A save that stopped before anything was sent.
QCoro::Task<bool> notSent()
{
    co_return false;
}

} // namespace

QCoro::Task<bool> ForwardSheetState::saving()
{
    // Local guarded pointers and a copy of `enabled` travel with the save, so it does not go back
    // to the sheet for them once the request is under way.
    const QPointer<OwnLineStore> lineStore = store();
    const QPointer<QuorvelSession> session = this->session();
    const QPointer<MacToasts> toasts = this->toasts();
    const bool enabled = m_enabled;
    if (!lineStore || !session)
        co_return false;
    co_return co_await busyWhile([this, enabled, lineStore, session, toasts] {
        // Guards the building of the change, which runs before the sending coroutine exists; a
        // failure inside that coroutine surfaces where it is awaited instead. The lambda must
        // still return a task, so `notSent` supplies one that yields false: the busy flag clears
        // and the sheet stays open with the error shown.
        try {
            return sendForwarding(forwarding::lineChange(m_rule, enabled, target(), m_confirm), enabled, lineStore,
                                  session, toasts);
        } catch (...) {
            showError(std::current_exception());
            return notSent();
        }
    });
}

} // namespace ostrane
