/*
 * Turns a set of disclosures into the texts of a consent sheet and carries out the person's
 * answer. allow() starts save(), which awaits the accept step for one disclosure after another; a
 * complete save and decline() both end in finish(), which runs the completion. Whether the accept
 * button works depends on m_canAllow, m_saving, m_finished and m_affirmed, so a change to one of
 * the last three also emits acceptEnabledChanged().
 */
#include "settings/ai/AIPermissionSheetState.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/UserText.h"

#include <QPointer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace ostrane {

// m_canAllow is computed from the member, not the moved-from parameter, so m_permissions must stay
// declared before it. The user is read only here; a later change of role does not reach an open
// sheet.
AIPermissionSheetState::AIPermissionSheetState(QList<AIDisclosure> permissions, const std::optional<QuorvelUser> &user,
                                               AcceptStep accept, Completion onDone, QObject *parent)
    : QObject(parent)
    , m_permissions(std::move(permissions))
    , m_canAllow(canAllow(m_permissions, user))
    , m_accept(std::move(accept))
    , m_onDone(std::move(onDone))
{
}

bool AIPermissionSheetState::mayAuthorize(const std::optional<QuorvelUser> &user)
{
    if (!user || user->user_type != u"tenant")
        return false;
    // A business admin without a person_id is refused, and so is a business owner without one. In
    // other kinds of account an admin is refused and the owner needs no person_id.
    if (user->tenant.kind == AccountKind::business)
        return user->isOwnerOrAdmin() && user->person_id.has_value();
    return user->role == Role::owner;
}

bool AIPermissionSheetState::canAllow(const QList<AIDisclosure> &permissions, const std::optional<QuorvelUser> &user)
{
    const bool forAccount = std::any_of(permissions.cbegin(), permissions.cend(),
                                        [](const AIDisclosure &d) { return d.kind == u"account"; });
    // One account disclosure among several is enough to require the right; a list without one,
    // even an empty list, passes for anybody.
    return !forAccount || mayAuthorize(user);
}

QStringList AIPermissionSheetState::affirmations(const QList<AIDisclosure> &permissions)
{
    QStringList texts;
    for (const AIDisclosure &d : permissions) {
        if (d.affirmation)
            texts.append(*d.affirmation);
    }
    return texts;
}

QString AIPermissionSheetState::title() const
{
    return m_permissions.isEmpty() ? QString() : m_permissions.first().title;
}

QVariantList AIPermissionSheetState::sections() const
{
    QVariantList sections;
    if (m_permissions.isEmpty())
        return sections;
    // The sheet's title already names the first disclosure, and every one that shares its identity.
    const QString firstIdentity = m_permissions.first().identity();
    for (const AIDisclosure &d : m_permissions) {
        // For identities A, B, A the headlines are empty, B's title, empty.
        sections.append(QVariantMap{
            {QStringLiteral("headline"), d.identity() == firstIdentity ? QString() : d.title},
            {QStringLiteral("paragraphs"), QStringList(d.body)},
        });
    }
    return sections;
}

QString AIPermissionSheetState::affirmationText() const
{
    return affirmations(m_permissions).join(u' ');
}

QString AIPermissionSheetState::declineTitle() const
{
    // The button texts come from the last disclosure, while the title comes from the first.
    return m_permissions.isEmpty() ? QStringLiteral("Not now") : m_permissions.last().decline;
}

QString AIPermissionSheetState::acceptTitle() const
{
    return m_permissions.isEmpty() ? QStringLiteral("Allow") : m_permissions.last().accept;
}

QString AIPermissionSheetState::notEntitledText()
{
    return QStringLiteral("Only an owner or admin, signed in with their own login, can allow this. Ask one of them "
                          "to turn it on from AI features in their settings.");
}

void AIPermissionSheetState::setAffirmed(bool affirmed)
{
    // m_saving is tested first, so a click during a save leaves m_affirmed as it was.
    if (m_saving || !assignIfChanged(m_affirmed, affirmed))
        return;
    Q_EMIT affirmedChanged();
    Q_EMIT acceptEnabledChanged();
}

bool AIPermissionSheetState::acceptEnabled() const
{
    // An empty affirmation text means there is nothing to tick, so m_affirmed is not required
    // then.
    return m_canAllow && !m_saving && !m_finished && (m_affirmed || affirmationText().isEmpty());
}

void AIPermissionSheetState::setSaving(bool saving)
{
    if (!assignIfChanged(m_saving, saving))
        return;
    Q_EMIT savingChanged();
    Q_EMIT acceptEnabledChanged();
}

void AIPermissionSheetState::setFailure(const QString &failure)
{
    if (assignIfChanged(m_failure, failure))
        Q_EMIT failureChanged();
}

void AIPermissionSheetState::finish(bool allowed)
{
    // A second click that arrives before the sheet closes must not answer the next question.
    if (m_finished)
        return;
    // Set before the completion runs, so a call that comes back in from it stops at the check
    // above.
    m_finished = true;
    Q_EMIT acceptEnabledChanged();
    if (m_onDone)
        m_onDone(allowed);
}

void AIPermissionSheetState::allow()
{
    if (!acceptEnabled())
        return;
    // The task runs up to its first wait right away, so m_saving is already set when this returns
    // and a second click fails the check above.
    detach(save());
}

void AIPermissionSheetState::decline()
{
    // Ignored during a save, whose outcome alone then decides the answer.
    if (!m_saving)
        finish(false);
}

QCoro::Task<> AIPermissionSheetState::save()
{
    QPointer self(this);
    setSaving(true);
    setFailure({});
    // The loop works on copies because this state may be destroyed while a request is awaited.
    const QList<AIDisclosure> permissions = m_permissions;
    const AcceptStep accept = m_accept;
    for (const AIDisclosure &disclosure : permissions) {
        // Kept past the handler so that the check for a destroyed state comes first, after success
        // and failure alike.
        std::exception_ptr error;
        try {
            co_await accept(disclosure);
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            co_return;
        if (error) {
            // Disclosures after a refused one are not sent; those before it stay accepted.
            setFailure(userText(error).value_or(QString()));
            // m_affirmed is kept, so the person can try again at once. A retry starts from the
            // first disclosure: if A was accepted and B refused, A is sent again.
            setSaving(false);
            co_return;
        }
    }
    // The completion may close the sheet and release this state.
    finish(true);
    // Cleared only after finish(), when m_finished already holds the accept button off; the other
    // order would enable it for a moment.
    if (self)
        setSaving(false);
}

} // namespace ostrane
