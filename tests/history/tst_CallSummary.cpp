/*
 * Feeds call records into a CallSummary and compares the words it gives: the headline and outcome
 * of a call, the other party, what happened and the spoken row. The records come from makeCall and
 * are altered step by step with changed and newStyle, and businessSummary wraps each in a summary.
 * Passing false as its second argument gives the residential wording. Names are looked up in the
 * summary's lines, device contacts and name table, so some rows fill these before asking. The word
 * tables are also tested directly, without a record.
 */
#include "history/words/CallSummary.h"
#include "history/words/CallWords.h"

#include "CallFixtures.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// The request id is fixed because no expected text here contains it. Leaving out the result stands
// for a request that has not ended yet.
CallRecord::Callback callback(const QString &role, std::optional<QString> result = std::nullopt)
{
    return CallRecord::Callback{role, QStringLiteral("cb-1"), std::move(result)};
}

// The record is outbound for every outcome, even for a received fax, so the symbol in those rows
// is the one for outgoing calls. It must be new style, or the fax outcome would not be read.
CallRecord fax(const QString &outcome, std::optional<qint64> pages)
{
    return changed(newStyle(makeCall(u"outbound"_qs)), [&](CallRecord &c) {
        c.outcome = outcome;
        c.fax = CallRecord::FaxLink{u"f-1"_qs, u"fb-1"_qs, pages};
    });
}

} // namespace

/// The words of one call: parties, title, headline, outcome, what happened, symbol, spoken row.
class TestCallSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headlineAndOutcome_data();
    void headlineAndOutcome();
    void parties_data();
    void parties();
    void lineName_data();
    void lineName();
    void whatHappened_data();
    void whatHappened();
    void wordTables_data();
    void wordTables();
    void throughAndSpoken();
};

