/*
 * Derives the texts a thread list shows from a summary's raw fields, without changing them. Names,
 * titles and the number subtitle share one name lookup and one number format, so the subtitle can
 * tell a real name from a bare number by comparing the two.
 */
#include "messaging/records/ThreadSummary.h"

#include "foundation/phone/PhoneNumbers.h"

#include <QStringList>

namespace ostrane {

namespace {

// A number without a leading "+" is shown as it came: "12345" stays "12345".
QString displayNumber(const QString &number)
{
    return number.startsWith(u'+') ? formatPhoneNumber(number) : number;
}

} // namespace

QString ThreadSummary::participantName(const QString &number) const
{
    for (const CallerName &names : participant_names) {
        if (names.number != number)
            continue;
        // Only the first entry of a number counts; a present name counts even when empty.
        if (names.custom)
            return *names.custom;
        if (names.caller_id)
            return *names.caller_id;
        break;
    }
    return displayNumber(number);
}

QString ThreadSummary::title() const
{
    QStringList names;
    names.reserve(participants.size());
    for (const QString &number : participants)
        names << participantName(number);
    return names.join(QStringLiteral(", "));
}

QString ThreadSummary::previewText() const
{
    if (!last_message)
        return {};
    QString text = last_message->body.trimmed();
    // A body of only whitespace counts as empty too; zero attachments then give "0 images".
    if (text.isEmpty()) {
        text = last_message->attachments == 1 ? QStringLiteral("1 image")
                                              : QString::number(last_message->attachments) + QStringLiteral(" images");
    }
    // Checked before the direction, so an automatic outbound text does not read "You: ".
    if (last_message->automatic)
        return QStringLiteral("Automatic reply: ") + text;
    if (last_message->direction == u"outbound")
        return QStringLiteral("You: ") + text;
    return text;
}

std::optional<QString> ThreadSummary::numberSubtitle() const
{
    if (participants.size() != 1)
        return std::nullopt;
    const QString shown = displayNumber(participants.first());
    // A name equal to the displayed number also gives no subtitle, which avoids showing the same
    // text twice.
    if (participantName(participants.first()) == shown)
        return std::nullopt;
    return shown;
}

QString ThreadSummary::assigneeText(const QString &myUserId) const
{
    if (!assignee)
        return QStringLiteral("Unassigned");
    if (assignee->id == myUserId)
        return QStringLiteral("You");
    // Skipping empty parts ignores extra spaces: "  Ann Lee" gives "Ann", and a name of only
    // spaces gives "Unassigned".
    const QStringList words = assignee->name.value_or(QString()).split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QStringLiteral("Unassigned") : words.first();
}

std::optional<QString> ThreadSummary::customerNumber() const
{
    if (participants.size() != 1 || !participants.first().startsWith(u'+'))
        return std::nullopt;
    return participants.first();
}

} // namespace ostrane
