/*
 * Checks the JSON codec against small records and enums declared here: decoding, encoding, error
 * paths, integer handling and the clean-up of texts. Each type is followed by the macro or
 * function that tells the codec its JSON names. Many tests start from the one valid document kGood
 * and replace a piece of it, so that a single difference explains the result. A failed decode
 * throws DecodeError, whose path names the field at fault.
 */
#include "foundation/json/JsonCodec.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace codectest {

enum class Kind { residential, business };
// The enumerator names serve as the JSON texts, compared with case: "business" decodes, "Business"
// does not.
OSTRANE_JSON_ENUM(Kind, residential, business)

enum class ServiceKind { hostedPbx, messaging };
// Used where the JSON text differs from the enumerator name. The pointer is never read; its type
// alone selects this overload.
inline auto ostraneJsonEnumTexts(const ServiceKind *)
{
    return std::array{std::pair<ServiceKind, std::string_view>{ServiceKind::hostedPbx, "hosted_pbx"},
                      std::pair<ServiceKind, std::string_view>{ServiceKind::messaging, "messaging"}};
}

struct Inner {
    QString name;
    std::optional<QString> logo_url;
    bool operator==(const Inner &) const = default;
};
// The names listed here are also the JSON keys, so renaming a member changes the wire format.
OSTRANE_JSON_RECORD(Inner, name, logo_url)

struct Outer {
    QString id;
    qint64 count = 0;
    double ratio = 0;
    Kind kind = Kind::residential;
    // An optional list has three states: absent or null gives no list, while [] gives a list with
    // nothing in it.
    std::optional<QList<ServiceKind>> services;
    Inner partner;
    QList<Inner> others;
    std::optional<bool> flag;
    bool operator==(const Outer &) const = default;
};
OSTRANE_JSON_RECORD(Outer, id, count, ratio, kind, services, partner, others, flag)

struct Caller {
    QString display_name;
    std::optional<QString> filename;
    QString body;
    QList<QString> tags;
    bool operator==(const Caller &) const = default;
};
OSTRANE_JSON_RECORD(Caller, display_name, filename, body, tags)

} // namespace codectest

using namespace codectest;
using namespace ostrane;

class TestJsonCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesAndRoundTrips();
    void refusesMalformed_data();
    void refusesMalformed();
    void optionalAbsentOrNullIsEmpty();
    void integersAreKeptApartFromFractions_data();
    void integersAreKeptApartFromFractions();
    void textsAreCappedWhereDecoded();
    void namesShowAsTheyRead_data();
    void namesShowAsTheyRead();
};

// Leaves out flag and the partner's logo_url and carries an unknown key, so it also covers absent
// optionals and ignored fields. Other tests search it for exact pieces of text; replace() does
// nothing when a piece is not found, so a change in spelling or spacing here can quietly turn
// those cases into the valid document.
static const QByteArray kGood = R"({"id":"t1","count":3,"ratio":0.5,"kind":"business","services":["hosted_pbx"],
    "partner":{"name":"P"},"others":[{"name":"A","logo_url":"https://x"}],"unknown":{"ignored":true}})";

void TestJsonCodec::decodesAndRoundTrips()
{
    const Outer outer = json::decodeBytes<Outer>(kGood);
    QCOMPARE(outer.id, QStringLiteral("t1"));
    QCOMPARE(outer.count, 3);
    QCOMPARE(outer.kind, Kind::business);
    QCOMPARE(outer.services, std::optional(QList<ServiceKind>{ServiceKind::hostedPbx}));
    // The outer parentheses keep the comma inside the braces from being read as a macro argument
    // separator.
    QCOMPARE(outer.partner, (Inner{QStringLiteral("P"), std::nullopt}));
    QCOMPARE(outer.others.at(0).logo_url, std::optional(QStringLiteral("https://x")));
    QVERIFY(!outer.flag);

    const QByteArray encoded = json::encodeBytes(outer);
    QVERIFY(!encoded.contains("flag")); // empty optionals are left out
    QVERIFY(!encoded.contains("unknown"));
    QVERIFY(encoded.contains("\"hosted_pbx\""));
    // Decoding the encoded bytes must give an equal record, which also covers fields not checked
    // one by one above, such as ratio.
    QCOMPARE(json::decodeBytes<Outer>(encoded), outer);
}