// The rows pin down which fact wins when a call has several. A headline mostly joins the kind of
// call and its outcome, while the outcome alone is a shorter text. The symbol is worked out
// separately and need not agree with the words.
void TestCallSummary::headlineAndOutcome_data()
{
    QTest::addColumn<CallRecord>("call");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("symbol");

    // The message turns the plain missed outcome into the voicemail one, with its length, and
    // changes the symbol too.
    QTest::newRow("legacy missed with a message")
        << changed(makeCall(u"inbound"_qs), [](CallRecord &c) { c.voicemail_seconds = 45; })
        << u"Missed call · left a message"_qs << u"Voicemail · 45s"_qs << u"recordingtape"_qs;
    // Nobody talked, but the record itself says the call was not missed, and that decides. The
    // headline then stays bare and leaves the missing connection to the outcome.
    QTest::newRow("new-style, not missed, nobody talked")
        << changed(newStyle(makeCall(u"inbound"_qs)), [](CallRecord &c) { c.missed = false; }) << u"Incoming call"_qs
        << u"Not connected"_qs << u"phone.arrow.down.left"_qs;
    QTest::newRow("new-style without missed is not missed") << newStyle(makeCall(u"inbound"_qs)) << u"Incoming call"_qs
                                                            << u"Not connected"_qs << u"phone.arrow.down.left"_qs;
    QTest::newRow("new-style missed") << changed(newStyle(makeCall(u"inbound"_qs)),
                                                 [](CallRecord &c) { c.missed = true; })
                                      << u"Missed call"_qs << u"Missed"_qs << u"phone.down.fill"_qs;
    // 252 seconds are 4 minutes, which is 240, and 12 more.
    QTest::newRow("answered") << makeCall(u"inbound"_qs, 252) << u"Incoming call · 4m 12s"_qs << u"4m 12s"_qs
                              << u"phone.arrow.down.left"_qs;
    // An attempt replaces the words for an outgoing call in the headline but leaves outcome and
    // symbol as they are for any outgoing call.
    QTest::newRow("callback attempt, no answer")
        << changed(newStyle(makeCall(u"outbound"_qs)), [](CallRecord &c) { c.callback = callback(u"attempt"_qs); })
        << u"Callback · No answer"_qs << u"No answer"_qs << u"phone.arrow.up.right"_qs;
    QTest::newRow("callback attempt, talked")
        << changed(newStyle(makeCall(u"outbound"_qs, 65)), [](CallRecord &c) { c.callback = callback(u"attempt"_qs); })
        << u"Callback · 1m 5s"_qs << u"1m 5s"_qs << u"phone.arrow.up.right"_qs;
    QTest::newRow("callback requested") << changed(newStyle(makeCall(u"inbound"_qs)),
                                                   [](CallRecord &c) { c.callback = callback(u"requested"_qs); })
                                        << u"Incoming call · Callback requested"_qs << u"Callback requested"_qs
                                        << u"phone.arrow.down.left"_qs;
    // A result replaces the word requested. Deleted reads as cancelled, and a result without words
    // of its own, as in the next row, reads as closed.
    QTest::newRow("callback requested, list deleted")
        << changed(newStyle(makeCall(u"inbound"_qs)),
                   [](CallRecord &c) { c.callback = callback(u"requested"_qs, u"deleted"_qs); })
        << u"Incoming call · Callback cancelled"_qs << u"Callback cancelled"_qs << u"phone.arrow.down.left"_qs;
    QTest::newRow("callback requested, unlisted result")
        << changed(newStyle(makeCall(u"inbound"_qs)),
                   [](CallRecord &c) { c.callback = callback(u"requested"_qs, u"gone_fishing"_qs); })
        << u"Incoming call · Callback closed"_qs << u"Callback closed"_qs << u"phone.arrow.down.left"_qs;
    // Talk outranks an open request: once 30 seconds were spoken, the callback is not mentioned.
    QTest::newRow("callback requested with talk falls through")
        << changed(newStyle(makeCall(u"inbound"_qs, 30)), [](CallRecord &c) { c.callback = callback(u"requested"_qs); })
        << u"Incoming call · 30s"_qs << u"30s"_qs << u"phone.arrow.down.left"_qs;
    // Screening fixes the headline to an incoming call whatever the direction says, while the
    // symbol still follows the direction.
    QTest::newRow("screened, even outbound")
        << changed(makeCall(u"outbound"_qs), [](CallRecord &c) { c.outcome = u"screened"_qs; })
        << u"Incoming call · Screened out"_qs << u"Screened out"_qs << u"phone.arrow.up.right"_qs;
    // Clearing legacy makes this an older record, so its fax outcome is ignored and it reads as an
    // outgoing call without talk.
    QTest::newRow("fax on a legacy record is a call")
        << changed(fax(u"fax_sent"_qs, 1), [](CallRecord &c) { c.legacy = std::nullopt; })
        << u"Outgoing call · No answer"_qs << u"No answer"_qs << u"phone.arrow.up.right"_qs;
    // One page is singular. The outcome leaves out whether the fax was sent or received, and the
    // headline says it.
    QTest::newRow("fax sent, one page") << fax(u"fax_sent"_qs, 1) << u"Fax sent · 1 page"_qs << u"Fax · 1 page"_qs
                                        << u"phone.arrow.up.right"_qs;
    QTest::newRow("fax received, three pages") << fax(u"fax_received"_qs, 3) << u"Fax received · 3 pages"_qs
                                               << u"Fax · 3 pages"_qs << u"phone.arrow.up.right"_qs;
    QTest::newRow("fax received, no count")
        << fax(u"fax_received"_qs, std::nullopt) << u"Fax received"_qs << u"Fax"_qs << u"phone.arrow.up.right"_qs;
    // The two pages are known but not shown, as a failed fax has no count in its words.
    QTest::newRow("fax failed") << fax(u"fax_failed"_qs, 2) << u"Fax failed"_qs << u"Fax failed"_qs
                                << u"phone.arrow.up.right"_qs;
    // 3700 seconds are 1 hour, 1 minute and 40 seconds. From an hour on the seconds are dropped.
    QTest::newRow("outgoing, talked") << makeCall(u"outbound"_qs, 3700) << u"Outgoing call · 1h 1m"_qs << u"1h 1m"_qs
                                      << u"phone.arrow.up.right"_qs;
    // Without talk an internal call is not connected, where an outgoing one has no answer.
    QTest::newRow("internal, not connected") << makeCall(u"local"_qs) << u"Internal call · Not connected"_qs
                                             << u"Not connected"_qs << u"arrow.left.arrow.right"_qs;
    QTest::newRow("internal, talked") << makeCall(u"local"_qs, 60) << u"Internal call · 1m"_qs << u"1m"_qs
                                      << u"arrow.left.arrow.right"_qs;
}

