/*
 * Checks the small functions that turn a voicemail's optional fields into text, by filling in a
 * bare Voicemail with only the fields under test and comparing the result. No store, session or
 * server is needed. Missing and blank fields are separate rows throughout, since both have to lead
 * to the next choice.
 */
#include "support/TestRegistry.h"
#include "voicemail/words/VoicemailWords.h"

#include <QTest>

using namespace ostrane;

/// How a message names its caller, what it previews, and which statuses are unheard.
class TestVoicemailWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callerText_data();
    void callerText();
    void previewText_data();
    void previewText();
    void onlyNewIsUnheard_data();
    void onlyNewIsUnheard();
};

// The name wins over the number, and the number over the fixed text; a value of nothing but spaces
// counts as missing.
void TestVoicemailWords::callerText_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<QString>>("number");
    QTest::addColumn<QString>("expected");
    // The spaces around the name go and the capitals are softened: "  ANN LEE " becomes "Ann Lee".
    QTest::newRow("name tidied") << std::optional(u"  ANN LEE "_qs) << std::optional(u"+14805550123"_qs)
                                 << u"Ann Lee"_qs;
    QTest::newRow("blank name: the number")
        << std::optional(u"   "_qs) << std::optional(u"4805550123"_qs) << u"(480) 555-0123"_qs;
    // Gives the same text as the ten digits without +1 in the row above.
    QTest::newRow("only a number") << std::optional<QString>() << std::optional(u"+14805550123"_qs)
                                   << u"(480) 555-0123"_qs;
    // Three digits are too few for the (480) 555-0123 pattern, so they are shown as they came.
    QTest::newRow("extension kept") << std::optional<QString>() << std::optional(u"205"_qs) << u"205"_qs;
    QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << u"Unknown caller"_qs;
    QTest::newRow("blank number") << std::optional<QString>() << std::optional(u"  "_qs) << u"Unknown caller"_qs;
}

void TestVoicemailWords::callerText()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, number);
    QFETCH(QString, expected);
    Voicemail message;
    message.caller_id_name = name;
    message.caller_id_number = number;
    QCOMPARE(VoicemailWords::callerText(message), expected);
    // The notice must name the caller exactly as the list does, so each row checks both, even for
    // "Unknown caller".
    QCOMPARE(VoicemailWords::deleted(message), u"Voicemail from "_qs + expected + u" deleted."_qs);
}

// The summary comes first and the transcript stands in for it. Both are trimmed, line breaks
// included, before it is decided whether anything is left.
void TestVoicemailWords::previewText_data()
{
    QTest::addColumn<std::optional<QString>>("summary");
    QTest::addColumn<std::optional<QString>>("transcript");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("summary first") << std::optional(u" Wants a quote.\n"_qs) << std::optional(u"Hi, it's Ann"_qs)
                                   << std::optional(u"Wants a quote."_qs);
    QTest::newRow("empty summary: transcript")
        << std::optional(u""_qs) << std::optional(u"\n Hi, it's Ann "_qs) << std::optional(u"Hi, it's Ann"_qs);
    // Nothing left gives no value at all, not an empty text, so a caller can tell that there is no
    // preview.
    QTest::newRow("blank both") << std::optional(u""_qs) << std::optional(u" \n\t "_qs) << std::optional<QString>();
    QTest::newRow("none") << std::optional<QString>() << std::optional<QString>() << std::optional<QString>();
}

void TestVoicemailWords::previewText()
{
    QFETCH(std::optional<QString>, summary);
    QFETCH(std::optional<QString>, transcript);
    QFETCH(std::optional<QString>, expected);
    Voicemail message;
    message.summary = summary;
    message.transcript = transcript;
    QCOMPARE(VoicemailWords::previewText(message), expected);
}

// The match is exact: only "new" in small letters is unheard, so an unknown, differently written
// or empty status counts as heard.
void TestVoicemailWords::onlyNewIsUnheard_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("isNew");
    QTest::newRow("new") << u"new"_qs << true;
    QTest::newRow("saved") << u"saved"_qs << false;
    QTest::newRow("older heard") << u"heard"_qs << false;
    QTest::newRow("capitalised") << u"New"_qs << false;
    QTest::newRow("empty") << QString() << false;
}

void TestVoicemailWords::onlyNewIsUnheard()
{
    QFETCH(QString, status);
    QFETCH(bool, isNew);
    Voicemail message;
    message.status = status;
    QCOMPARE(VoicemailWords::isNew(message), isNew);
}

OSTRANE_TEST_MAIN(TestVoicemailWords)
#include "tst_VoicemailWords.moc"
