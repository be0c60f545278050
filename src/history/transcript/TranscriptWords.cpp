/*
 * Derives what the page of one call shows from its transcript and analysis: speakers, play
 * position, find matches, pins and short texts. The functions keep no state between calls; the
 * static values are fixed patterns and tables. The speaker list made by speakerNames() is what
 * followUpSentence(), speakerForRole() and talkShares() expect as input. Line positions are
 * indexes into the list the caller passes, so results of currentLineIndex(), lineIndex() and
 * searchMatches() fit together only when all get the same list.
 */
#include "history/transcript/TranscriptWords.h"

#include "foundation/core/PathSegment.h"
#include "foundation/dates/QuorvelDate.h"
#include "history/numbers/DurationClock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace ostrane::TranscriptPage {

namespace {

const QString kWordingHoldText = QStringLiteral("[on-hold music]");

/// A channel key of the server's maps: an optional sign, then decimal digits only.
std::optional<qint64> channelNumber(const QString &key)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(key).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Digits beyond the range of qint64 pass the pattern but fail here, so such a key is skipped
    // and not read as channel 0.
    const qint64 number = key.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Counts code points, so a letter that takes two UTF-16 units counts once towards the length
// limits of the search.
qsizetype scalarCount(const QString &text)
{
    return text.toUcs4().size();
}

/// The last line, from the end, that has started 50 ms after `ms`.
qsizetype lastStarted(const QList<Line> &lines, double ms)
{
    // Searching from the end makes the later of two overlapping lines win. The 50 ms let a line
    // that starts at 1000 become active at 950. The lines are expected in order of their start.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (double(lines[i].start_ms) <= ms + 50)
            return i;
    return -1;
}

} // namespace

QList<Speaker> speakerNames(const CallTranscript &transcript, const QString &callerName, const QString &businessName)
{
    QList<qint64> channels;
    for (const Line &line : transcript.segments.value_or(QList<Line>()))
        channels.append(line.channel);
    if (transcript.channels)
        for (auto it = transcript.channels->cbegin(); it != transcript.channels->cend(); ++it)
            if (const auto number = channelNumber(it.key()))
                channels.append(*number);
    // std::unique() drops only equal neighbours, so the channels must be sorted first. The sorted
    // position also gives the number in "Speaker 1", "Speaker 2".
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());

    const QMap<QString, QString> roles = transcript.channel_roles.value_or(QMap<QString, QString>());
    const QList<QString> values = roles.values();
    // Roles are used only when both sides occur among them; with one side alone all speakers are
    // numbered.
    const bool rolesCount = values.contains(u"external"_qs) && values.contains(u"business"_qs);

    QList<Speaker> speakers;
    for (qsizetype p = 0; p < channels.size(); ++p) {
        const qint64 channel = channels[p];
        // The role is looked up by the plain decimal form, so a role stored under "+1" is not
        // found for channel 1.
        const auto role = roles.constFind(QString::number(channel));
        if (rolesCount && role != roles.cend()) {
            // A role other than "external" counts as the business side.
            const bool external = *role == u"external";
            speakers.append(Speaker{channel, external ? callerName : businessName, external, true});
        } else {
            // The number is the position and not the channel: channels 0 and 3 without roles
            // become "Speaker 1" and "Speaker 2". A channel that lacks a role gets such a name
            // even when the others are named by role.
            speakers.append(Speaker{channel, u"Speaker "_qs + QString::number(p + 1), p == 0, false});
        }
    }
    if (rolesCount)
        sortSpeakers(speakers);
    return speakers;
}

QList<HoldSpan> holdSpans(const QList<Line> &lines)
{
    QList<HoldSpan> spans;
    for (const Line &line : lines)
        if (line.kind == u"event" && line.text == kWordingHoldText && line.start_ms < line.end_ms)
            spans.append(HoldSpan{line.start_ms, line.end_ms});
    return spans;
}

double durationSeconds(const QList<Line> &lines, double knownSeconds)
{
    // Takes the largest end, so the order of the lines does not matter: ends of 9500 and 4000 with
    // a known length of 8 give 9.5 seconds. Without lines the result is the known length, but not
    // below 0.
    qint64 end = 0;
    for (const Line &line : lines)
        end = std::max(end, line.end_ms);
    return std::max(knownSeconds, double(end) / 1000.0);
}

// Keeps pointing at the last started line through a silence, where lineIndex() gives -1.
int currentLineIndex(const QList<Line> &lines, double seconds)
{
    return int(lastStarted(lines, seconds * 1000.0));
}

int lineIndex(const QList<Line> &lines, double seconds)
{
    const double ms = seconds * 1000.0;
    const qsizetype found = lastStarted(lines, ms);
    // A line that ends at 5000 is still found at 5400 but not at 5401. Only the last started line
    // is tested, so an earlier line that is still being spoken is not returned.
    if (found < 0 || ms > double(lines[found].end_ms) + 400)
        return -1;
    return int(found);
}

