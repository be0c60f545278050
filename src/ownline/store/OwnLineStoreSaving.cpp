// The writes of the own-line store: each sends its request, then takes the server's answer.
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/phone/PhoneNumbers.h"
#include "foundation/session/QuorvelSession.h"
#include "ownline/store/OwnLineStore.h"
#include "ui/toasts/MacToasts.h"
#include "ui/toasts/ToastFailures.h"

#include <QRegularExpression>

namespace ostrane {

namespace {

// Takes the guarded pointer because callers come here after a wait, when the toasts may be gone;
// it is also null when none were given.
void showSuccess(const QPointer<MacToasts> &toasts, const QString &text)
{
    if (toasts)
        toasts->show(text, false, MacToasts::UndoAction{});
}

/// The first address that is no e-mail address, as its error; none when all are.
std::optional<ValidationError> badAddress(const QStringList &addresses)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[^@\\s]+@[^@\\s]+\\.[^@\\s]+\\z"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    for (const QString &address : addresses) {
        if (!pattern.match(address).hasMatch())
            return ValidationError(u"“"_qs + address + u"” isn’t an email address."_qs);
    }
    return std::nullopt;
}

/// 3 to 10 ASCII digits and nothing else.
bool isPIN(const QString &pin)
{
    // The \z accepts only the very end, so "1234" followed by a line break fails, where $ would
    // let it through. "12" is too short and eleven digits are too many.
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{3,10}\\z"));
    return digits.match(pin).hasMatch();
}

} // namespace

// Overlapping saves share one signal at each end: the count going 0, 1, 2, 1, 0 emits
// savingChanged at the first step and the last.
void OwnLineStore::beginSave()
{
    if (++m_savesRunning == 1)
        Q_EMIT savingChanged();
}

void OwnLineStore::endSave(quint64 generation)
{
    // clear() has forgotten the saves of the user before.
    if (generation != m_generation || m_savesRunning == 0)
        return;
    if (--m_savesRunning == 0)
        Q_EMIT savingChanged();
}

// T follows from the setter passed as `apply`, which fixes how the answer is decoded: setMailbox
// makes it a Mailbox. The result tells only whether the request threw, so it is true even when a
// null or late answer leaves the field alone.
template<typename T>
QCoro::Task<bool> OwnLineStore::sendChange(QuorvelSession *session, QString path, QString method,
                                           std::optional<JSONObject> body, MacToasts *toasts,
                                           void (OwnLineStore::*apply)(std::optional<T>))
{
    QPointer self(this);
    const QPointer<MacToasts> toastGuard(toasts);
    const quint64 generation = m_generation;
    std::optional<T> answer;
    try {
        answer = co_await session->request<std::optional<T>>(std::move(path), std::move(method), std::move(body));
    } catch (...) {
        // The failure is reported even after clear() or the end of the store, since this branch
        // uses only the guarded toasts.
        reportFailure(toastFailures(toastGuard), std::current_exception());
        co_return false;
    }
    if (self && generation == m_generation && answer)
        (this->*apply)(std::move(answer));
    co_return true;
}

