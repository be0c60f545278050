/*
 * Checks the wording a call bar shows for a call: its status line, its spoken label and tone, plus
 * the short phrases for listening, transfers, recording and participants. Most tests are table
 * driven: a _data slot fills rows, and Qt Test runs the slot of the same name once per row,
 * fetching the columns by name. The file-level helpers build call states around one fixed instant,
 * which is also handed to the code as the current time, so durations come out the same on each
 * run. Expected texts are written out in full, so a change of wording must be made here too.
 */
#include "calling/words/CallBarWords.h"
#include "support/TestRegistry.h"

#include <QTest>

#include <limits>

using namespace ostrane;
using S = CallState;
using Tone = CallBarWords::Status::Tone;
using OptStatus = std::optional<CallBarWords::Status>;

namespace {

// A fixed instant in place of the clock. The states below are dated relative to it and status()
// receives it as the current time, so a row can expect an exact duration.
const QDateTime now = QDateTime::fromSecsSinceEpoch(2'000'000'000, Qt::UTC);
// The two calls differ only in the last flag, which marks the incoming one. A ringing call gets
// different words depending on it.
const S::Call outgoing{u"A"_qs, u"101"_qs, false};
const S::Call incoming{u"A"_qs, u"101"_qs, true};

// Answered 75 seconds before now, which is why the rows built on it expect 1:15 (75 = 60 + 15).
// The fourth value, the hold flag, stays false, so held calls are not covered through this helper.
S::Active active(std::optional<S::Transfer> transfer = {}, bool reconnecting = false)
{
    return S::Active{outgoing, now.addSecs(-75), reconnecting, false, transfer};
}

// Builds S::Ended or S::Ending, whichever the caller names. Without an answer time there is no
// talk time to show; with one, the duration runs from answeredAt to now.
template<typename Finished>
Finished finished(const std::optional<QDateTime> &answeredAt)
{
    Finished state;
    // Assigning through a reference to the base copies just the call part and leaves the remaining
    // fields at their defaults.
    static_cast<S::Call &>(state) = outgoing;
    state.answeredAt = answeredAt;
    state.endedAt = now;
    return state;
}

// The expected strings hold characters outside ASCII, such as the ellipsis and the middle dot,
// hence the decoding as UTF-8. The result is an optional so that it fits the same column as the
// rows that expect no status at all.
OptStatus line(const char *text, const char *label, Tone tone)
{
    return CallBarWords::Status{QString::fromUtf8(text), QString::fromUtf8(label), tone};
}

} // namespace

class TestCallBarWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void elapsed_data();
    void elapsed();
    void status_data();
    void status();
    void reconnectingSaysHowLongItTries_data();
    void reconnectingSaysHowLongItTries();
    void names_data();
    void names();
    void recordingError_data();
    void recordingError();
    void recordingChange_data();
    void recordingChange();
    void smallWords();
};

// Covers the format and its limits: minutes without padding below an hour, and padded minutes and
// seconds after the hours. The seconds are written as doubles because Qt Test requires a value's
// type to match its column exactly.
void TestCallBarWords::elapsed_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << -5.0 << "0:00";
    QTest::newRow("five") << 5.0 << "0:05";
    // Fractions are cut, not rounded: 59.9 stays at 0:59 and does not become 1:00.
    QTest::newRow("fraction dropped") << 59.9 << "0:59";
    QTest::newRow("minutes") << 754.0 << "12:34";
    QTest::newRow("just under an hour") << 3599.0 << "59:59";
    QTest::newRow("one hour") << 3600.0 << "1:00:00";
    // 3723 = 1 × 3600 + 2 × 60 + 3, so both the minutes and the seconds need their leading zero.
    QTest::newRow("hours") << 3723.0 << "1:02:03";
    QTest::newRow("ten hours") << 36000.0 << "10:00:00";
    // NaN and infinity have no meaningful whole number of seconds, so both fall back to 0:00 as a
    // negative value does.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0:00";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0:00";
    // A finite but enormous value is capped instead of falling back to zero. The expected
    // 2500000000000 hours are 9e15 seconds, a little below 2^53, up to which a double holds each
    // whole number exactly.
    QTest::newRow("huge") << 1e300 << "2500000000000:00:00";
}

