/*
 * Builds the rows for one phone line's own settings, its incoming calls and its voicemail as plain
 * values, from the records passed in. The functions keep no state, so the same input gives the
 * same rows and the caller can rebuild at will. The small helpers settle the derived values: rings
 * from seconds, which emergency location counts, and whether a mailbox is shared. Row ids are a
 * contract with SettingsPageState::activate, and one row in each list, the bottom one, carries the
 * last flag.
 */
#include "settings/sections/LineRows.h"

#include "foundation/phone/PhoneNumbers.h"
#include "ownline/forwarding/ForwardRule.h"
#include "ownline/forwarding/OwnLineWords.h"

#include <cmath>

namespace ostrane::LineRows {

using Row = SettingRowsModel::Row;
using Control = SettingRowsModel::Control;

// The section key is left out when there is no section, so a plain choice holds just value and
// title.
QVariantMap choice(const QString &value, const QString &title, const QString &section)
{
    QVariantMap map{{QStringLiteral("value"), value}, {QStringLiteral("title"), title}};
    if (!section.isEmpty())
        map.insert(QStringLiteral("section"), section);
    return map;
}

// lround rounds to the nearest whole ring, with halves going up: 20 seconds give 3 rings, 27 give
// 5. The clamp then lifts 3 seconds from 1 ring to 2 and cuts 90 seconds from 15 to 10, so the
// result is always one of the choices in the ring time pop-up.
int ringCount(const PhoneLine &line)
{
    if (!line.ring_seconds)
        return 5;
    const long rings = std::lround(double(*line.ring_seconds) / 6.0);
    return int(std::clamp(rings, 2L, 10L));
}

std::optional<QString> emergencyLocation(const PhoneLine &line,
                                         const std::optional<MobileCallingOptions::Line> &callingLine)
{
    // The line's own address wins even when the calling line has one too, and is shown without a
    // label.
    if (line.emergency_address)
        return line.emergency_address;
    if (callingLine && callingLine->emergency_location)
        return callingLine->emergency_location->label + u" · "_qs + callingLine->emergency_location->address;
    return std::nullopt;
}

bool isSharedMailbox(const PhoneLine &line, const std::optional<Mailbox> &mailbox)
{
    if (!mailbox)
        return false;
    return mailbox->shared || !mailbox->owner_extension_id || *mailbox->owner_extension_id != line.id;
}

QList<Row> yourLine(const PhoneLine &line, const std::optional<MobileCallingOptions::Line> &callingLine)
{
    QList<Row> rows;
    // A line numbered 204 and named "Front desk" reads "Ext 204 · Front desk"; without a number
    // the name stands alone.
    rows << Row{.id = QStringLiteral("line"),
                .title = QStringLiteral("Line"),
                .control = Control::Text,
                .controlText =
                    line.number ? u"Ext "_qs + *line.number + u" · "_qs + line.display_name : line.display_name};
    // The row is dropped when no calling line is known, which differs from a calling line that has
    // no caller ID: that one shows "Not set".
    if (callingLine) {
        rows << Row{.id = QStringLiteral("callerID"),
                    .title = QStringLiteral("Caller ID"),
                    .line = QStringLiteral("What people see when you call out."),
                    .control = Control::Digits,
                    .controlText =
                        callingLine->caller_id ? formatPhoneNumber(callingLine->caller_id) : QStringLiteral("Not set"),
                    .identifier = QStringLiteral("callerID")};
    }
    // Two devices with the same product name are listed once, at the place of the first. A line
    // without a device list is treated like one with an empty list.
    QStringList phones;
    for (const LineDevice &device : line.devices.value_or(QList<LineDevice>{})) {
        const QString name = device.productName();
        if (!phones.contains(name))
            phones << name;
    }
    // Worked out before the next rows are added, because each of them has to know whether another
    // follows. With phones but no emergency location, "Rings on" is last; with neither,
    // "Recording" is. A new row at the end means changing these conditions too.
    const std::optional<QString> emergency = emergencyLocation(line, callingLine);
    rows << Row{.id = QStringLiteral("recording"),
                .title = QStringLiteral("Recording"),
                .line = OwnLineWords::recordingPolicySentence(line),
                .last = phones.isEmpty() && !emergency};
    if (!phones.isEmpty()) {
        rows << Row{.id = QStringLiteral("ringsOn"),
                    .title = QStringLiteral("Rings on"),
                    .line = phones.join(u" and "_qs),
                    .last = !emergency};
    }
    if (emergency) {
        rows << Row{.id = QStringLiteral("emergencyLocation"),
                    .title = QStringLiteral("Emergency location"),
                    .line = u"If you dial 911, we send: "_qs + *emergency
                        + u". Moved desks, or is something wrong? Ask an owner or admin to change it."_qs,
                    .control = Control::Text,
                    .controlText = QStringLiteral("Set by your administrator"),
                    .identifier = QStringLiteral("emergencyLocation"),
                    .last = true};
    }
    return rows;
}

QList<Row> callsToYou(const PhoneLine &line, const RoutingNames &names, bool saving)
{
    QList<Row> rows;
    rows << Row{.id = QStringLiteral("dnd"),
                .title = QStringLiteral("Do not disturb"),
                .line = line.dnd ? u"On. This phone won’t ring."_qs : QStringLiteral("Off."),
                .control = Control::Switch,
                .controlText = QStringLiteral("Do not disturb"),
                .identifier = QStringLiteral("dnd"),
                .on = line.dnd,
                .enabled = !saving};
    // The table's order is the order of the rows. The texts are UTF-16 literals because they hold
    // typographic apostrophes, and fromUtf16 reads each up to its terminating zero.
    struct Wording {
        ForwardRule rule;
        const char16_t *title;
        const char16_t *line;
    };
    static const Wording wordings[] = {
        {ForwardRule::always, u"Every call", u"Calls skip this phone and go straight to the number you choose."},
        {ForwardRule::noAnswer, u"If there’s no answer", u"After the phone has rung for its ring time."},
        {ForwardRule::busy, u"When busy", u"While you’re already on a call."},
        {ForwardRule::offline, u"When the phone is offline", u"When the phone can’t be reached."},
    };
    for (const Wording &wording : wordings) {
        // activate cuts the prefix off again and looks up the rest with ruleFromKey, so the id has
        // to be built from ruleKey. The row only opens a sheet, so saving doesn't disable it,
        // unlike the switch above and the pop-up below.
        const QString id = u"forward-"_qs + forwarding::ruleKey(wording.rule);
        rows << Row{.id = id,
                    .title = QString::fromUtf16(wording.title),
                    .line = QString::fromUtf16(wording.line),
                    .control = Control::Chooser,
                    .controlText =
                        OwnLineWords::summary(forwarding::valueOf(line.personal_forward, wording.rule), names),
                    .identifier = id};
    }
    // Values are bare ring counts, which activate parses, and titles add the seconds: "2" shows "2
    // rings · 12 s" and "10" shows "10 rings · 60 s". The factor 6 has to agree with ringCount and
    // with activate.
    QVariantList choices;
    for (int rings = 2; rings <= 10; ++rings)
        choices << choice(QString::number(rings),
                          QString::number(rings) + u" rings · "_qs + QString::number(rings * 6) + u" s"_qs);
    rows << Row{.id = QStringLiteral("pickRings"),
                .title = QStringLiteral("Ring time"),
                .line = QStringLiteral("Before voicemail or forwarding takes the call."),
                .control = Control::PopUp,
                .controlText = QStringLiteral("Ring time"),
                .identifier = QStringLiteral("pickRings"),
                .enabled = !saving,
                .choices = choices,
                .selection = QString::number(ringCount(line)),
                .last = true};
    return rows;
}

// The list stops early in three cases: voicemail off gives the switch alone, a shared mailbox adds
// one note, and a missing mailbox ends at the PIN row. Each early end sets the last flag on its
// final row.
QList<Row> voicemail(const PhoneLine &line, const std::optional<Mailbox> &mailbox,
                     const std::optional<GreetingList> &greetings, bool saving)
{
    QList<Row> rows;
    rows << Row{
        .id = QStringLiteral("voicemailEnabled"),
        .title = QStringLiteral("Voicemail"),
        .line = line.voicemail_id
            ? u"Callers can leave a message when you don’t answer."_qs
            : u"No mailbox is set up for your phone yet, so voicemail can’t be turned on. Your administrator can add one."_qs,
        .control = Control::Switch,
        .controlText = QStringLiteral("Voicemail"),
        .identifier = QStringLiteral("voicemailEnabled"),
        .on = line.voicemail_enabled,
        .enabled = !saving && line.voicemail_id.has_value(),
        .last = !line.voicemail_enabled};
    if (!line.voicemail_enabled)
        return rows;
    // Comes before the personal settings because a shared box is managed by the administrator: the
    // user gets the note and no control for greeting, PIN or email.
    if (isSharedMailbox(line, mailbox)) {
        rows << Row{
            .id = QStringLiteral("managedMailbox"),
            .title = QStringLiteral("Mailbox"),
            .line = u"Messages go to "_qs + mailbox->name
                + u", a shared mailbox. Managed by your administrator, including its greeting. Its PIN and email are set for everyone who uses it."_qs,
            .identifier = QStringLiteral("managedMailbox"),
            .last = true};
        return rows;
    }
    // Without a greeting list the row is left out. It never needs the last flag, since the PIN row
    // follows it.
    if (greetings) {
        // "0" is put first as the choice for no active slot, and an unset active_slot selects it
        // below. activate turns 0 back into no slot, so the choice survives a round trip.
        QVariantList choices{choice(QStringLiteral("0"), QStringLiteral("Standard greeting"))};
        for (const GreetingList::Greeting &greeting : greetings->greetings)
            choices << choice(QString::number(greeting.slot), greeting.name);
        rows << Row{.id = QStringLiteral("pickGreeting"),
                    .title = QStringLiteral("Greeting"),
                    .line = QStringLiteral("What callers hear before the beep."),
                    .control = Control::PopUp,
                    .controlText = QStringLiteral("Greeting"),
                    .identifier = QStringLiteral("pickGreeting"),
                    .choices = choices,
                    .selection = QString::number(greetings->active_slot.value_or(0))};
    }
    QString pinLine = QStringLiteral("Used from a phone to hear messages.");
    // The starting PIN is tested first, because a mailbox can also report that it has a PIN then,
    // and "Set." would hide the advice to change it. Unset flags count as false and leave the
    // general text.
    if (mailbox && mailbox->is_default_pin.value_or(false))
        pinLine = QStringLiteral("Still the starting PIN. Choose your own.");
    else if (mailbox && mailbox->has_pin.value_or(false))
        pinLine = QStringLiteral("Set.");
    // Shown even without a mailbox, but disabled and last, since the rows after it read the
    // mailbox directly.
    rows << Row{.id = QStringLiteral("changePIN"),
                .title = QStringLiteral("PIN"),
                .line = pinLine,
                .control = Control::Button,
                .controlText = u"Change PIN…"_qs,
                .identifier = QStringLiteral("changePIN"),
                .enabled = mailbox.has_value(),
                .last = !mailbox};
    if (!mailbox)
        return rows;
    rows << Row{.id = QStringLiteral("emailMessages"),
                .title = QStringLiteral("Email me new messages"),
                .line = QStringLiteral("Get an email when a new message arrives."),
                .control = Control::Chooser,
                .controlText = mailbox->notify_by_email ? (u"To "_qs + mailbox->emails.join(u", "_qs)).trimmed()
                                                        : QStringLiteral("Off"),
                .identifier = QStringLiteral("emailMessages")};
    rows << Row{.id = QStringLiteral("transcribe"),
                .title = QStringLiteral("Transcribe messages"),
                .line = QStringLiteral("Adds a written copy and a one-line summary of each message."),
                .control = Control::Switch,
                .controlText = QStringLiteral("Transcribe messages"),
                .identifier = QStringLiteral("transcribe"),
                .on = mailbox->transcribe,
                .last = true};
    return rows;
}

} // namespace ostrane::LineRows