void TestCallSummary::headlineAndOutcome()
{
    QFETCH(CallRecord, call);
    QFETCH(QString, headline);
    QFETCH(QString, outcome);
    QFETCH(QString, symbol);
    const CallSummary summary = businessSummary(call);
    QCOMPARE(summary.headline(), headline);
    QCOMPARE(summary.outcomeText(), outcome);
    QCOMPARE(summary.directionSymbol(), symbol);
}

// A row gives the number of the other party as it stands in the record and the title made from it.
// For the title, a contact or line name comes before the name in the record, and the number is the
// last resort.
void TestCallSummary::parties_data()
{
    QTest::addColumn<CallSummary>("summary");
    QTest::addColumn<QString>("otherNumber");
    QTest::addColumn<QString>("title");

    QTest::newRow("outgoing to a mailbox names the dialled number") << businessSummary(
        changed(makeCall(u"outbound"_qs), [](CallRecord &c) {
            // The destination is a mailbox code, which nobody would recognise, so the dialled
            // number is shown in its place. The name still comes from the destination.
            c.to = {u"*99203"_qs, true, u"Cy"_qs};
            c.dialed_number = u"4805550199"_qs;
        })) << u"4805550199"_qs << u"Cy"_qs;
    // Extension 202 calls 201. The next rows read this one record from both points of view.
    const CallRecord internal = changed(makeCall(u"local"_qs), [](CallRecord &c) {
        c.from = {u"202"_qs, u"BO"_qs};
        c.to.number = u"201"_qs;
    });
    // The residential view shows the called side, 201, and the business view the caller, 202. The
    // line name Bo is used there and not the BO of the record.
    QTest::newRow("internal, residential") << businessSummary(internal, false) << u"201"_qs << u"Ana"_qs;
    QTest::newRow("internal, business: the caller") << businessSummary(internal) << u"202"_qs << u"Bo"_qs;
    // The caller is now none of the known lines, so the residential view shows the caller after
    // all. With no line name to use, the record's own name is tidied from BO to Bo.
    QTest::newRow("internal from no known line, its name tidied")
        << businessSummary(changed(internal, [](CallRecord &c) { c.from.number = u"299"_qs; }), false) << u"299"_qs
        << u"Bo"_qs;
    // Such a name only repeats the number, so the title uses the formatted number instead.
    QTest::newRow("a name of digits and punctuation is no name")
        << businessSummary(changed(makeCall(u"inbound"_qs), [](CallRecord &c) { c.from.name = u"480-555-0123"_qs; }))
        << u"+14805550123"_qs << u"(480) 555-0123"_qs;
    QTest::newRow("a name in capitals is tidied")
        << businessSummary(changed(makeCall(u"inbound"_qs), [](CallRecord &c) { c.from.name = u"  JOHN SMITH "_qs; }))
        << u"+14805550123"_qs << u"John Smith"_qs;
    // Only names wholly in capitals are recased. One lower case letter is taken as a sign that the
    // spelling is meant.
    QTest::newRow("a name with lower case stays")
        << businessSummary(changed(makeCall(u"inbound"_qs), [](CallRecord &c) { c.from.name = u"mary Smith"_qs; }))
        << u"+14805550123"_qs << u"mary Smith"_qs;
    QTest::newRow("outgoing takes the destination's name") << businessSummary(
        changed(makeCall(u"outbound"_qs), [](CallRecord &c) {
            c.to = {u"(480) 555-0199"_qs, false, u"ACME"_qs};
        })) << u"(480) 555-0199"_qs << u"Acme"_qs;
    CallSummary known = businessSummary(makeCall(u"inbound"_qs));
    // The key is the number in its international form, which is how the lookup asks for it. The
    // contact name then beats the one in the record.
    known.deviceNames.insert(u"+14805550123"_qs, u"Mum"_qs);
    QTest::newRow("the contacts name wins") << known << u"+14805550123"_qs << u"Mum"_qs;
    CallSummary shortNumber = businessSummary(changed(makeCall(u"inbound"_qs), [](CallRecord &c) {
        c.from = {u"12"_qs, QString()};
    }));
    // An entry for "12" exists and is still not used, because two digits have no international
    // form to look up. The title falls back to the number itself.
    shortNumber.deviceNames.insert(u"12"_qs, u"Wrong"_qs);
    QTest::newRow("a number that does not normalise is not looked up") << shortNumber << u"12"_qs << u"12"_qs;
    QTest::newRow("nothing at all") << businessSummary(changed(makeCall(u"inbound"_qs), [](CallRecord &c) {
        c.from = {QString(), QString()};
    })) << QString() << u"Unknown caller"_qs;
}

