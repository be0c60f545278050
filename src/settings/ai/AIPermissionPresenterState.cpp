/*
 * Links the session's AI permission prompt to the sheet shown in one window. Changes of session or
 * visibility pass through updateRegistration(), which joins or leaves the prompt's presenters.
 * Changes of the prompt, or of the session's identity or user, go straight to updateSheet(), which
 * decides whether this presenter shows the pending question. The sheet's two callbacks carry the
 * consent to the server and the answer back to the prompt.
 */
#include "settings/ai/AIPermissionPresenterState.h"

#include "foundation/ai/AIPermissionRequests.h"
#include "foundation/core/Errors.h"
#include "foundation/core/Follow.h"
#include "foundation/session/AIPermissionPrompt.h"
#include "foundation/session/QuorvelSession.h"
#include "settings/ai/AIPermissionSheetState.h"

namespace ostrane {

namespace {

// Runs once per disclosure, so the identity is compared again before each request; a throw here
// stops the sheet's save() at that disclosure.
QCoro::Task<> acceptInto(QPointer<QuorvelSession> session, QUuid asker, AIDisclosure disclosure)
{
    // Consent is recorded only into the session whose request raised the question.
    if (!session || session->identity() != asker)
        throw CancelledError();
    co_await AIPermissionRequests::accept(session, std::move(disclosure));
}

} // namespace

AIPermissionPresenterState::AIPermissionPresenterState(QObject *parent)
    : QObject(parent)
{
}

AIPermissionPresenterState::~AIPermissionPresenterState()
{
    // A presenter still listed last would keep the one before it from showing the question.
    if (m_registeredWith)
        m_registeredWith->unregisterPresenter(m_id);
}

void AIPermissionPresenterState::setSession(QuorvelSession *session)
{
    if (!follow(m_session, session, this, &AIPermissionPresenterState::updateSheet, &QuorvelSession::identityChanged,
                &QuorvelSession::userChanged))
        return;
    Q_EMIT sessionChanged();
    updateRegistration();
}

void AIPermissionPresenterState::setOnScreen(bool onScreen)
{
    if (m_onScreen == onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged();
    updateRegistration();
}

void AIPermissionPresenterState::updateRegistration()
{
    AIPermissionPrompt *prompt = m_onScreen && m_session ? m_session->aiPermission() : nullptr;
    // Copied first because follow() replaces m_registeredWith; the old prompt must still be told
    // to drop this id.
    const QPointer<AIPermissionPrompt> previous = m_registeredWith;
    if (follow(m_registeredWith, prompt, this, &AIPermissionPresenterState::updateSheet,
               &AIPermissionPrompt::pendingChanged, &AIPermissionPrompt::presentersChanged)) {
        if (previous)
            previous->unregisterPresenter(m_id);
        if (prompt)
            prompt->registerPresenter(m_id);
    }
    // Needed even when the prompt stayed the same, because presenting also depends on m_session.
    updateSheet();
}

void AIPermissionPresenterState::updateSheet()
{
    AIPermissionPrompt *prompt = m_registeredWith;
    const auto pending = prompt ? prompt->pending() : std::nullopt;
    // With presenters A and B listed in that order, only B shows the question; once B leaves, A is
    // last and takes it over.
    const bool presenting = pending && !prompt->presenters().isEmpty() && prompt->presenters().last() == m_id
        && m_session && pending->session == m_session->identity();
    if (!presenting) {
        setSheet(nullptr, {});
        return;
    }
    // The same question keeps its sheet, so a ticked box or a running save survives unrelated
    // signals.
    if (pending->id == m_sheetAsk && m_sheet)
        return;

    const QPointer<QuorvelSession> session = m_session;
    const QUuid asker = pending->session;
    const QUuid askId = pending->id;
    const QPointer<AIPermissionPrompt> answerTo = prompt;
    // Captures no `this`: save() holds its own copy of this step, which can outlast the presenter.
    auto accept = [session, asker](AIDisclosure disclosure) {
        return acceptInto(session, asker, std::move(disclosure));
    };
    auto done = [answerTo, askId](bool allowed) {
        // Answers only the question this sheet was made for.
        if (answerTo && answerTo->pendingId() == askId)
            answerTo->answer(allowed);
    };
    setSheet(
        new AIPermissionSheetState(pending->permissions, m_session->user(), std::move(accept), std::move(done), this),
        askId);
}

void AIPermissionPresenterState::setSheet(AIPermissionSheetState *sheet, QUuid ask)
{
    if (m_sheet == sheet)
        return;
    // The old sheet may be inside its own completion: release it later.
    if (m_sheet)
        m_sheet->deleteLater();
    m_sheet = sheet;
    m_sheetAsk = ask;
    Q_EMIT sheetChanged();
}

} // namespace ostrane
