/*
 * Turns a call-screening setting into the rows of a settings group, and turns a row's new value
 * back into the fields to send. The two functions share no state, only strings: the row ids and
 * the choice keys, with their "audio:" and "voicemail:" prefixes. An id or key changed in one
 * function must therefore change in the other. The list grows with the setting: one row while
 * screening is off, two while it only labels spam, and five otherwise.
 */
#include "settings/sections/ScreeningRows.h"

#include "settings/sections/LineRows.h"

namespace ostrane::ScreeningRows {

using Row = SettingRowsModel::Row;
using Control = SettingRowsModel::Control;
using LineRows::choice;

QList<Row> rows(const Screening &screening, const QList<AudioFile> &audioFiles,
                const QList<RoutingEntry> &voicemailBoxes, bool hostedPhone)
{
    QList<Row> rows;
    // The end of the list moves with the setting, so `last` here repeats the condition of the
    // early return below. The same pairing holds for the handling row and `labelOnly`; changing a
    // return without its `last` would mark the wrong row as the final one.
    rows << Row{.id = QStringLiteral("screeningEnabled"),
                .title = QStringLiteral("Screen incoming calls"),
                .line = u"While it’s off, every call rings as usual, and your choices are kept."_qs,
                .control = Control::Switch,
                .controlText = QStringLiteral("Screen incoming calls"),
                .identifier = QStringLiteral("screeningEnabled"),
                .on = screening.enabled,
                .last = !screening.enabled};
    if (!screening.enabled)
        return rows;
    const bool labelOnly = screening.handling == u"label_spam";
    // The text for labelling is the starting value, and the two handlings that make callers press
    // 1 replace it.
    QString handlingLine =
        u"Calls ring as usual. Likely spam shows SPAM# before the caller’s name on supported phones."_qs;
    if (screening.handling == u"screen_spam")
        handlingLine =
            QStringLiteral("Likely spam callers must press 1 before the call goes through. Other calls ring as usual.");
    else if (screening.handling == u"screen_all")
        handlingLine = QStringLiteral("Every caller must press 1 before the call goes through. Some automated calls, "
                                      "such as appointment reminders, may not get through.");
    rows << Row{.id = QStringLiteral("pickScreening"),
                .title = QStringLiteral("What it does"),
                .line = handlingLine,
                .control = Control::PopUp,
                .controlText = QStringLiteral("What it does"),
                .identifier = QStringLiteral("pickScreening"),
                .choices = {choice(QStringLiteral("label_spam"), QStringLiteral("Label likely spam")),
                            choice(QStringLiteral("screen_spam"), QStringLiteral("Screen likely spam")),
                            choice(QStringLiteral("screen_all"), QStringLiteral("Screen all callers"))},
                .selection = screening.handling,
                .last = labelOnly};
    // Labelling never asks a caller to press 1, so the message, the frequency and the outcome of a
    // failed screening have nothing to act on.
    if (labelOnly)
        return rows;

    const bool recording = screening.business_message == u"audio_file";
    // One pop-up covers two stored fields, the kind of message and the recording's id. The prefix
    // keeps recordings apart from the fixed "standard" key: a file with id "7" is listed as
    // "audio:7", and `change` takes the key apart again.
    QVariantList messages{choice(QStringLiteral("standard"), QStringLiteral("Our standard message"))};
    for (const AudioFile &file : audioFiles)
        messages << choice(u"audio:"_qs + file.id, file.name, QStringLiteral("Your recordings"));
    // The selection is built the same way as the choice keys, so a stored recording matches its
    // entry. A recording without an id gives the bare key "audio:".
    rows << Row{.id = QStringLiteral("pickScreeningMessage"),
                .title = QStringLiteral("Message"),
                .line = recording ? QStringLiteral("Your recording needs to ask callers to press 1.")
                                  : u"“Thank you for calling. To continue your call, please press 1.”"_qs,
                .control = Control::PopUp,
                .controlText = QStringLiteral("Message"),
                .identifier = QStringLiteral("pickScreeningMessage"),
                .choices = messages,
                .selection = recording ? u"audio:"_qs + screening.audio_file_id.value_or(QString())
                                       : QStringLiteral("standard")};

    // The line under the title describes the stored frequency: "until_passed" gets its own text,
    // and any other value reads as screening on every call.
    rows << Row{.id = QStringLiteral("pickScreeningFrequency"),
                .title = QStringLiteral("How often"),
                .line = screening.frequency == u"until_passed"
                    ? QStringLiteral("Numbers that pass skip screening after that.")
                    : QStringLiteral("They press 1 every time they call."),
                .control = Control::PopUp,
                .controlText = QStringLiteral("How often"),
                .choices = {choice(QStringLiteral("every_time"), QStringLiteral("Every call")),
                            choice(QStringLiteral("until_passed"), QStringLiteral("Until they pass once"))},
                .selection = screening.frequency};

    QVariantList rejections{
        choice(QStringLiteral("hang_up"), QStringLiteral("Hang up")),
        choice(QStringLiteral("blocked_message"), QStringLiteral("Play a blocked-call message, then hang up"))};
    // Boxes are keyed like recordings: a box with id "42" becomes "voicemail:42", beside the two
    // plain keys that are stored as they stand.
    if (hostedPhone) {
        for (const RoutingEntry &box : voicemailBoxes)
            rejections << choice(u"voicemail:"_qs + box.id, box.name, QStringLiteral("Send to voicemail"));
    }
    const bool toVoicemail = screening.rejection == u"voicemail";
    // With voicemail chosen the line is absent rather than empty, so no space is held for it. The
    // other arm has to be spelled as an optional because `std::nullopt` and a plain QString have
    // no common type.
    rows << Row{.id = QStringLiteral("pickScreeningRejection"),
                .title = u"If they don’t press 1"_qs,
                .line = toVoicemail
                    ? std::nullopt
                    : std::optional<QString>(QStringLiteral("These calls show in Call history under Screened.")),
                .control = Control::PopUp,
                .controlText = u"If they don’t press 1"_qs,
                .identifier = QStringLiteral("pickScreeningRejection"),
                .choices = rejections,
                .selection = toVoicemail ? u"voicemail:"_qs + screening.voicemail_box_id.value_or(QString())
                                         : screening.rejection,
                .last = true};
    return rows;
}

// Works row by row and puts in the object only the fields that row governs, so the other screening
// settings are not mentioned in the change.
std::optional<JSONObject> change(const QString &rowId, const QString &value)
{
    // Only the exact text "true" switches screening on; any other value switches it off.
    if (rowId == u"screeningEnabled")
        return JSONObject{{QStringLiteral("enabled"), value == u"true"}};
    if (rowId == u"pickScreening")
        return JSONObject{{QStringLiteral("handling"), value}};
    if (rowId == u"pickScreeningMessage") {
        // The prefix "audio:" is six characters long, so "audio:7" gives the id "7". The kind and
        // the id go together, since the recording is named by both.
        if (value.startsWith(u"audio:"))
            return JSONObject{{QStringLiteral("business_message"), QStringLiteral("audio_file")},
                              {QStringLiteral("audio_file_id"), value.mid(6)}};
        // Any value without the prefix selects the standard message, and no recording id is sent
        // with it.
        return JSONObject{{QStringLiteral("business_message"), QStringLiteral("standard")}};
    }
    if (rowId == u"pickScreeningFrequency")
        return JSONObject{{QStringLiteral("frequency"), value}};
    if (rowId == u"pickScreeningRejection") {
        // The prefix "voicemail:" is ten characters long, so "voicemail:42" gives the rejection
        // "voicemail" and the box id "42". Values without the prefix pass through unchanged as the
        // rejection itself.
        if (value.startsWith(u"voicemail:"))
            return JSONObject{{QStringLiteral("rejection"), QStringLiteral("voicemail")},
                              {QStringLiteral("voicemail_box_id"), value.mid(10)}};
        return JSONObject{{QStringLiteral("rejection"), value}};
    }
    return std::nullopt;
}

} // namespace ostrane::ScreeningRows
