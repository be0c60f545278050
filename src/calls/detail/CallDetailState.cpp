/*
 * Turns the call selected on the calls screen into the texts and line lists of a detail view.
 * setScreen() stores the screen, read() copies the selected call and fills the fields and the two
 * line models from its summary, and then changed() is emitted. The small getters answer from that
 * copy, and some also ask the screen's session about the account. Calling back and blocking are
 * passed on to the screen; copying the number is done here.
 */
#include "calls/detail/CallDetailState.h"

#include "calls/list/CallRowWords.h"
#include "coordinator/CallBack.h"
#include "foundation/phone/PhoneNumbers.h"
#include "foundation/session/QuorvelSession.h"
#include "history/days/ServerTimeText.h"
#include "history/words/CallSummary.h"
#include "history/words/CallWords.h"
#include "ui/toasts/MacToasts.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ostrane {

namespace {

QString markWord(CallWords::TimelineRow::Mark mark)
{
    switch (mark) {
    case CallWords::TimelineRow::Mark::system:
        return QStringLiteral("system");
    case CallWords::TimelineRow::Mark::ring:
        return QStringLiteral("ring");
    case CallWords::TimelineRow::Mark::acted:
        return QStringLiteral("acted");
    case CallWords::TimelineRow::Mark::warn:
        return QStringLiteral("warn");
    case CallWords::TimelineRow::Mark::ended:
        return QStringLiteral("ended");
    }
    return {};
}

/// A number of the call as the details show it: formatted, or as stored when that gives none.
QString formatted(const QString &number)
{
    // The fallback keeps a value that can't be formatted visible instead of leaving its line
    // blank.
    const QString shown = formatPhoneNumber(number);
    return shown.isEmpty() ? number : shown;
}

// The label doubles as the line's id, so a label must not appear twice in one list. read() keeps
// to this: each direction adds its own "From", "To" or "Called from" once.
DetailLine detail(const QString &label, const QString &value)
{
    return DetailLine{
        .id = label, .label = label, .before = value, .strong = {}, .after = {}, .mark = {}, .phaseWords = {}};
}

} // namespace

CallDetailState::CallDetailState(QObject *parent)
    : QObject(parent)
    , m_timeline(new DetailLinesModel(this))
    , m_details(new DetailLinesModel(this))
{
}

CallDetailState::~CallDetailState() = default;

void CallDetailState::setScreen(CallsScreenState *screen)
{
    // Setting the same screen again neither reads the call again nor emits changed().
    if (m_screen == screen)
        return;
    m_screen = screen;
    // Must run before the signal, so that whoever reacts to changed() finds the new call's values.
    read();
    Q_EMIT changed();
}

bool CallDetailState::business() const
{
    // Without a screen or a session, or before the user is known, the answer is false, so features
    // meant for business accounts stay off.
    QuorvelSession *session = m_screen ? m_screen->session() : nullptr;
    if (!session)
        return false;
    const auto &user = session->user();
    return user && user->tenant.kind == AccountKind::business;
}

bool CallDetailState::hostsCalls() const
{
    QuorvelSession *session = m_screen ? m_screen->session() : nullptr;
    if (!session)
        return false;
    const auto &user = session->user();
    return user && user->hasService(QuorvelUser::Service::hosted_pbx);
}

