/*
 * Checks how a JSON value of unknown kind is read, compared and written, and how a multipart form
 * becomes bytes. Reading goes from bytes through json::decodeBytes, writing through
 * JSONValue::encodeObject, and the expected values rely on an equality that keeps integers and
 * fractions apart. The form rows fix the boundary to "B" so that whole bodies can be compared byte
 * for byte; generated boundaries differ on each call and are tested separately.
 */
#include "foundation/api/JSONValue.h"
#include "foundation/api/MultipartForm.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QTest>

using namespace ostrane;

class TestJSONValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsKinds_data();
    void readsKinds();
    void equalityTellsKindsApart();
    void writesBareValues();
    void refusesNonFiniteNumbers();
    void multipartBody_data();
    void multipartBody();
    void boundaryIsUpperCaseUuid();
};

void TestJSONValue::readsKinds_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<JSONValue>("expected");

    // Each value is wrapped in a one-element array because readsKinds decodes a list and takes its
    // first element.
    QTest::newRow("true") << QByteArray("[true]") << JSONValue(true);
    QTest::newRow("integer") << QByteArray("[1]") << JSONValue(1);
    // The value decides the kind, not the spelling: 1.0 in the text is whole, so it is read as an
    // integer.
    QTest::newRow("integer written 1.0") << QByteArray("[1.0]") << JSONValue(1);
    QTest::newRow("number") << QByteArray("[1.5]") << JSONValue(1.5);
    // Whole, but far above the largest 64-bit integer (about 9.22e18), so it stays a
    // floating-point number.
    QTest::newRow("beyond 64 bits") << QByteArray("[1e30]") << JSONValue(1e30);
    QTest::newRow("digits as text") << QByteArray("[\"1\"]") << JSONValue(u"1"_qs);
    QTest::newRow("null") << QByteArray("[null]") << JSONValue();
    QTest::newRow("empty object") << QByteArray("[{}]") << JSONValue(JSONObject());
    QTest::newRow("mixed list") << QByteArray("[[1,\"a\",null,true]]")
                                << JSONValue(JSONArray{JSONValue(1), JSONValue(u"a"_qs), JSONValue(), JSONValue(true)});
    QTest::newRow("nested object") << QByteArray("[{\"a\":{\"b\":[2.5]}}]")
                                   << JSONValue(
                                          JSONObject{{u"a"_qs, JSONObject{{u"b"_qs, JSONArray{JSONValue(2.5)}}}}});
}

void TestJSONValue::readsKinds()
{
    QFETCH(QByteArray, json);
    QFETCH(JSONValue, expected);
    // The decoded list is a temporary that dies at the end of this statement, so the element is
    // copied, not held by reference.
    const JSONValue value = json::decodeBytes<QList<JSONValue>>(json).constFirst();
    QCOMPARE(value.kind(), expected.kind());
    QVERIFY(value == expected);
}

void TestJSONValue::equalityTellsKindsApart()
{
    // In C++ the argument's type picks the kind, so 1.0 makes a fraction here although the same
    // text in JSON is read as an integer.
    QVERIFY(!(JSONValue(1) == JSONValue(1.0)));
    QVERIFY(!(JSONValue(u"1"_qs) == JSONValue(1)));
    QVERIFY(!(JSONValue(false) == JSONValue()));
    QVERIFY(JSONValue(JSONArray{JSONValue(1), JSONValue(2)}) == JSONValue(JSONArray{JSONValue(1), JSONValue(2)}));
    QVERIFY(!(JSONValue(JSONArray{JSONValue(1), JSONValue(2)}) == JSONValue(JSONArray{JSONValue(2), JSONValue(1)})));
    QVERIFY(!(JSONValue(JSONObject{{u"a"_qs, 1}}) == JSONValue(JSONObject{{u"a"_qs, 1}, {u"b"_qs, 1}})));
}