void TestCallSummary::parties()
{
    QFETCH(CallSummary, summary);
    QFETCH(QString, otherNumber);
    QFETCH(QString, title);
    QCOMPARE(summary.otherNumber(), otherNumber);
    QCOMPARE(summary.title(), title);
}

// Known lines give their name, and short unknown numbers become an extension. Ten digits are
// formatted as a national number, and a number from another country stays as written. Only an
// empty number gives nothing.
void TestCallSummary::lineName_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::newRow("empty") << QString() << std::optional<QString>();
    QTest::newRow("named line") << u"201"_qs << std::optional(u"Ana"_qs);
    QTest::newRow("line named by its number") << u"205"_qs << std::optional(u"Ext 205"_qs);
    QTest::newRow("unknown short number") << u"204"_qs << std::optional(u"Ext 204"_qs);
    QTest::newRow("ten digits") << u"4805550123"_qs << std::optional(u"(480) 555-0123"_qs);
    QTest::newRow("another country") << u"+44 20 7946 0958"_qs << std::optional(u"+44 20 7946 0958"_qs);
}

void TestCallSummary::lineName()
{
    QFETCH(QString, number);
    QFETCH(std::optional<QString>, name);
    // The call plays no part here; the summary is needed for its list of lines.
    QCOMPARE(businessSummary(makeCall(u"inbound"_qs)).lineName(number), name);
}