void CallDetailState::read()
{
    // m_call is a copy, so the getters keep answering about this call whatever the screen selects
    // next, until read() runs again. The return below also protects the use of m_screen further
    // down, since a call is only there when a screen is.
    m_call = m_screen ? m_screen->selected() : std::nullopt;
    if (!m_call)
        return;
    const CallRecord &call = *m_call;
    const CallRowContext context = m_screen->calls()->context();
    const CallSummary summary = context.summary(call);
    m_title = summary.title();
    m_otherName = summary.otherName();
    const QString otherNumber = summary.otherNumber();
    const QString shownNumber = formatPhoneNumber(otherNumber);
    // The separate number line appears only beside a name and only when the number can be
    // formatted; otherwise it is empty.
    m_numberLine = !m_otherName.isEmpty() && !shownNumber.isEmpty() ? shownNumber : QString();
    m_callableNumber = ostrane::callableNumber(call, otherNumber);
    m_headline = summary.headline();
    m_when = formatServerDateTime(call.start_time, context.zone);
    m_poorConnections = summary.poorConnections().value_or(QString());

    QList<DetailLine> timeline;
    for (const CallWords::TimelineRow &row : summary.timeline()) {
        DetailLine line{.id = row.atWords + u' ' + row.words,
                        .label = row.atWords,
                        .before = row.words,
                        .strong = {},
                        .after = {},
                        .mark = markWord(row.mark),
                        .phaseWords = row.phaseWords};
        // Splits the sentence around its emphasized part. With words "Answered by Dana on mobile"
        // and strong "Dana", `at` is 12, giving "Answered by ", "Dana" and " on mobile". An empty
        // strong part is ruled out first because indexOf() would find it at 0. When the part isn't
        // found, the whole sentence stays in `before`.
        const qsizetype at = row.strong.isEmpty() ? -1 : row.words.indexOf(row.strong);
        if (at >= 0) {
            line.before = row.words.left(at);
            line.strong = row.strong;
            line.after = row.words.mid(at + row.strong.size());
        }
        timeline << line;
    }
    m_timeline->setRows(timeline);

    QList<DetailLine> details;
    if (const QString route = summary.whatHappened(); !route.isEmpty())
        details << detail(QStringLiteral("Route"), route);
    // A reference into `summary`, valid only as long as that local object lives.
    const QList<CallOptions::Number> &numbers = summary.numbers;
    if (call.direction == u"inbound") {
        details << detail(QStringLiteral("From"), formatted(call.from.number));
        // The dialed number's display text is preferred for "To"; when it is empty, the number the
        // call was sent to is shown instead.
        const QString dialed = CallSummary::displayNumber(call.dialed_number, numbers);
        details << detail(QStringLiteral("To"), dialed.isEmpty() ? formatted(call.to.number) : dialed);
    } else if (call.direction == u"outbound") {
        // A call without a stored caller ID looks up an empty text, and the line is left out when
        // no display text results.
        const QString callerID = CallSummary::displayNumber(call.outbound_caller_id.value_or(QString()), numbers);
        if (!callerID.isEmpty())
            details << detail(QStringLiteral("Called from"), callerID);
        details << detail(QStringLiteral("To"), formatted(otherNumber));
    } else {
        details << detail(QStringLiteral("From"), formatted(call.from.number));
        // Reached for any direction other than inbound and outbound. For a voicemail box, "*99204"
        // becomes "Voicemail 204". The number is copied first because remove() changes the string
        // in place and the record is const.
        details << detail(QStringLiteral("To"),
                          call.to.voicemail_box ? u"Voicemail "_qs + QString(call.to.number).remove(u"*99"_qs)
                                                : formatted(call.to.number));
    }
    details << detail(QStringLiteral("Talk time"),
                      call.talk_seconds < 1 ? QStringLiteral("None") : CallWords::shortDuration(call.talk_seconds));
    m_details->setRows(details);
}

bool CallDetailState::hidesNumber() const
{
    // True only for an inbound call that left no number to call back; an outbound call never
    // counts as hidden.
    return m_call && m_callableNumber.isEmpty() && m_call->direction == u"inbound";
}

QString CallDetailState::callerID() const
{
    if (!m_call)
        return {};
    // The name belongs to the other party, so it comes from the called side for outbound calls and
    // from the calling side otherwise.
    return m_call->direction == u"outbound" ? m_call->to.name.value_or(QString()) : m_call->from.name;
}

int CallDetailState::voicemail() const
{
    // Gives 0 when there is no message to offer, 1 when both the message and box ids are known,
    // and 2 when a message was left but an id is missing and the account has the hosted service. A
    // 12-second message without a box id therefore gives 2 with that service and 0 without it.
    if (!m_call || m_call->voicemail_seconds < 1)
        return 0;
    if (m_call->voicemail_message_id && m_call->voicemail_box_id)
        return 1;
    return hostsCalls() ? 2 : 0;
}

QString CallDetailState::voicemailTitle() const
{
    return m_call ? u"Message left, "_qs + CallWords::shortDuration(m_call->voicemail_seconds) : QString();
}

bool CallDetailState::showsNotes() const
{
    return business();
}

bool CallDetailState::showsTranscript() const
{
    // All three must hold: a recording, a business account and the hosted service.
    return hasRecording() && business() && hostsCalls();
}

void CallDetailState::callBack()
{
    if (m_screen)
        m_screen->callBack(m_callableNumber, m_otherName);
}

void CallDetailState::copyNumber()
{
    // Leaves the clipboard alone and shows no toast when there is no number to copy.
    if (m_callableNumber.isEmpty())
        return;
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(formatPhoneNumber(m_callableNumber));
    if (m_screen && m_screen->toasts())
        m_screen->toasts()->show(QStringLiteral("Number copied."), false, MacToasts::UndoAction{});
}

void CallDetailState::block()
{
    // Hands the number to the screen, which takes it from there; a call without a callable number
    // does nothing.
    if (m_screen && !m_callableNumber.isEmpty())
        m_screen->setBlocking(m_callableNumber);
}

} // namespace ostrane