QString findForm(const QString &text)
{
    QList<char32_t> kept;
    // Works on whole code points so that letters outside the basic plane are classified correctly.
    // "Don't" becomes "dont" and "555-0100" becomes "5550100"; text of punctuation alone becomes
    // empty.
    for (const uint scalar : text.toLower().toUcs4()) {
        const auto c = char32_t(scalar);
        const QChar::Category category = QChar::category(c);
        if (QChar::isLetter(c) || QChar::isMark(c) || category == QChar::Number_DecimalDigit)
            kept.append(c);
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

QList<Match> searchMatches(const QList<Line> &lines, const QString &query)
{
    // The Unicode option makes blanks such as the no-break space separate query words too.
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList tokens;
    for (const QString &piece : query.toLower().split(blanks, Qt::SkipEmptyParts)) {
        const QString token = findForm(piece);
        // The length is taken after the reduction, so "a." counts as one character and is dropped.
        if (scalarCount(token) >= 2)
            tokens.append(token);
    }
    QList<Match> matches;
    // A query with nothing left to look for finds nothing.
    if (tokens.isEmpty())
        return matches;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != u"speech")
            continue;
        const QList<CallTranscript::Word> words = lines[i].wordsOrWhole();
        for (qsizetype j = 0; j < words.size(); ++j) {
            // Removed words are skipped before their text is read, so a query cannot reveal that
            // it equals one.
            if (words[j].isRedacted())
                continue;
            const QString word = findForm(words[j].text);
            if (word.isEmpty())
                continue;
            const bool hit = std::any_of(tokens.cbegin(), tokens.cend(), [&](const QString &token) {
                // The token "ann" finds only "ann", while "anna" also finds "annabel". Both sides
                // went through findForm(), so case and punctuation play no part.
                return scalarCount(token) > 3 ? word.startsWith(token) : word == token;
            });
            // A word gives one match however many tokens hit it, and the matches come out in line
            // and word order.
            if (hit)
                matches.append(Match{i, j, words[j].start_ms});
        }
    }
    return matches;
}

QString matchCountText(qsizetype count, std::optional<qsizetype> selected)
{
    if (count == 0)
        return QStringLiteral("No matches");
    // The selection counts from 0, so index 1 of 4 matches reads "2 of 4". A count of 0 is handled
    // before it, whatever is selected.
    if (selected)
        return QString::number(*selected + 1) + u" of "_qs + QString::number(count);
    return count == 1 ? QStringLiteral("1 match") : QString::number(count) + u" matches"_qs;
}

QString headerDate(const QString &startTime, const QTimeZone &zone)
{
    const auto date = QuorvelDate::parse(startTime);
    if (!date)
        return QStringLiteral("Unknown time");
    // The C locale keeps the names of days and months English whatever the user's locale is.
    return QLocale::c().toString(date->toTimeZone(zone), u"ddd, MMM d 'at' h:mm AP"_qs);
}

QString exportFileName(const std::optional<QDateTime> &start, const QTimeZone &zone, const QString &name,
                       const QString &fallback)
{
    QString day = QStringLiteral("call");
    if (start) {
        // The date is taken in the given zone, so a call at 02:00 UTC carries the day before in a
        // zone five hours behind.
        const QDate local = start->toTimeZone(zone).date();
        day = QString::asprintf("%04d-%02d-%02d", local.year(), local.month(), local.day());
    }
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    // Each run of other characters, hyphens included, becomes one hyphen: "Acme, Inc." gives
    // "acme-inc-", and the loops below trim it to "acme-inc". Letters outside a to z are lost as
    // well, so a name written wholly in another script ends up empty and `fallback` is used as it
    // stands.
    QString slug = name.toLower().replace(others, u"-"_qs);
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return u"transcript-"_qs + day + u'-' + (slug.isEmpty() ? fallback : slug) + u".txt"_qs;
}

bool hasRedactions(const QList<Line> &lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const Line &line) {
        // A line without a word list counts as having no removed words.
        const QList<CallTranscript::Word> words = line.words.value_or(QList<CallTranscript::Word>());
        return std::any_of(words.cbegin(), words.cend(),
                           [](const CallTranscript::Word &word) { return word.flags.contains(u'r'); });
    });
}

std::optional<QString> languageName(const CallTranscript &transcript)
{
    QSet<QString> languages;
    for (const CallTranscript::Channel &channel :
         transcript.channels.value_or(QMap<QString, CallTranscript::Channel>()))
        if (channel.language)
            languages.insert(*channel.language);
    // A channel without a language is passed over: "eng" beside a channel with none still gives
    // "English", while "eng" beside "spa" gives nothing. A single code that is not in the table
    // below gives nothing either.
    if (languages.size() != 1)
        return std::nullopt;
    static const QHash<QString, QString> names{
        {u"eng"_qs, u"English"_qs}, {u"spa"_qs, u"Spanish"_qs}, {u"fra"_qs, u"French"_qs}};
    const auto name = names.constFind(*languages.cbegin());
    return name == names.cend() ? std::nullopt : std::optional<QString>(*name);
}