QCoro::Task<bool> OwnLineStore::updateLine(JSONObject changes, QuorvelSession *session, MacToasts *toasts)
{
    QPointer self(this);
    const QPointer<MacToasts> toastGuard(toasts);
    const quint64 generation = m_generation;
    beginSave();
    std::optional<PhoneLine> answer;
    std::exception_ptr failure;
    try {
        answer = co_await session->request<std::optional<PhoneLine>>(QStringLiteral("me/extension"),
                                                                     QStringLiteral("PATCH"), std::move(changes));
    } catch (...) {
        // Kept for later instead of reported here, so that the failed save is also counted off by
        // endSave() below.
        failure = std::current_exception();
    }
    // With the store gone there is no field or count left to touch, so only the outcome is
    // returned.
    if (!self)
        co_return !failure;
    if (generation == m_generation && answer)
        setLine(std::move(answer));
    // Comes after setLine(), so observers told that saving has ended already find the new line.
    endSave(generation);
    if (failure) {
        reportFailure(toastFailures(toastGuard), failure);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> OwnLineStore::savePIN(QString pin, QuorvelSession *session, MacToasts *toasts)
{
    const QPointer<MacToasts> toastGuard(toasts);
    // Without a stored box nothing is sent and no toast appears; the caller only gets false.
    if (!m_mailbox)
        co_return false;
    // An empty PIN is refused too: a PATCH without it would change nothing and still say "saved".
    if (!isPIN(pin)) {
        toastFailures(toastGuard)(u"Use 3–10 digits for the PIN."_qs);
        co_return false;
    }
    JSONObject body{{QStringLiteral("pin"), pin}};
    const bool saved = co_await sendChange(session, QStringLiteral("me/voicemail-box"), QStringLiteral("PATCH"),
                                           std::move(body), toasts, &OwnLineStore::setMailbox);
    // Runs after a wait in which the store may have gone, so it uses the coroutine's own guard and
    // no member.
    if (saved)
        showSuccess(toastGuard, QStringLiteral("Your voicemail PIN is saved."));
    co_return saved;
}

QCoro::Task<bool> OwnLineStore::updateVoicemailEmail(std::optional<bool> notify, std::optional<QStringList> emails,
                                                     std::optional<bool> transcribe, QuorvelSession *session,
                                                     MacToasts *toasts)
{
    const QPointer<MacToasts> toastGuard(toasts);
    if (!m_mailbox)
        co_return false;
    // A reference into m_mailbox, which the answer will replace, so it may be used only before the
    // wait at the end.
    const Mailbox &stored = *m_mailbox;
    const bool notifying = notify.value_or(stored.notify_by_email);
    const QStringList addresses = emails.value_or(stored.emails);
    const bool transcribing = transcribe.value_or(stored.transcribe);
    // Tests the merged values, not just the arguments: turning notifications on with no addresses
    // given and none stored is refused here.
    if (notifying && addresses.isEmpty()) {
        toastFailures(toastGuard)(u"Add at least one email address."_qs);
        co_return false;
    }
    if (const std::optional<ValidationError> bad = badAddress(addresses)) {
        toastFailures(toastGuard)(bad->description());
        co_return false;
    }
    JSONObject body;
    if (notifying != stored.notify_by_email)
        body.insert(QStringLiteral("notify_by_email"), notifying);
    // The comparison includes order, so a mere reordering counts as a change, and the whole list
    // is sent, not the difference.
    if (addresses != stored.emails) {
        JSONArray list;
        for (const QString &address : addresses)
            list.append(address);
        body.insert(QStringLiteral("emails"), std::move(list));
    }
    if (transcribing != stored.transcribe)
        body.insert(QStringLiteral("transcribe"), transcribing);
    // With transcribe the only differing value, the body holds that one key; with no difference it
    // is empty and no request is made.
    if (body.isEmpty())
        co_return true;
    co_return co_await sendChange(session, QStringLiteral("me/voicemail-box"), QStringLiteral("PATCH"), std::move(body),
                                  toasts, &OwnLineStore::setMailbox);
}

QCoro::Task<> OwnLineStore::chooseGreeting(std::optional<qint64> slot, QuorvelSession *session, MacToasts *toasts)
{
    // The standard greeting is sent as an explicit null, so the key is present in both cases.
    JSONObject body{{QStringLiteral("slot"), slot ? JSONValue(*slot) : JSONValue(nullptr)}};
    co_await sendChange(session, QStringLiteral("me/voicemail-box/greeting-active"), QStringLiteral("PUT"),
                        std::move(body), toasts, &OwnLineStore::setGreetings);
}

QCoro::Task<> OwnLineStore::unblock(BlockedNumber entry, QuorvelSession *session, MacToasts *toasts)
{
    QPointer self(this);
    const QPointer<MacToasts> toastGuard(toasts);
    const quint64 generation = m_generation;
    try {
        co_await session->send(u"blocked-numbers/"_qs + pathSegment(entry.id), QStringLiteral("DELETE"));
    } catch (...) {
        reportFailure(toastFailures(toastGuard), std::current_exception());
        co_return;
    }
    // The list is read after the wait, so a refresh that landed meanwhile is kept and only this id
    // is removed from it. After clear() the list is left alone, though the toast below still
    // appears because the server accepted the request.
    if (self && generation == m_generation) {
        QList<BlockedNumber> left = m_blocked;
        left.removeIf([&entry](const BlockedNumber &blocked) { return blocked.id == entry.id; });
        setBlocked(std::move(left));
    }
    showSuccess(toastGuard, formatPhoneNumber(entry.phone_number) + u" can call again."_qs);
}

QCoro::Task<> OwnLineStore::resetConferencePINs(QuorvelSession *session, MacToasts *toasts)
{
    co_await sendChange(session, QStringLiteral("me/conference/reset-pins"), QStringLiteral("POST"), std::nullopt,
                        toasts, &OwnLineStore::setConference);
}

QCoro::Task<> OwnLineStore::updateScreening(JSONObject changes, QuorvelSession *session, MacToasts *toasts)
{
    QPointer self(this);
    const QPointer<MacToasts> toastGuard(toasts);
    // If changes 5 and 6 overlap and the answer to 6 comes first, it is stored; the answer to 5
    // then finds the counter at 6 and is dropped.
    const quint64 change = ++m_screeningChange;
    std::optional<Screening> answer;
    try {
        answer = co_await session->tenantRequest<std::optional<Screening>>(QStringLiteral("call-screening"),
                                                                           QStringLiteral("PATCH"), std::move(changes));
    } catch (...) {
        reportFailure(toastFailures(toastGuard), std::current_exception());
        co_return;
    }
    // Answers can arrive out of order: only the newest change's answer describes the settings.
    if (self && change == m_screeningChange && answer)
        setScreening(std::move(answer));
}

} // namespace ostrane
