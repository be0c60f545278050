/*
 * Holds what the main window shows and turns navigation calls into a section change followed by a
 * posted request. The section is selected before the request is posted, so a directly connected
 * handler of the request's signal already finds its section current. Typed text, clipboard text
 * and phone links end in the same kind of dial request; the first two are split into number and
 * extension here, while a link arrives already split by PhoneLink. The login and
 * default-application functions are static and touch none of this state.
 */
#include "shell/state/MacShell.h"

#include "dialer/text/DialText.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Errors.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/SchemeDefaults.h"
#include "shell/links/PhoneLink.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace ostrane {

namespace {

// The identity given to both the login item and the scheme defaults, so the two name the same
// application. The fixed id and name stand in when the application has set none.
DesktopEntry thisApplication()
{
    const QString id = QGuiApplication::desktopFileName();
    const QString name = QGuiApplication::applicationDisplayName();
    return DesktopEntry{.id = id.isEmpty() ? QStringLiteral("ostrane") : id,
                        .name = name.isEmpty() ? QStringLiteral("Ostrane") : name,
                        .executable = QCoreApplication::applicationFilePath()};
}

// The id travels as text without braces, so views can compare it as a plain string.
QVariantMap requestMap(const QString &key, const QString &value, const QString &idKey, const QUuid &id)
{
    return {{key, value}, {idKey, id.toString(QUuid::WithoutBraces)}};
}

} // namespace

MacShell::MacShell(QObject *parent)
    : QObject(parent)
{
    // showsCallHistory is computed from the section and showingCall, so a change of either is
    // passed on as its own. The signal can therefore come without a new value, for example on
    // going from Phone to Contacts.
    connect(this, &MacShell::sectionChanged, this, &MacShell::showsCallHistoryChanged);
    connect(this, &MacShell::showingCallChanged, this, &MacShell::showsCallHistoryChanged);
}

MacShell::~MacShell() = default;

// The lookup by title and the quick jump both walk this list, so a section missing here could be
// found by neither.
QList<MacShell::Section> MacShell::allSections()
{
    return {Section::phone,     Section::calls, Section::contacts, Section::messages,
            Section::voicemail, Section::team,  Section::settings};
}

QString MacShell::title(Section section)
{
    switch (section) {
    case Section::phone:
        return QStringLiteral("Phone");
    case Section::calls:
        return QStringLiteral("Calls");
    case Section::contacts:
        return QStringLiteral("Contacts");
    case Section::messages:
        return QStringLiteral("Messages");
    case Section::voicemail:
        return QStringLiteral("Voicemail");
    case Section::team:
        return QStringLiteral("Team");
    case Section::settings:
        return QStringLiteral("Settings");
    }
    return {};
}

std::optional<MacShell::Section> MacShell::section(const QString &title)
{
    // The comparison is exact, letter case included: "calls" does not find Calls.
    for (const Section section : allSections()) {
        if (MacShell::title(section) == title)
            return section;
    }
    return std::nullopt;
}

void MacShell::setSection(std::optional<Section> section)
{
    if (assignIfChanged(m_section, section))
        Q_EMIT sectionChanged();
}

void MacShell::setWantsSetup(bool wants)
{
    if (assignIfChanged(m_wantsSetup, wants))
        Q_EMIT wantsSetupChanged();
}

void MacShell::setComposing(bool composing)
{
    if (assignIfChanged(m_composing, composing))
        Q_EMIT composingChanged();
}

void MacShell::setJumping(bool jumping)
{
    if (assignIfChanged(m_jumping, jumping))
        Q_EMIT jumpingChanged();
}

void MacShell::setShowingCall(bool showing)
{
    if (assignIfChanged(m_showingCall, showing))
        Q_EMIT showingCallChanged();
}

// Stored before the signal, so a handler that calls takeDialRequest gets the new request. There is
// no comparison with the old one, since even the same number has to act again.
void MacShell::setDialRequest(DialRequest request)
{
    m_dialRequest = std::move(request);
    Q_EMIT dialRequestChanged();
}

std::optional<MacShell::DialRequest> MacShell::takeDialRequest()
{
    // Only the id is remembered and the request itself stays, so dialRequest still shows it after
    // it was taken. Before the first take the remembered id is null, which no id from createUuid
    // equals.
    if (!m_dialRequest || m_dialRequest->id == m_takenDialRequest)
        return std::nullopt;
    m_takenDialRequest = m_dialRequest->id;
    return m_dialRequest;
}

void MacShell::setThreadRequest(ItemRequest request)
{
    m_threadRequest = std::move(request);
    Q_EMIT threadRequestChanged();
}

void MacShell::setContactRequest(std::optional<ItemRequest> request)
{
    m_contactRequest = std::move(request);
    Q_EMIT contactRequestChanged();
}

void MacShell::setCallsRequest(std::optional<CallsRequest> request)
{
    m_callsRequest = std::move(request);
    Q_EMIT callsRequestChanged();
}

