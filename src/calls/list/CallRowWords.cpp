/*
 * Works out the texts and flags one row of the call list shows from a call record and its context.
 * The context turns the record into a CallSummary, which answers the questions about names,
 * numbers and outcome. Reading a row then fills its fields in a fixed order, because later ones
 * build on earlier ones: the number prefix needs the name and the finished subtitle, and the
 * accessibility text needs the formatted time.
 */
#include "calls/list/CallRowWords.h"

#include "calling/words/CallBarWords.h"
#include "foundation/core/Errors.h"
#include "foundation/phone/PhoneNumbers.h"
#include "history/days/ServerTimeText.h"
#include "history/words/CallSummary.h"

namespace ostrane {

QString callableNumber(const CallRecord &record, const QString &otherNumber)
{
    if (record.direction == u"local")
        return {};
    // A number that cannot be normalised throws ValidationError and gives an empty result, so the
    // row just has nothing to call back. Other exceptions pass through to the caller.
    try {
        return normalizedPhoneNumber(otherNumber);
    } catch (const ValidationError &) {
        return {};
    }
}

QString CallRowWords::subtitleText(const CallSummary &summary)
{
    const CallRecord &record = summary.record;
    const auto reached = summary.reachedText();
    if (record.isMissed() || record.talk_seconds < 1) {
        QStringList parts;
        QString outcome = summary.outcomeText();
        // In a row " · " stands between the number and the subtitle, so the outcome's own dots
        // become commas: "A · B" reached at "C" reads "A, B, C".
        outcome.replace(QStringLiteral(" · "), QStringLiteral(", "));
        if (!outcome.isEmpty())
            parts << outcome;
        if (reached)
            parts << reached->text;
        return parts.join(u", ");
    }
    if (record.direction == u"outbound")
        return reached ? u"Called by "_qs + reached->text : QStringLiteral("Outgoing");
    if (record.direction == u"local")
        return reached ? u"Internal, "_qs + reached->text : QStringLiteral("Internal");
    if (!reached)
        return QStringLiteral("Incoming");
    return reached->voicemail ? u"Incoming, "_qs + reached->text : u"Answered by "_qs + reached->text;
}

CallSummary CallRowContext::summary(const CallRecord &record) const
{
    CallSummary summary;
    summary.record = record;
    summary.business = business;
    if (options) {
        summary.extensions = options->extensions;
        summary.numbers = options->numbers.value_or(QList<CallOptions::Number>{});
    }
    summary.deviceNames = deviceNames;
    return summary;
}

CallRowWords CallRowWords::read(const CallRecord &record, const CallRowContext &context)
{
    const CallSummary summary = context.summary(record);

    CallRowWords reading;
    reading.title = summary.title();
    reading.missed = record.isMissed();
    reading.directionSymbol = summary.directionSymbol();
    reading.otherName = summary.otherName();
    const QString otherNumber = summary.otherNumber();
    const QString formatted = formatPhoneNumber(otherNumber);
    const std::optional<QString> transcriptTitle = record.transcript ? record.transcript->title : std::nullopt;
    const bool transcriptTitled = transcriptTitle && !transcriptTitle->isEmpty();
    QString subtitle = subtitleText(summary);
    if (transcriptTitled) {
        reading.transcriptTitle = *transcriptTitle;
        // After a transcript title "Answered by Ann" becomes ", answered by Ann".
        if (!subtitle.isEmpty())
            subtitle = u", "_qs + subtitle.left(1).toLower() + subtitle.mid(1);
        else
            subtitle.clear();
    }
    reading.subtitle = subtitle;
    // The dot is added only when a transcript title or a subtitle follows the number.
    if (!reading.otherName.isEmpty() && !formatted.isEmpty())
        reading.numberPrefix = formatted + (transcriptTitled || !subtitle.isEmpty() ? u" · "_qs : QString());
    reading.droppedVoicemail = summary.droppedVoicemailText().value_or(QString());
    reading.recorded = record.has_recording;
    reading.transcribed = record.transcript && record.transcript->state == u"done";
    reading.poorConnections = summary.poorConnections().value_or(QString());
    reading.talkTime = record.talk_seconds >= 1 ? CallBarWords::elapsed(double(record.talk_seconds)) : QString();
    reading.time = formatServerTime(record.start_time, context.zone);
    // Qualified, since the plain name would find the struct's field here.
    reading.callableNumber = ostrane::callableNumber(record, otherNumber);
    reading.accessibility =
        summary.accessibilityText(reading.time) + (record.has_recording ? u", recorded"_qs : QString());
    return reading;
}

} // namespace ostrane
