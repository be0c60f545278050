/*
 * Holds what was read about the signed-in user's phone service and fills it from the server.
 * load() reads one part after another and hands each answer to its setter, which stores it and
 * tells observers; the line comes first, as a failure there ends the load. Reads are coroutines
 * that can outlast the user they were started for, so they copy m_generation before waiting and
 * compare it afterwards; clear() raises it, which shuts late answers out. forwardDestinations()
 * sends no request and works from the line and directory already stored.
 */
#include "ownline/store/OwnLineStore.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

OwnLineStore::OwnLineStore(QObject *parent)
    : OwnLineSource(parent)
{
}

OwnLineStore::~OwnLineStore() = default;

RoutingNames OwnLineStore::routingNames() const
{
    return m_directory ? m_directory->names() : RoutingNames{};
}

void OwnLineStore::setLine(std::optional<PhoneLine> line)
{
    if (assignIfChanged(m_line, std::move(line)))
        Q_EMIT lineChanged();
}

void OwnLineStore::setMailbox(std::optional<Mailbox> mailbox)
{
    m_mailbox = std::move(mailbox);
    Q_EMIT mailboxChanged();
}

void OwnLineStore::setGreetings(std::optional<GreetingList> greetings)
{
    m_greetings = std::move(greetings);
    Q_EMIT greetingsChanged();
}

void OwnLineStore::setBlocked(QList<BlockedNumber> blocked)
{
    m_blocked = std::move(blocked);
    Q_EMIT blockedChanged();
}

void OwnLineStore::setScreening(std::optional<Screening> screening)
{
    if (assignIfChanged(m_screening, std::move(screening)))
        Q_EMIT screeningChanged();
}

void OwnLineStore::setAudioFiles(QList<AudioFile> audioFiles)
{
    if (assignIfChanged(m_audioFiles, std::move(audioFiles)))
        Q_EMIT audioFilesChanged();
}

void OwnLineStore::setConference(std::optional<ConferenceLine> conference)
{
    if (assignIfChanged(m_conference, std::move(conference)))
        Q_EMIT conferenceChanged();
}

void OwnLineStore::setDirectory(std::shared_ptr<RoutingDirectory> directory)
{
    // Cut before the pointer is replaced: the old directory can live on in another shared_ptr,
    // such as the one load() holds while reading, and its namesChanged would otherwise still be
    // passed on as directoryChanged.
    if (m_directory)
        disconnect(m_directory.get(), nullptr, this, nullptr);
    m_directory = std::move(directory);
    // The sections word targets with the directory's names: they follow its reads too.
    if (m_directory)
        connect(m_directory.get(), &RoutingDirectory::namesChanged, this, &OwnLineStore::directoryChanged);
    Q_EMIT directoryChanged();
}

void OwnLineStore::setLoading(bool loading)
{
    if (assignIfChanged(m_loading, loading))
        Q_EMIT loadingChanged();
}

void OwnLineStore::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        Q_EMIT errorChanged();
}

void OwnLineStore::clear()
{
    // Raised before the setters below emit, so a request started by an observer already copies the
    // new number. A request begun at generation 4 finds 5 after its wait and drops its answer.
    ++m_generation;
    // updateScreening() compares this counter and not the generation, so it has to move here as
    // well.
    ++m_screeningChange;
    // Taken before the count is zeroed, because saving() is computed from it and would then be
    // false, leaving savingChanged unsent.
    const bool wasSaving = saving();
    m_savesRunning = 0;
    setLine(std::nullopt);
    setMailbox(std::nullopt);
    setGreetings(std::nullopt);
    setBlocked({});
    setScreening(std::nullopt);
    setAudioFiles({});
    setConference(std::nullopt);
    setDirectory(nullptr);
    setLoading(false);
    setError(std::nullopt);
    if (wasSaving)
        Q_EMIT savingChanged();
}