void TestCallBarWords::elapsed()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(CallBarWords::elapsed(seconds), text);
}

// Rows pin which condition wins when several apply. Each state is wrapped in CallState explicitly
// because the column has that type, and a bare S::Active would not match it.
void TestCallBarWords::status_data()
{
    QTest::addColumn<CallState>("state");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("consulting");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<OptStatus>("expected");

    QTest::newRow("creating out") << CallState(S::Creating{outgoing}) << false << false << false
                                  << line("Calling…", "Calling", Tone::muted);
    // An incoming call in the ringing state reads as connecting, while the outgoing one in the
    // next row reads as ringing.
    QTest::newRow("incoming ringing") << CallState(S::Ringing{incoming, false}) << false << false << false
                                      << line("Connecting…", "Connecting", Tone::muted);
    QTest::newRow("outgoing ringing") << CallState(S::Ringing{outgoing, false}) << false << false << false
                                      << line("Ringing…", "Ringing", Tone::muted);
    // Muting adds a suffix to both strings and turns the tone to danger. Tone::muted in the rows
    // above is the quiet tone and has nothing to do with the microphone.
    QTest::newRow("dialing, muted") << CallState(S::Dialing{outgoing, false}) << true << false << false
                                    << line("Calling… · Muted", "Calling, muted", Tone::danger);
    // Reconnecting replaces the whole line, so the mute suffix disappears even though the call is
    // muted. The tone is danger because of the reconnection.
    QTest::newRow("ringing reconnecting, muted") << CallState(S::Ringing{outgoing, true}) << true << false << false
                                                 << line("Reconnecting…", "Reconnecting", Tone::danger);
    // The text carries the running time, but the label says only that the call is connected.
    QTest::newRow("active") << CallState(active()) << false << false << false
                            << line("1:15", "Connected", Tone::normal);
    QTest::newRow("active, muted") << CallState(active()) << true << false << false
                                   << line("1:15 · Muted", "Connected, muted", Tone::danger);
    QTest::newRow("active reconnecting, muted")
        << CallState(active({}, true)) << true << false << false << line("Reconnecting…", "Reconnecting", Tone::danger);
    // The parts keep a fixed order: time, consultation, mute. The label again leaves the time out
    // and starts with a capital.
    QTest::newRow("consulting, muted") << CallState(active()) << true << true << false
                                       << line("1:15 · talking before transferring · Muted",
                                               "Talking before transferring, muted", Tone::danger);
    // A transfer in progress hides both the time and the mute suffix, and the tone stays quiet
    // although the call is muted.
    QTest::newRow("transferring, muted") << CallState(active(S::Transfer::pending)) << true << false << false
                                         << line("Transferring…", "Transferring", Tone::muted);
    // An unconfirmed transfer is the outcome the user has to notice, so it takes the danger tone,
    // and text and label are the same full sentence.
    QTest::newRow("transfer unconfirmed")
        << CallState(active(S::Transfer::unconfirmed)) << false << false << false
        << line("The transfer didn't go through.", "The transfer didn't go through.", Tone::danger);
    QTest::newRow("merging") << CallState(active(S::Transfer::merging)) << false << false << false
                             << line("Merging…", "Merging", Tone::muted);
    QTest::newRow("dropping") << CallState(active(S::Transfer::dropping)) << false << false << false
                              << line("Dropping the voicemail…", "Dropping the voicemail", Tone::muted);
    QTest::newRow("drop unconfirmed") << CallState(active(S::Transfer::dropUnconfirmed)) << false << false << false
                                      << line("Couldn't confirm the voicemail drop.",
                                              "Couldn't confirm the voicemail drop.", Tone::danger);
    // 3723 seconds between answer and end give 1:02:03. The muted flag is set here to show that it
    // no longer matters once the call is over.
    QTest::newRow("ended, answered") << CallState(finished<S::Ended>(now.addSecs(-3723))) << true << false << false
                                     << line("Call ended · 1:02:03", "Call ended", Tone::muted);
    // Never answered, so the line has no duration. S::Ending gets the same words as S::Ended.
    QTest::newRow("ending, unanswered") << CallState(finished<S::Ending>({})) << false << false << false
                                        << line("Call ended", "Call ended", Tone::muted);
    // Listening changes the wording and drops the duration, although this call was answered ten
    // seconds before its end.
    QTest::newRow("listening ended") << CallState(finished<S::Ended>(now.addSecs(-10))) << false << false << true
                                     << line("Listening ended", "Listening ended", Tone::muted);
    // Failed and idle calls yield no status at all, which differs from a status with empty text.
    // Muting an idle call does not create one.
    QTest::newRow("failed") << CallState(S::Failed{outgoing, u"x"_qs}) << false << false << false << OptStatus();
    QTest::newRow("idle") << CallState() << true << false << false << OptStatus();
}