QVariantMap MacShell::dialRequestForViews() const
{
    if (!m_dialRequest)
        return {};
    // Here "id" is the id of the post; in the thread and contact maps "id" names the item and
    // "token" the post.
    QVariantMap request =
        requestMap(QStringLiteral("number"), m_dialRequest->number, QStringLiteral("id"), m_dialRequest->id);
    // A missing extension becomes an empty string, so the key is present in every posted request.
    request.insert(QStringLiteral("extension"), m_dialRequest->extension.value_or(QString()));
    return request;
}

QVariantMap MacShell::threadRequestForViews() const
{
    return m_threadRequest
        ? requestMap(QStringLiteral("id"), m_threadRequest->id, QStringLiteral("token"), m_threadRequest->token)
        : QVariantMap();
}

QVariantMap MacShell::contactRequestForViews() const
{
    return m_contactRequest
        ? requestMap(QStringLiteral("id"), m_contactRequest->id, QStringLiteral("token"), m_contactRequest->token)
        : QVariantMap();
}

QVariantMap MacShell::callsRequestForViews() const
{
    return m_callsRequest
        ? requestMap(QStringLiteral("search"), m_callsRequest->search, QStringLiteral("token"), m_callsRequest->token)
        : QVariantMap();
}

void MacShell::showDialer()
{
    setSection(Section::phone);
    setShowingCall(false);
    // The empty number still gets a new id, so a second call counts as a new request and clears
    // the field again.
    setDialRequest({QString(), std::nullopt, QUuid::createUuid()});
}

void MacShell::focusDialField()
{
    Q_EMIT dialFieldFocusRequested();
}

void MacShell::showContact(const QString &contactId)
{
    setSection(Section::contacts);
    setContactRequest(ItemRequest{contactId, QUuid::createUuid()});
}

void MacShell::showThread(const QString &threadId)
{
    setSection(Section::messages);
    setThreadRequest({threadId, QUuid::createUuid()});
}

void MacShell::showCalls(const QString &search)
{
    setSection(Section::calls);
    setCallsRequest(CallsRequest{search, QUuid::createUuid()});
}

void MacShell::dial(const QString &text)
{
    const Dialer::SplitNumber split = Dialer::splitExtension(text);
    // Leaves before the section changes, so a text without a number does not move the user away
    // from the current screen.
    if (split.number.isEmpty())
        return;
    setSection(Section::phone);
    setDialRequest({split.number, split.extension, QUuid::createUuid()});
}

void MacShell::dialFromPasteboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    const std::optional<QString> number = text.isEmpty() ? std::nullopt : Dialer::dialableText(text);
    if (number)
        dial(*number);
    else
        setSection(Section::phone);
    // Needed on both paths, because dial leaves the call screen as it is.
    setShowingCall(false);
    bringForward();
}

void MacShell::openPhoneLink(const QString &link)
{
    std::optional<PhoneLink::Target> target;
    try {
        target = PhoneLink::target(link);
    } catch (const ValidationError &refusal) {
        // The refusal is reported before anything was changed, so the section and the last dial
        // request remain.
        Q_EMIT linkRefused(refusal.message());
        return;
    }
    // A link of another scheme ends here silently, unlike a refused phone link.
    if (!target)
        return;
    setSection(Section::phone);
    // Posted directly and not through dial, which would look for an extension in the number once
    // more; the link's parts go in exactly as parsed.
    setDialRequest({target->number, target->extension, QUuid::createUuid()});
}

void MacShell::showCall()
{
    setShowingCall(true);
    bringForward();
}

void MacShell::bringForward()
{
    // Until the window sets its function this is empty, and calling an empty std::function would
    // throw.
    if (m_bringForward)
        m_bringForward();
}

void MacShell::setOpenAtLogin(bool on)
{
    LoginItem(thisApplication()).setEnabled(on);
}

QCoro::Task<> MacShell::becomeDefaultPhoneApp()
{
    // The lambda below holds its own copy of this object, so the work on another thread does not
    // refer to this coroutine's local.
    const SchemeDefaults defaults(thisApplication(), PhoneLink::schemes());
    // Named first: g++ 12 destroys a temporary argument inside co_await twice.
    SchemeDefault setDefault = [defaults](const QString &scheme) { defaults.makeDefault(scheme); };
    co_await becomeDefaultPhoneApp(std::move(setDefault));
}

QCoro::Task<> MacShell::becomeDefaultPhoneApp(SchemeDefault setDefault)
{
    // The list is a function-local static, so the reference to the scheme stays valid while the
    // coroutine is suspended.
    for (const QString &scheme : PhoneLink::schemes()) {
        // Off the main thread; a failure for one scheme leaves the next one to try.
        auto work = QtConcurrent::run([setDefault, scheme] {
            // Caught inside the task, so a failure for "tel" does not reach the loop and "callto"
            // still gets its turn.
            try {
                setDefault(scheme);
            } catch (...) {
            }
        });
        // Awaited inside the loop, so the next scheme starts only after this one has finished and
        // two changes never run at the same time within one call.
        co_await work;
    }
}

} // namespace ostrane