QString callMomentLink(const QString &domain, const QString &callId, double seconds)
{
    // The check comes before the conversion because converting NaN or an infinite value to an
    // integer is undefined. 75.8 gives "?t=75", while 0.9 and negative values give a link without
    // a time.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    QString link = u"https://"_qs + domain + u"/calls/"_qs + pathSegment(callId);
    if (whole >= 1)
        link += u"?t="_qs + QString::number(whole);
    return link;
}

QList<Pin> pins(const std::optional<CallTranscript::Analysis> &analysis)
{
    QList<Pin> found;
    if (!analysis)
        return found;
    // The first piece of evidence gives the pin its time, so a follow-up or a detail without
    // evidence gets no pin.
    if (const auto &followUp = analysis->follow_up;
        followUp && followUp->status == u"needed" && followUp->evidence && !followUp->evidence->isEmpty())
        found.append(Pin{u"follow_up"_qs, u"Follow-up: "_qs + followUp->reason.value_or(QString()),
                         followUp->evidence->first().start_ms});
    for (const CallTranscript::Analysis::Detail &detail :
         analysis->details.value_or(QList<CallTranscript::Analysis::Detail>()))
        if (detail.evidence && !detail.evidence->isEmpty())
            found.append(Pin{detail.kind, detail.label.value_or(detail.kind) + u": "_qs + detail.value,
                             detail.evidence->first().start_ms});
    // The follow-up was added first whatever its time, so the list has to be sorted at the end.
    sortPins(found);
    return found;
}

QString pinIcon(const QString &kind)
{
    static const QHash<QString, QString> symbols{
        {u"follow_up"_qs, u"flag.fill"_qs}, {u"person"_qs, u"person"_qs},     {u"company"_qs, u"building.2"_qs},
        {u"phone"_qs, u"phone"_qs},         {u"email"_qs, u"at"_qs},          {u"address"_qs, u"mappin"_qs},
        {u"datetime"_qs, u"calendar"_qs},   {u"amount"_qs, u"dollarsign"_qs}, {u"reference"_qs, u"number"_qs},
    };
    // A kind that is not in the table still gets a symbol, the plain circle.
    return symbols.value(kind, u"circle"_qs);
}

FollowUpSentence followUpSentence(const CallTranscript::Analysis::FollowUp &followUp, const QList<Speaker> &speakers)
{
    // Matches spaces and tabs at both ends only; blanks inside the reason stay.
    static const QRegularExpression ends(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    const QString reason = followUp.reason.value_or(QString()).remove(ends);
    // An empty reason becomes no detail at all, but only for the two statuses at the end; a needed
    // follow-up has a detail in either case.
    const std::optional<QString> reasonDetail = reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
    if (followUp.status == u"needed") {
        QString detail;
        if (followUp.basis == u"commitment"_qs) {
            QString owner = QStringLiteral("Someone");
            QString time = QStringLiteral("some point");
            // The first piece of evidence tells who promised and when. Without evidence the
            // sentence reads "Someone promised this at some point".
            if (followUp.evidence && !followUp.evidence->isEmpty()) {
                const TranscriptMoment &moment = followUp.evidence->first();
                owner = CallTranscript::speakerLabel(speakers, moment.channel).label;
                time = clockText(double(moment.start_ms) / 1000.0);
            }
            detail = owner + u" promised this at "_qs + time;
        } else {
            detail = u"Suggested · "_qs + reason;
        }
        return {QStringLiteral("Follow-up needed after this call"), detail};
    }
    if (followUp.status == u"not_needed")
        return {QStringLiteral("No follow-up needed after this call"), reasonDetail};
    // A status other than "needed" and "not_needed" is shown as unclear.
    return {QStringLiteral("Follow-up unclear from this call"), reasonDetail};
}

std::optional<QString> speakerForRole(const std::optional<QString> &role, const QList<Speaker> &speakers)
{
    if (!role)
        return std::nullopt;
    // A role other than "external" means the business side. Numbered speakers are passed over
    // because their side is not known from a role.
    const bool external = *role == u"external";
    const auto found = std::find_if(speakers.cbegin(), speakers.cend(),
                                    [&](const Speaker &s) { return s.named && s.external == external; });
    if (found != speakers.cend())
        return found->label;
    return external ? QStringLiteral("Caller") : QStringLiteral("Business");
}

QList<TalkShare> talkShares(const std::optional<QMap<QString, double>> &talkSeconds, const QList<Speaker> &speakers)
{
    QList<TalkShare> shares;
    if (!talkSeconds)
        return shares;
    double total = 0;
    // The total covers every channel in the map, also one that has no speaker in the list, so the
    // shares can add up to less than 100.
    for (const double seconds : *talkSeconds)
        total += seconds;
    for (const Speaker &speaker : speakers) {
        const double seconds = talkSeconds->value(QString::number(speaker.channel), 0.0);
        // Each share is rounded by itself: three speakers with equal time get 33 each. The test
        // avoids a division by zero when nobody talked.
        const int percent = total > 0 ? int(std::round(seconds / total * 100.0)) : 0;
        shares.append(TalkShare{speaker, seconds, percent});
    }
    return shares;
}

} // namespace ostrane::TranscriptPage