// A row pairs the full sentence with the shorter reached text, which is unset when there is no
// single answer to who was reached. Its flag is true when the call went straight to a mailbox and
// false when a person comes first.
void TestCallSummary::whatHappened_data()
{
    QTest::addColumn<CallSummary>("summary");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<std::optional<CallSummary::Reached>>("reached");
    using Reached = std::optional<CallSummary::Reached>;

    const CallRecord in = newStyle(makeCall(u"inbound"_qs, 60));
    QTest::newRow("answered by one person")
        << businessSummary(changed(in, [](CallRecord &c) { c.handled_by = QList<QString>{u"201"_qs}; }))
        << u"Answered by Ana · via Sales line"_qs << Reached(CallSummary::Reached{u"Ana"_qs, false});
    // The people who handled the call are joined in order, and the mailbox comes last. The flag
    // stays false because people had the call before the mailbox did.
    QTest::newRow("handed on, then a mailbox")
        << businessSummary(changed(in,
                                   [](CallRecord &c) {
                                       c.handled_by = QList<QString>{u"201"_qs, u"202"_qs};
                                       c.voicemail_box = u"203"_qs;
                                   }))
        << u"Handled by Ana → Bo → Cy voicemail · via Sales line"_qs
        << Reached(CallSummary::Reached{u"Ana → Bo → Cy voicemail"_qs, false});
    // Talk without a list of handlers proves that somebody answered but not who, so nobody is
    // named. The dialled number is no known line here and appears formatted.
    QTest::newRow("answered, nobody named")
        << businessSummary(changed(in, [](CallRecord &c) { c.dialed_number = u"+16025550111"_qs; }))
        << u"Answered · via (602) 555-0111"_qs << Reached();
    const CallRecord missed = changed(newStyle(makeCall(u"inbound"_qs)), [](CallRecord &c) { c.missed = true; });
    // Several lines rang and none answered, so the sentence lists them all, but no single one
    // counts as reached. With just one line rung, as in the legacy row below, that line does.
    QTest::newRow("rang two, nobody answered")
        << businessSummary(changed(missed,
                                   [](CallRecord &c) {
                                       c.rang = QList<QString>{u"201"_qs, u"4805550188"_qs};
                                   }))
        << u"Rang Ana and (480) 555-0188, nobody answered · via Sales line"_qs << Reached();
    QTest::newRow("went to a mailbox") << businessSummary(
        changed(missed, [](CallRecord &c) { c.voicemail_box = u"203"_qs; }))
                                       << u"Went to Cy voicemail · via Sales line"_qs
                                       << Reached(CallSummary::Reached{u"Cy voicemail"_qs, true});
    // No line is numbered 299, so the mailbox gets the general word and not its number.
    QTest::newRow("went to an unknown mailbox")
        << businessSummary(changed(missed, [](CallRecord &c) { c.voicemail_box = u"299"_qs; }))
        << u"Went to Voicemail · via Sales line"_qs << Reached(CallSummary::Reached{u"Voicemail"_qs, true});
    // The code *99203 is *99 followed by 203, the extension whose mailbox it is. The record has no
    // mailbox key, so the owner is found through the code.
    QTest::newRow("legacy call to a mailbox code")
        << businessSummary(changed(makeCall(u"inbound"_qs),
                                   [](CallRecord &c) {
                                       c.to = {u"*99203"_qs, true, std::nullopt};
                                   }))
        << u"Went to Cy voicemail · via Sales line"_qs << Reached(CallSummary::Reached{u"Cy voicemail"_qs, true});
    QTest::newRow("legacy missed, rang the line")
        << businessSummary(makeCall(u"inbound"_qs)) << u"Rang Ana, nobody answered · via Sales line"_qs
        << Reached(CallSummary::Reached{u"Ana"_qs, false});
    // The short outcome outranks the missed flag: the caller gave up, so no line is said to have
    // rung.
    QTest::newRow("the caller hung up") << businessSummary(
        changed(missed, [](CallRecord &c) { c.outcome = u"short"_qs; }))
                                        << u"The caller hung up · via Sales line"_qs << Reached();
    // The residential wording speaks to the reader and leaves out the line dialled and the names
    // of lines. Reached is unset in all three rows.
    QTest::newRow("residential, answered") << businessSummary(in, false) << u"You answered"_qs << Reached();
    QTest::newRow("residential, missed") << businessSummary(missed, false) << u"Nobody answered"_qs << Reached();
    QTest::newRow("residential, missed with a message")
        << businessSummary(changed(missed, [](CallRecord &c) { c.voicemail_seconds = 20; }), false)
        << u"Nobody answered, so it went to voicemail"_qs << Reached();
    QTest::newRow("screened") << businessSummary(changed(missed, [](CallRecord &c) { c.outcome = u"screened"_qs; }))
                              << u"Screened out · via Sales line"_qs << Reached();
    // The same outcome has two wordings by direction: this inbound fax did not come through, and
    // the outbound one further down did not go through.
    const CallRecord inboundFax = changed(missed, [](CallRecord &c) { c.outcome = u"fax_failed"_qs; });
    QTest::newRow("fax failed coming in")
        << businessSummary(inboundFax) << u"Didn’t come through · via Sales line"_qs << Reached();
    QTest::newRow("fax received") << businessSummary(
        changed(missed, [](CallRecord &c) { c.outcome = u"fax_received"_qs; }))
                                  << u"Received · via Sales line"_qs << Reached();
    QTest::newRow("fax failed going out")
        << businessSummary(fax(u"fax_failed"_qs, 1)) << u"Didn’t go through"_qs << Reached();
    QTest::newRow("fax sent") << businessSummary(fax(u"fax_sent"_qs, 1)) << u"Sent"_qs << Reached();

    // The caller id is written with blanks and still finds the sales line, so numbers are brought
    // to one form before they are compared.
    const CallRecord out = changed(newStyle(makeCall(u"outbound"_qs, 30)), [](CallRecord &c) {
        c.from = {u"201"_qs, u"Ana"_qs};
        c.to = {u"4805550123"_qs, false, std::nullopt};
        c.outbound_caller_id = u"+1 602 555 0100"_qs;
    });
    QTest::newRow("outgoing as the company number")
        << businessSummary(out) << u"Ana called · as Sales line"_qs << Reached(CallSummary::Reached{u"Ana"_qs, false});
    // The first handler is the caller, who is already named, so the sentence goes on with Bo. The
    // reached text keeps all three.
    QTest::newRow("outgoing handed on") << businessSummary(
        changed(out,
                [](CallRecord &c) {
                    c.handled_by = QList<QString>{u"201"_qs, u"202"_qs, u"203"_qs};
                })) << u"Ana called, then Bo → Cy · as Sales line"_qs
                                        << Reached(CallSummary::Reached{u"Ana → Bo → Cy"_qs, false});
    QTest::newRow("outgoing, residential") << businessSummary(out, false) << u"You called"_qs << Reached();
    // Extension 201 calls 202. The residential sentence leaves out the caller, and the business
    // one names both.
    const CallRecord internal = changed(makeCall(u"local"_qs, 30), [](CallRecord &c) {
        c.from = {u"201"_qs, u"Ana"_qs};
        c.to.number = u"202"_qs;
    });
    QTest::newRow("internal, residential") << businessSummary(internal, false) << u"Called Bo"_qs << Reached();
    QTest::newRow("internal, business") << businessSummary(internal) << u"Ana called Bo"_qs
                                        << Reached(CallSummary::Reached{u"Ana"_qs, false});
    // The number has no line behind it and is shown bare, without the Ext that lineName puts
    // before a short number.
    QTest::newRow("internal to a number without a line")
        << businessSummary(changed(internal, [](CallRecord &c) { c.to.number = u"299"_qs; }), false) << u"Called 299"_qs
        << Reached();
}