void TestJsonCodec::refusesMalformed_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("path");
    // replace() edits in place, so it works on a copy and kGood stays intact for the other rows.
    const auto replace = [](const char *from, const char *to) { return QByteArray(kGood).replace(from, to); };
    // The trailing comma goes too, so the document stays valid JSON and the error is about the
    // missing field.
    QTest::newRow("required missing") << replace(R"("id":"t1",)", "") << "id";
    QTest::newRow("required null") << replace(R"("id":"t1")", R"("id":null)") << "id";
    QTest::newRow("wrong type") << replace(R"("id":"t1")", R"("id":1)") << "id";
    QTest::newRow("unknown enum text") << replace(R"("business")", R"("Business")") << "kind";
    // The path gives the index within the list, counted from 0.
    QTest::newRow("enum by case name, not raw text") << replace(R"("hosted_pbx")", R"("hostedPbx")") << "services[0]";
    QTest::newRow("nested required null") << replace(R"({"name":"P"})", R"({"name":null})") << "partner.name";
    QTest::newRow("required object null") << replace(R"({"name":"P"})", "null") << "partner";
    QTest::newRow("list element") << replace(R"([{"name":"A")", R"([{"name":2)") << "others[0].name";
    // kGood has no flag, so one is inserted in front of the unknown key. Being optional excuses a
    // missing value, not one of the wrong type.
    QTest::newRow("optional of wrong type") << replace(R"("unknown")", R"("flag":"yes","unknown")") << "flag";
    // Here and in the next row the failure is at the top of the document, before any field, so the
    // path is empty.
    QTest::newRow("not json") << QByteArray("{\"id\":") << "";
    QTest::newRow("array for object") << QByteArray("[]") << "";
}

void TestJsonCodec::refusesMalformed()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    try {
        json::decodeBytes<Outer>(document);
        // Reached only if decoding wrongly succeeds; without it such a row would pass with nothing
        // checked.
        QFAIL("decoded");
    } catch (const DecodeError &e) {
        QCOMPARE(e.path(), path);
    }
}

void TestJsonCodec::optionalAbsentOrNullIsEmpty()
{
    const Outer a = json::decodeBytes<Outer>(QByteArray(kGood).replace(R"("services":["hosted_pbx"],)", ""));
    const Outer b = json::decodeBytes<Outer>(QByteArray(kGood).replace(R"(["hosted_pbx"])", "null"));
    const Outer c = json::decodeBytes<Outer>(QByteArray(kGood).replace(R"(["hosted_pbx"])", "[]"));
    QVERIFY(!a.services && !b.services);
    QCOMPARE(c.services, std::optional(QList<ServiceKind>{})); // an empty list is not an absent one
}

void TestJsonCodec::integersAreKeptApartFromFractions_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("integer");
    QTest::newRow("0") << QByteArray("0") << true;
    QTest::newRow("-7") << QByteArray("-7") << true;
    // 2^53 + 1 has no exact double, so it tests an integer that a double would change.
    QTest::newRow("9007199254740993") << QByteArray("9007199254740993") << true;
    // As the server's JSON decoders read them: a whole value is an integer however it is written.
    QTest::newRow("1.0") << QByteArray("1.0") << true;
    QTest::newRow("1e0") << QByteArray("1e0") << true;
    QTest::newRow("2.5") << QByteArray("2.5") << false;
    // Whole in value but too large for 64 bits, so it is refused for count and still accepted for
    // ratio.
    QTest::newRow("1e300") << QByteArray("1e300") << false;
    // One more than the largest qint64, 9223372036854775807.
    QTest::newRow("2^63") << QByteArray("9223372036854775808") << false;
}

void TestJsonCodec::integersAreKeptApartFromFractions()
{
    QFETCH(QByteArray, number);
    QFETCH(bool, integer);
    const QByteArray document = QByteArray(kGood).replace(R"("count":3)", "\"count\":" + number);
    bool decoded = true;
    try {
        // The record is discarded; only whether decoding throws matters.
        json::decodeBytes<Outer>(document);
    } catch (const DecodeError &) {
        decoded = false;
    }
    QCOMPARE(decoded, integer);
    // Every number is a valid double.
    QVERIFY(json::decodeBytes<Outer>(QByteArray(kGood).replace(R"("ratio":0.5)", "\"ratio\":" + number)).ratio
            == number.toDouble());
}