QCoro::Task<> OwnLineStore::load(QuorvelSession *session)
{
    QPointer self(this);
    const QPointer<QuorvelSession> guard(session);
    const quint64 generation = m_generation;
    // Asked after each wait. The store is tested first because m_generation cannot be read once it
    // is gone, and the session because the later requests still go through the raw pointer.
    const auto stale = [&] { return !self || !guard || generation != m_generation; };
    setLoading(true);

    try {
        auto line = co_await session->request<std::optional<PhoneLine>>(QStringLiteral("me/extension"));
        if (stale())
            co_return;
        // A null answer is stored as no line and the load goes on. Reaching this point also
        // removes the error of an earlier load.
        setLine(std::move(line));
        setError(std::nullopt);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (stale())
            co_return;
        // A cancellation (the token changed under the request) has no text of its own.
        setError(userText(failure).value_or(QStringLiteral("The request was cancelled.")));
        // Needed here because this path returns before the setLoading(false) at the end.
        setLoading(false);
        co_return;
    }

    // From here on a failed read is swallowed and leaves its optional empty, so the setter clears
    // what an earlier load stored and the next part is still read. The stale check stands after
    // the catch to cover both outcomes.
    std::optional<Mailbox> mailbox;
    try {
        mailbox = co_await session->request<std::optional<Mailbox>>(QStringLiteral("me/voicemail-box"));
    } catch (...) {
    }
    if (stale())
        co_return;
    setMailbox(std::move(mailbox));

    std::optional<GreetingList> greetings;
    try {
        greetings =
            co_await session->request<std::optional<GreetingList>>(QStringLiteral("me/voicemail-box/greetings"));
    } catch (...) {
    }
    if (stale())
        co_return;
    setGreetings(std::move(greetings));

    std::optional<QList<BlockedNumber>> blocked;
    try {
        blocked =
            co_await session->tenantRequest<std::optional<QList<BlockedNumber>>>(QStringLiteral("blocked-numbers"));
    } catch (...) {
    }
    if (stale())
        co_return;
    // A failed read or a null answer empties the list here, unlike in refreshBlocked(), which
    // keeps it.
    setBlocked(blocked.value_or(QList<BlockedNumber>{}));

    std::optional<Screening> screening;
    // Without an owner or admin no request is sent, and the empty optional makes setScreening()
    // clear the stored settings.
    if (const auto &user = session->user(); user && user->isOwnerOrAdmin()) {
        try {
            screening = co_await session->tenantRequest<std::optional<Screening>>(QStringLiteral("call-screening"));
        } catch (...) {
        }
        if (stale())
            co_return;
    }
    setScreening(std::move(screening));

    if (m_screening) {
        std::optional<QList<AudioFile>> files;
        try {
            files = co_await session->tenantRequest<std::optional<QList<AudioFile>>>(QStringLiteral("audio-files"));
        } catch (...) {
        }
        if (stale())
            co_return;
        setAudioFiles(files.value_or(QList<AudioFile>{}));
    }

    std::optional<ConferenceLine> conference;
    try {
        conference = co_await session->request<std::optional<ConferenceLine>>(QStringLiteral("me/conference"));
    } catch (...) {
    }
    if (stale())
        co_return;
    setConference(std::move(conference));

    // This shared_ptr lives in the coroutine, so the directory survives its own load even if
    // clear() drops the store's pointer meanwhile. It is stored before it is loaded so that names
    // reach observers as they are read.
    const auto directory = std::make_shared<RoutingDirectory>(session);
    setDirectory(directory);
    QList<TargetKind> kinds{TargetKind::phoneExtension, TargetKind::ringGroup, TargetKind::queue,
                            TargetKind::autoAttendant,  TargetKind::voicemail, TargetKind::phoneNumber};
    co_await directory->load(std::move(kinds));
    if (stale())
        co_return;
    // A load outdated by clear() has returned above without touching the flag, which may by then
    // belong to a newer load.
    setLoading(false);
}

QCoro::Task<> OwnLineStore::refreshLine(QuorvelSession *session)
{
    QPointer self(this);
    const quint64 generation = m_generation;
    // Not caught, so a failure reaches the awaiting caller and the stored line stays as it was.
    auto line = co_await session->request<std::optional<PhoneLine>>(QStringLiteral("me/extension"));
    if (!self || generation != m_generation)
        co_return;
    setLine(std::move(line));
}

QCoro::Task<> OwnLineStore::refreshBlocked(QuorvelSession *session)
{
    QPointer self(this);
    const quint64 generation = m_generation;
    std::optional<QList<BlockedNumber>> blocked;
    try {
        blocked =
            co_await session->tenantRequest<std::optional<QList<BlockedNumber>>>(QStringLiteral("blocked-numbers"));
    } catch (...) {
    }
    if (!self || generation != m_generation)
        co_return;
    setBlocked(blocked ? std::move(*blocked) : m_blocked);
}

QList<OwnLineStore::DestinationGroup> OwnLineStore::forwardDestinations() const
{
    // The line is required because its id is what keeps the user's own extension out of the
    // choices.
    if (!m_directory || !m_line)
        return {};
    const QList<RoutingNames::Group> groups =
        m_directory->names().groups({TargetKind::phoneExtension, TargetKind::ringGroup, TargetKind::queue,
                                     TargetKind::autoAttendant, TargetKind::voicemail, TargetKind::phoneNumber},
                                    true, m_line->id);
    QList<DestinationGroup> result;
    for (const RoutingNames::Group &group : groups) {
        QList<RoutingEntry> entries = group.entries;
        // Personal boxes are removed after the grouping, so the group can become empty only now
        // and must be skipped, or a title without entries would show. Of three boxes with one
        // shared, one entry stays; with none shared, the section is gone.
        if (group.kind == TargetKind::voicemail) {
            entries.removeIf([](const RoutingEntry &entry) { return !entry.shared; });
            if (entries.isEmpty())
                continue;
        }
        QString title;
        switch (group.kind) {
        case TargetKind::phoneExtension:
            title = QStringLiteral("Coworkers");
            break;
        case TargetKind::ringGroup:
            title = QStringLiteral("Ring groups");
            break;
        case TargetKind::queue:
            title = QStringLiteral("Call queues");
            break;
        case TargetKind::autoAttendant:
            title = QStringLiteral("Menus");
            break;
        case TargetKind::voicemail:
            title = QStringLiteral("Shared voicemail");
            break;
        default:
            title = targetKindPluralTitle(group.kind);
            break;
        }
        result.append(DestinationGroup{.title = title, .entries = std::move(entries)});
    }
    return result;
}

} // namespace ostrane