void TestJSONValue::writesBareValues()
{
    // The count is 2^53 + 1, which a double would round to 9007199254740992, so it must be written
    // from the integer. Keys come out sorted, whatever order they are given in, and a null value
    // is written as null, not left out.
    const JSONObject body{{u"name"_qs, u"Ann"_qs},
                          {u"count"_qs, qint64(9007199254740993)},
                          {u"ratio"_qs, 0.25},
                          {u"note"_qs, JSONValue()},
                          {u"tags"_qs, JSONArray{JSONValue(true)}}};
    QCOMPARE(JSONValue::encodeObject(body),
             QByteArray(R"({"count":9007199254740993,"name":"Ann","note":null,"ratio":0.25,"tags":[true]})"));
}

void TestJSONValue::refusesNonFiniteNumbers()
{
    // JSON has no notation for infinity. It is nested in an array here, so the check has to reach
    // inside containers.
    const JSONObject body{{u"x"_qs, JSONArray{JSONValue(std::numeric_limits<double>::infinity())}}};
    QVERIFY_THROWS_EXCEPTION(ValidationError, JSONValue::encodeObject(body));
}

void TestJSONValue::multipartBody_data()
{
    QTest::addColumn<MultipartForm>("form");
    QTest::addColumn<QByteArray>("body");

    // With no fields or files, only the closing boundary line remains.
    QTest::newRow("nothing") << MultipartForm{{}, {}, u"B"_qs} << QByteArray("--B--\r\n");
    QTest::newRow("field then two files")
        << MultipartForm{{{u"text"_qs, u"line one\nline two"_qs}},
                         {{u"image"_qs, u"a.jpg"_qs, u"image/jpeg"_qs, QByteArray("\xff\xd8")},
                          {u"image"_qs, u"b.png"_qs, u"image/png"_qs, QByteArray("PNG")}},
                         u"B"_qs}
        << QByteArray("--B\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\nline one\nline two\r\n"
                      "--B\r\nContent-Disposition: form-data; name=\"image\"; filename=\"a.jpg\"\r\n"
                      "Content-Type: image/jpeg\r\n\r\n\xff\xd8\r\n"
                      "--B\r\nContent-Disposition: form-data; name=\"image\"; filename=\"b.png\"\r\n"
                      "Content-Type: image/png\r\n\r\nPNG\r\n"
                      "--B--\r\n");
    // In names, a double quote becomes an apostrophe and line breaks are dropped, since either
    // would end the quoted header value early: "x\r\ny\nz\r.txt" becomes "xyz.txt". The empty file
    // still gets its headers, the blank line and the closing line break.
    QTest::newRow("quotes and line breaks cleaned")
        << MultipartForm{{{u"a\"b"_qs, u"v"_qs}}, {{u"f"_qs, u"x\r\ny\nz\r.txt"_qs, u"text/plain"_qs, {}}}, u"B"_qs}
        << QByteArray("--B\r\nContent-Disposition: form-data; name=\"a'b\"\r\n\r\nv\r\n"
                      "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"xyz.txt\"\r\n"
                      "Content-Type: text/plain\r\n\r\n\r\n"
                      "--B--\r\n");
}

void TestJSONValue::multipartBody()
{
    QFETCH(MultipartForm, form);
    QFETCH(QByteArray, body);
    QCOMPARE(form.body(), body);
}

void TestJSONValue::boundaryIsUpperCaseUuid()
{
    const QString boundary = MultipartForm::newBoundary();
    QVERIFY(boundary.startsWith(u"Dunmarra-"));
    // The prefix is 9 characters long, hyphen included.
    const QString uuid = boundary.mid(9);
    // 32 hex digits and 4 hyphens; a UUID written with braces would have 38.
    QCOMPARE(uuid.size(), 36);
    QCOMPARE(uuid, uuid.toUpper());
    // fromString returns a null UUID for text it cannot parse.
    QVERIFY(!QUuid::fromString(uuid).isNull());
    QVERIFY(MultipartForm::newBoundary() != boundary);
}

OSTRANE_TEST_MAIN(TestJSONValue)
#include "tst_JSONValue.moc"
