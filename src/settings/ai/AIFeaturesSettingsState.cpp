/*
 * Holds the AI features settings: it loads the permission listing, turns it into rows for the view
 * and carries out what their buttons start. Turning a feature on opens a consent sheet, while
 * turning it off or withdrawing first sets a question that confirm() must answer. A finished sheet
 * causes a reload, whereas a successful withdrawal brings the new listing in its own answer. The
 * setters emit their signals only when the value really changed.
 */
#include "settings/ai/AIFeaturesSettingsState.h"

#include "foundation/ai/AIPermissionRequests.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"
#include "settings/ai/AIFeatureRows.h"
#include "settings/ai/AIPermissionSheetState.h"

namespace ostrane {

namespace {

AIFeaturesSettingsState::Action actionOf(AIFeatureRows::Action action)
{
    switch (action) {
    case AIFeatureRows::Action::turnOn:
        return AIFeaturesSettingsState::TurnOn;
    case AIFeatureRows::Action::turnOff:
        return AIFeaturesSettingsState::TurnOff;
    case AIFeatureRows::Action::withdrawMine:
        break;
    }
    return AIFeaturesSettingsState::WithdrawMine;
}

} // namespace

AIFeaturesSettingsState::AIFeaturesSettingsState(QObject *parent)
    : QObject(parent)
{
}

AIFeaturesSettingsState::~AIFeaturesSettingsState() = default;

// Only stores the session; reload() is what starts a read with it.
void AIFeaturesSettingsState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

AIFeaturesSettingsState::Content AIFeaturesSettingsState::content() const
{
    // A listing on screen wins: a failed reload keeps the old rows and shows no failure.
    if (m_listing)
        return Rows;
    // load() does not clear an earlier failure when it starts, so a retry stays at Failed until it
    // succeeds.
    return m_failure ? Failed : Loading;
}

QVariantList AIFeaturesSettingsState::rows() const
{
    QVariantList rows;
    if (!m_listing)
        return rows;
    const auto scopes = AIFeatureRows::shownScopes(*m_listing);
    for (const auto &scope : scopes) {
        QVariantList controls;
        for (const auto &control : AIFeatureRows::scopeControls(scope, m_listing->can_authorize)) {
            controls.append(QVariantMap{{QStringLiteral("title"), control.title},
                                        {QStringLiteral("action"), int(actionOf(control.action))}});
        }
        rows.append(QVariantMap{
            {QStringLiteral("scope"), scope.scope},
            {QStringLiteral("name"), scope.name},
            {QStringLiteral("line"), AIFeatureRows::scopeLine(scope)},
            {QStringLiteral("last"), scope.scope == scopes.last().scope},
            {QStringLiteral("controls"), controls},
        });
    }
    return rows;
}

QVariantMap AIFeaturesSettingsState::askingWords() const
{
    if (!m_asking)
        return {};
    return {{QStringLiteral("title"), m_asking->words.title},
            {QStringLiteral("body"), m_asking->words.body},
            {QStringLiteral("accept"), m_asking->words.accept},
            {QStringLiteral("decline"), m_asking->words.decline}};
}

// Searches only the available scopes, so an action on a feature that has since been hidden finds
// nothing.
std::optional<AIPermissionsListing::Scope> AIFeaturesSettingsState::shownScope(const QString &scope) const
{
    if (!m_listing)
        return std::nullopt;
    for (const auto &shown : AIFeatureRows::shownScopes(*m_listing)) {
        if (shown.scope == scope)
            return shown;
    }
    return std::nullopt;
}

void AIFeaturesSettingsState::reload()
{
    detach(load());
}

void AIFeaturesSettingsState::activate(const QString &scope, Action action)
{
    const auto shown = shownScope(scope);
    if (!shown)
        return;
    // Only what the row offers: the same rules that made its buttons.
    const auto controls = AIFeatureRows::scopeControls(*shown, m_listing->can_authorize);
    // Guards against a button from older rows. It also makes the dereference of shown->personal
    // below valid, because withdrawMine is offered only when a personal permission exists.
    if (std::none_of(controls.cbegin(), controls.cend(), [&](const auto &c) { return actionOf(c.action) == action; }))
        return;
    switch (action) {
    case TurnOn:
        setTurningOn(shown->disclosure);
        break;
    case TurnOff:
        setAsking(Question{shown->scope, QStringLiteral("account"), shown->turn_off});
        break;
    case WithdrawMine:
        setAsking(Question{shown->scope, QStringLiteral("personal"), shown->personal->withdraw});
        break;
    }
}

void AIFeaturesSettingsState::confirm()
{
    if (!m_asking)
        return;
    // Copied before the question is cleared. Clearing it ahead of the request means a second
    // confirm() finds nothing and sends nothing.
    const Question question = *m_asking;
    setAsking(std::nullopt);
    detach(withdraw(question));
}

void AIFeaturesSettingsState::dismissAsking()
{
    setAsking(std::nullopt);
}

void AIFeaturesSettingsState::dismissTurningOn()
{
    setTurningOn(std::nullopt);
}

void AIFeaturesSettingsState::sheetDone()
{
    setTurningOn(std::nullopt);
    // The old listing stays in place during this read, so the rows remain on screen.
    reload();
}

QCoro::Task<> AIFeaturesSettingsState::load()
{
    // This object may be destroyed while the request is awaited. The pointer then turns null, and
    // no member may be touched before it is checked.
    QPointer self(this);
    std::exception_ptr error;
    std::optional<AIPermissionsListing> listing;
    try {
        listing = co_await AIPermissionRequests::listing(m_session);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (!error) {
        setListing(std::move(listing));
        setFailure(std::nullopt);
    } else if (auto text = userText(error)) {
        // An error for which userText gives no text changes nothing, so content() stays as it was.
        setFailure(std::move(text));
    }
}

QCoro::Task<> AIFeaturesSettingsState::withdraw(Question question)
{
    QPointer self(this);
    std::exception_ptr error;
    std::optional<AIPermissionsListing> listing;
    try {
        listing = co_await AIPermissionRequests::withdraw(m_session, question.kind, question.scope);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (!error) {
        // The answer is the whole listing, so the rows are right without another read. A failure
        // here shows only a toast and leaves both the rows and m_failure alone.
        setListing(std::move(listing));
        Q_EMIT toast(question.kind == u"account" ? QStringLiteral("Turned off.")
                                                 : QStringLiteral("Permission withdrawn."),
                     false);
    } else if (const auto text = userText(error)) {
        Q_EMIT toast(*text, true);
    }
}

void AIFeaturesSettingsState::setListing(std::optional<AIPermissionsListing> listing)
{
    if (assignIfChanged(m_listing, std::move(listing)))
        Q_EMIT contentChanged();
}

void AIFeaturesSettingsState::setFailure(std::optional<QString> failure)
{
    if (assignIfChanged(m_failure, std::move(failure)))
        Q_EMIT contentChanged();
}

void AIFeaturesSettingsState::setAsking(std::optional<Question> asking)
{
    if (assignIfChanged(m_asking, std::move(asking)))
        Q_EMIT askingChanged();
}

void AIFeaturesSettingsState::setTurningOn(std::optional<AIDisclosure> disclosure)
{
    // Setting the same disclosure again keeps the open sheet and its progress.
    if (!assignIfChanged(m_turningOn, std::move(disclosure)))
        return;
    if (m_sheet)
        m_sheet->deleteLater();
    m_sheet = nullptr;
    if (m_turningOn) {
        QPointer self(this);
        // Captured by value, so the accept function does not reach through this object and sees
        // null if the session goes away.
        const QPointer<QuorvelSession> session = m_session;
        m_sheet = new AIPermissionSheetState(
            {*m_turningOn}, session ? session->user() : std::nullopt,
            [session](AIDisclosure accepted) { return AIPermissionRequests::accept(session, std::move(accepted)); },
            [self](bool) {
                if (self)
                    self->sheetDone();
            },
            this);
    }
    // Emitted after m_sheet is replaced, so listeners find the new sheet, or none.
    Q_EMIT turningOnChanged();
}

} // namespace ostrane