void TestJsonCodec::textsAreCappedWhereDecoded()
{
    const QString huge(100000, u'a');
    // A name's cut never splits a character made of two code units.
    const QString emojiAtTheCut = QString(498, u'b') + u"\U0001F600"_qs + huge;
    const QJsonObject wire{{u"display_name"_qs, emojiAtTheCut},
                           {u"filename"_qs, huge},
                           {u"body"_qs, huge},
                           {u"tags"_qs, QJsonArray{huge, u"short"_qs}}};
    const Caller caller = json::decode<Caller>(wire);
    // The emoji takes units 498 and 499, counted from 0. Keeping its first half would leave a
    // broken character, so the whole pair goes and the name ends as 498 letters and the ellipsis.
    QCOMPARE(caller.display_name, QString(498, u'b') + u'\u2026');
    // The ellipsis counts towards the limit: one letter fewer than the maximum, then the mark.
    const QString capped = QString(json::kMaxTextLength - 1, u'a') + u'\u2026';
    QCOMPARE(caller.filename, std::optional(capped));
    QCOMPARE(caller.body, capped);
    // Each list element is capped on its own, so the short one is untouched.
    QCOMPARE(caller.tags, (QList<QString>{capped, u"short"_qs}));

    // A name at the limit, and ordinary texts, stay as they are.
    const QString fits(json::kMaxNameLength, u'c');
    // A name of exactly the maximum length is not cut; shortening starts one unit above it.
    QCOMPARE(json::decode<Inner>(QJsonObject{{u"name"_qs, fits}}).name, fits);
    QCOMPARE(json::decodeBytes<Outer>(kGood).partner.name, u"P"_qs);
}

void TestJsonCodec::namesShowAsTheyRead_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << u"Priya Shah"_qs << u"Priya Shah"_qs;
    // Letters that read right to left are kept; what the rows below remove are invisible direction
    // controls.
    QTest::newRow("right-to-left letters") << u"\u05D3\u05E0\u05D4 Levi"_qs << u"\u05D3\u05E0\u05D4 Levi"_qs;
    // The override would turn the rest of the caller's line around.
    QTest::newRow("override") << u"\u202Egnp.exe Ann"_qs << u"gnp.exe Ann"_qs;
    QTest::newRow("embedding and pop") << u"\u202BAnn\u202C Lee"_qs << u"Ann Lee"_qs;
    QTest::newRow("isolates") << u"\u2067Ann\u2069 \u2068Lee\u2069"_qs << u"Ann Lee"_qs;
    // The bell and escape characters vanish without leaving a space, and the "[31m" after them
    // stays as ordinary text.
    QTest::newRow("bell and escape") << u"Ann\u0007\u001B[31m Lee"_qs << u"Ann[31m Lee"_qs;
    // Line breaks, tabs and U+2028 separate words, so each becomes a space; dropping them would
    // run the words together.
    QTest::newRow("line breaks and tabs") << u"Ann\nLee\tSales\u2028Desk"_qs << u"Ann Lee Sales Desk"_qs;
    // U+0085 is a next-line control and gives a space, while U+009B at the end leaves nothing
    // behind.
    QTest::newRow("C1 control") << u"Ann\u0085Lee\u009B"_qs << u"Ann Lee"_qs;
}

void TestJsonCodec::namesShowAsTheyRead()
{
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    // The same text goes into a name and a body to show that only the name is cleaned. The
    // optional filename can be left out.
    const Caller caller =
        json::decode<Caller>(QJsonObject{{u"display_name"_qs, sent}, {u"body"_qs, sent}, {u"tags"_qs, QJsonArray{}}});
    QCOMPARE(caller.display_name, shown);
    // A text that is not a name keeps what was written, line breaks and all.
    QCOMPARE(caller.body, sent);
}

OSTRANE_TEST_MAIN(TestJsonCodec)
#include "tst_JsonCodec.moc"