void TestCallBarWords::status()
{
    QFETCH(CallState, state);
    QFETCH(bool, muted);
    QFETCH(bool, consulting);
    QFETCH(bool, listening);
    QFETCH(OptStatus, expected);
    const OptStatus actual = CallBarWords::status(state, now, muted, consulting, listening);
    // Must come before the fields are read: QCOMPARE returns from the slot on a mismatch, so the
    // dereferences below run only when both sides hold a value.
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(actual->text, expected->text);
        QCOMPARE(actual->label, expected->label);
        QCOMPARE(actual->tone, expected->tone);
    }
}

// Covers the countdown that follows the reconnecting text when the end of the attempts is known.
void TestCallBarWords::reconnectingSaysHowLongItTries_data()
{
    QTest::addColumn<CallState>("state");
    QTest::addColumn<std::optional<QDateTime>>("until");
    QTest::addColumn<QString>("text");

    const CallState talking = active({}, true);
    QTest::newRow("a minute left") << talking << std::optional(now.addSecs(60)) << u"Reconnecting… · 1:00 left"_qs;
    // The time left rounds up, unlike elapsed(), which cuts: 41.3 seconds read as 0:42. For the
    // same reason 0.4 seconds read as 0:01 in the next row, so 0:00 is not shown while time
    // remains.
    QTest::newRow("part of a second counts")
        << talking << std::optional(now.addMSecs(41'300)) << u"Reconnecting… · 0:42 left"_qs;
    QTest::newRow("the last moment") << talking << std::optional(now.addMSecs(400)) << u"Reconnecting… · 0:01 left"_qs;
    // Once the deadline has passed the suffix is dropped, with the same result as when no deadline
    // is known.
    QTest::newRow("the time is up") << talking << std::optional(now.addSecs(-1)) << u"Reconnecting…"_qs;
    QTest::newRow("unknown") << talking << std::optional<QDateTime>() << u"Reconnecting…"_qs;
    QTest::newRow("still ringing") << CallState(S::Ringing{outgoing, true}) << std::optional(now.addSecs(12))
                                   << u"Reconnecting… · 0:12 left"_qs;
}

void TestCallBarWords::reconnectingSaysHowLongItTries()
{
    QFETCH(CallState, state);
    QFETCH(std::optional<QDateTime>, until);
    QFETCH(QString, text);
    // Muted or not: the reconnection is what the line says.
    const OptStatus words = CallBarWords::status(state, now, true, false, false, until);
    // Stops the slot when there is no status, before the lines below dereference it.
    QVERIFY(words);
    QCOMPARE(words->text, text);
    // The label stays the same for all rows, with or without a countdown in the text.
    QCOMPARE(words->label, u"Reconnecting"_qs);
    QCOMPARE(words->tone, Tone::danger);
}

// The two phrases shorten a name by different rules, so each row lists both.
void TestCallBarWords::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("whisper");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("two words") << "Ann Lee"
                               << "Only Ann hears you"
                               << "Cancel, back to Ann";
    // Whispering keeps the extension number, since "Ext" alone would not tell who is meant. The
    // cancel phrase does cut it down to the first word.
    QTest::newRow("extension") << "Ext 101"
                               << "Only Ext 101 hears you"
                               << "Cancel, back to Ext";
    // A name that starts with a bracket or a plus sign stays whole in the cancel phrase, while
    // whispering still takes only what precedes the first space.
    QTest::newRow("formatted number") << "(415) 555-0123"
                                      << "Only (415) hears you"
                                      << "Cancel, back to (415) 555-0123";
    QTest::newRow("international") << "+44 20 7946"
                                   << "Only +44 hears you"
                                   << "Cancel, back to +44 20 7946";
    // The accented first letter matters in the cancel phrase: the name stays whole there, where
    // "Ann Lee" becomes "Ann". Whispering shortens both.
    QTest::newRow("accented letter") << QStringLiteral("Émile Zola") << QStringLiteral("Only Émile hears you")
                                     << QStringLiteral("Cancel, back to Émile Zola");
    // An empty name is inserted as it is, which leaves two spaces in one phrase and a trailing
    // space in the other.
    QTest::newRow("empty") << ""
                           << "Only  hears you"
                           << "Cancel, back to ";
}

void TestCallBarWords::names()
{
    QFETCH(QString, name);
    QFETCH(QString, whisper);
    QFETCH(QString, cancel);
    QCOMPARE(CallBarWords::whoHearsYou(name, CallBarWords::ListenMode::whisper), whisper);
    QCOMPARE(CallBarWords::cancelTransfer(name), cancel);
    // Listening and joining give fixed sentences, whatever the name in the row.
    QCOMPARE(CallBarWords::whoHearsYou(name, CallBarWords::ListenMode::listen), u"No one hears you"_qs);
    QCOMPARE(CallBarWords::whoHearsYou(name, CallBarWords::ListenMode::join), u"Everyone hears you"_qs);
}

// Maps a failure code to a message and to whether the recording state should be checked again. A
// missing code and an unknown one, such as "teapot", share the same fallback with the recheck on.
void TestCallBarWords::recordingError_data()
{
    QTest::addColumn<std::optional<QString>>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("recheck");
    QTest::newRow("none") << std::optional<QString>() << "We couldn't confirm the recording changed." << true;
    QTest::newRow("not allowed") << std::optional(u"recording_not_allowed"_qs) << "You can't change this recording."
                                 << true;
    QTest::newRow("changed") << std::optional(u"recording_changed"_qs) << "The recording changed. Try again." << false;
    QTest::newRow("busy") << std::optional(u"recording_busy"_qs) << "Still working on the last change." << false;
    QTest::newRow("failed") << std::optional(u"recording_failed"_qs) << "The recording didn't change. Try again."
                            << false;
    QTest::newRow("node") << std::optional(u"node_unavailable"_qs) << "Recording isn't available right now. Try again."
                          << false;
    QTest::newRow("other") << std::optional(u"teapot"_qs) << "We couldn't confirm the recording changed." << true;
}

void TestCallBarWords::recordingError()
{
    QFETCH(std::optional<QString>, code);
    QFETCH(QString, message);
    QFETCH(bool, recheck);
    // The extra parentheses keep the preprocessor from splitting the braced value at its comma
    // into another macro argument.
    QCOMPARE(CallBarWords::recordingError(code), (CallBarWords::RecordingError{message, recheck}));
}

// Compares two snapshots and expects at most one announcement. Recording and pause are optional,
// and an absent value can take part in a change just as true and false do.
void TestCallBarWords::recordingChange_data()
{
    using B = std::optional<bool>;
    QTest::addColumn<CallRecordingView>("before");
    QTest::addColumn<CallRecordingView>("after");
    QTest::addColumn<std::optional<QString>>("announcement");
    const auto view = [](B recording, B paused, bool shown = true) {
        CallRecordingView v;
        v.shown = shown;
        v.recording = recording;
        v.paused = paused;
        return v;
    };
    const B none;
    // The earlier view was not shown, so the start of the recording goes unannounced. The same
    // change between two shown views is announced in the "started" row.
    QTest::newRow("hidden") << view(none, none, false) << view(true, none) << std::optional<QString>();
    QTest::newRow("nothing known") << view(none, none) << view(none, none) << std::optional<QString>();
    QTest::newRow("started") << view(none, none) << view(true, none) << std::optional(u"Recording started"_qs);
    // Going from unknown to a definite false counts as a stop, while unknown to unknown in the row
    // before stays silent.
    QTest::newRow("absent to false") << view(none, none) << view(false, none) << std::optional(u"Recording stopped"_qs);
    QTest::newRow("stopped") << view(true, none) << view(false, none) << std::optional(u"Recording stopped"_qs);
    QTest::newRow("true to absent") << view(true, none) << view(none, none) << std::optional(u"Recording stopped"_qs);
    // The pause flag changes here, but nothing is being recorded on either side, so there is
    // nothing to announce.
    QTest::newRow("both false") << view(false, true) << view(false, false) << std::optional<QString>();
    QTest::newRow("paused") << view(true, none) << view(true, true) << std::optional(u"Recording paused"_qs);
    // An absent pause flag counts as not paused, giving the same announcement as an explicit
    // false.
    QTest::newRow("paused to absent") << view(true, true) << view(true, none) << std::optional(u"Recording resumed"_qs);
    QTest::newRow("resumed") << view(true, true) << view(true, false) << std::optional(u"Recording resumed"_qs);
    QTest::newRow("still paused") << view(true, true) << view(true, true) << std::optional<QString>();
}

void TestCallBarWords::recordingChange()
{
    QFETCH(CallRecordingView, before);
    QFETCH(CallRecordingView, after);
    QFETCH(std::optional<QString>, announcement);
    QCOMPARE(CallBarWords::recordingChange(before, after), announcement);
}

void TestCallBarWords::smallWords()
{
    QCOMPARE(CallBarWords::callWaiting(std::nullopt), u"Call waiting"_qs);
    QCOMPARE(CallBarWords::callWaiting(u"Ann"_qs), QStringLiteral("Call waiting · Calling Ann"));
    // One participant takes the singular, while zero takes the plural like larger counts. The lock
    // is a suffix after the count.
    QCOMPARE(CallBarWords::participants(1, true), QStringLiteral("1 participant · Locked"));
    QCOMPARE(CallBarWords::participants(0, false), u"0 participants"_qs);
    QCOMPARE(CallBarWords::participants(12, false), u"12 participants"_qs);
    QCOMPARE(CallBarWords::listenModeFromRaw(u"whisper"_qs), CallBarWords::ListenMode::whisper);
    // Raw names match case by case, so a capital letter makes the value unknown and nothing is
    // returned.
    QCOMPARE(CallBarWords::listenModeFromRaw(u"Whisper"_qs), std::nullopt);
    QCOMPARE(CallBarWords::rawValue(CallBarWords::ListenMode::join), u"join"_qs);
    QCOMPARE(CallBarWords::recordingRecheckWaits(), (QList<double>{1, 2, 4}));
}

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code is included at the end,
// after the class definition it needs.
OSTRANE_TEST_MAIN(TestCallBarWords)
#include "tst_CallBarWords.moc"