void TestCallSummary::whatHappened()
{
    QFETCH(CallSummary, summary);
    QFETCH(QString, sentence);
    QFETCH(std::optional<CallSummary::Reached>, reached);
    QCOMPARE(summary.whatHappened(), sentence);
    QCOMPARE(summary.reachedText(), reached);
}

// The functions are called while the rows are built, so the test itself only compares two texts.
// For a fax the last argument asks for the short form, which drops sent or received.
void TestCallSummary::wordTables_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fax received") << CallWords::faxText(u"received"_qs, 3, false) << u"Fax received · 3 pages"_qs;
    QTest::newRow("fax, short") << CallWords::faxText(u"received"_qs, 3, true) << u"Fax · 3 pages"_qs;
    QTest::newRow("fax, no pages, short") << CallWords::faxText(u"sent"_qs, std::nullopt, true) << u"Fax"_qs;
    // Zero is a known count and is shown, in the plural, while an absent count leaves the pages
    // out.
    QTest::newRow("fax, zero pages") << CallWords::faxText(u"sent"_qs, 0, false) << u"Fax sent · 0 pages"_qs;
    QTest::newRow("fax failed") << CallWords::faxText(u"failed"_qs, 2, false) << u"Fax failed"_qs;
    // An attempt reads the same whatever its result, so busy leaves no trace.
    QTest::newRow("attempt") << CallWords::callbackText(u"attempt"_qs, u"busy"_qs) << u"Callback"_qs;
    // An empty result counts as none, and the request is still open.
    QTest::newRow("empty result") << CallWords::callbackText(u"requested"_qs, QString()) << u"Callback requested"_qs;
    QTest::newRow("answered") << CallWords::callbackText(u"requested"_qs, u"answered"_qs) << u"Called back"_qs;
    QTest::newRow("ended by agent") << CallWords::callbackText(u"requested"_qs, u"ended_by_agent"_qs)
                                    << u"Callback ended early"_qs;
    // This result has words of its own and does not end in the general closed text. "Busy" in the
    // next row does, since results match by exact case.
    QTest::newRow("unknown") << CallWords::callbackText(u"requested"_qs, u"unknown"_qs) << u"Callback unconfirmed"_qs;
    QTest::newRow("case matters") << CallWords::callbackText(u"requested"_qs, u"Busy"_qs) << u"Callback closed"_qs;
}

void TestCallSummary::wordTables()
{
    QFETCH(QString, words);
    QFETCH(QString, expected);
    QCOMPARE(words, expected);
}

void TestCallSummary::throughAndSpoken()
{
    CallSummary summary = businessSummary(changed(newStyle(makeCall(u"outbound"_qs)), [](CallRecord &c) {
        c.to = {u"4805550123"_qs, false, u"Ann Caller"_qs};
        c.callback = callback(u"attempt"_qs);
        // Neighbours with the same name are merged even when their ids differ, so q-1 and q-2 give
        // one Support. The later return to q-1 is a new step and stays. The last id has no entry
        // in the names and is left out.
        c.events = QList<CallRecord::Event>{
            {0, u"queue"_qs, u"q-1"_qs, QString()},  {5, u"queue"_qs, u"q-2"_qs, QString()},
            {8, u"rang"_qs, u"rg-1"_qs, QString()},  {9, u"ring_group"_qs, u"rg-1"_qs, QString()},
            {12, u"queue"_qs, u"q-1"_qs, QString()}, {14, u"call_flow"_qs, u"unnamed"_qs, QString()}};
        // Only the fields the words need are set; the others keep their defaults. The poor grade
        // is what brings the connection into the spoken row.
        c.quality = QList<CallLegQuality>{CallLegQuality{
            .leg_uuid = u"l-1"_qs, .extension = u"201"_qs, .endpoint_kind = u"app"_qs, .grade = u"poor"_qs}};
        c.voicemail_drop = CallRecord::VoicemailDrop{u"After hours"_qs, u"played"_qs};
    }));
    // The table is filled after the summary is made, so the names must be looked up when the words
    // are asked for.
    summary.names = {{u"q-1"_qs, u"Support"_qs}, {u"q-2"_qs, u"Support"_qs}, {u"rg-1"_qs, u"Front desk"_qs}};
    QCOMPARE(summary.throughNames(), (QList<QString>{u"Support"_qs, u"Front desk"_qs, u"Support"_qs}));
    QCOMPARE(summary.droppedVoicemailText(), u"Voicemail dropped · After hours"_qs);
    // The spoken parts follow a fixed order: title, kind, outcome, route, connection, time. The
    // route is joined with commas and a final "and". The dropped voicemail is not read out.
    QCOMPARE(summary.accessibilityText(u"3:45 PM"_qs),
             u"Ann Caller, callback, No answer, through Support, Front desk and Support, Poor connection, 3:45 PM"_qs);

    const CallSummary missed =
        businessSummary(changed(makeCall(u"inbound"_qs), [](CallRecord &c) { c.voicemail_seconds = 45; }));
    // Units are spoken in full, so the 45s of the written outcome becomes 45 seconds.
    QCOMPARE(missed.accessibilityText(u"Yesterday"_qs), u"Ann Caller, missed, voicemail, 45 seconds, Yesterday"_qs);
    QCOMPARE(missed.droppedVoicemailText(), std::nullopt);
    // Kind and outcome would both be missed here, and the word is spoken once.
    QCOMPARE(businessSummary(makeCall(u"inbound"_qs)).accessibilityText(u"9:00 AM"_qs),
             u"Ann Caller, missed, 9:00 AM"_qs);
}

OSTRANE_TEST_MAIN(TestCallSummary)
#include "tst_CallSummary.moc"
