/*
 * Exercises small core helpers for path encoding, cancellation, change detection, bundle settings,
 * an in-memory keychain and text handling. Qt Test calls a slot ending in _data first, then runs
 * the slot of the same name once for each row it added. QFETCH finds a column by its name and
 * type, so the strings and types in addColumn must match those in the test slot. Each test builds
 * its own objects, so no slot depends on what another left behind.
 */
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/BundleInfo.h"
#include "foundation/core/CancellationToken.h"
#include "foundation/core/FirstCharacters.h"
#include "foundation/core/JoinedLine.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/keychain/MemoryKeychain.h"

#include "support/Await.h"
#include "support/TestRegistry.h"
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

class TestCoreHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathSegmentEncodesOneSegment_data();
    void pathSegmentEncodesOneSegment();
    void pathSegmentRefusesNonSegments();
    void cancellationRunsCallbacksOnce();
    void assignIfChangedReportsRealChanges();
    void bundleInfoReadsItsFile();
    void linkDomainFallsBackOnlyWhenEmpty_data();
    void linkDomainFallsBackOnlyWhenEmpty();
    void memoryKeychainFailsOnRequest();
    void joinedLineLeavesEmptyPartsOut_data();
    void joinedLineLeavesEmptyPartsOut();
    void hasLetterReadsCodePoints_data();
    void hasLetterReadsCodePoints();
    void firstCharactersKeepsWholeCharacters_data();
    void firstCharactersKeepsWholeCharacters();
};

void TestCoreHelpers::pathSegmentEncodesOneSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("segment");
    QTest::newRow("plain") << "abc-123_X.y~"
                           << "abc-123_X.y~";
    QTest::newRow("slash") << "a/b"
                           << "a%2Fb";
    // Dots need no escaping in a URL, so the encoded slash alone keeps this id from becoming two
    // segments, the first of which would climb a level.
    QTest::newRow("traversal") << "../me"
                               << "..%2Fme";
    QTest::newRow("query and fragment") << "a?b#c"
                                        << "a%3Fb%23c";
    // The percent sign is itself encoded, so an id that already looks escaped comes back unchanged
    // after one decoding: %252F decodes to %2F, not to a slash.
    QTest::newRow("percent") << "%2F"
                             << "%252F";
    // Bytes are escaped after conversion to UTF-8, so é gives two escapes, C3 and A9. The space
    // becomes %20, because a plus sign stands for a space only in form data.
    QTest::newRow("space and unicode") << QStringLiteral("é x") << "%C3%A9%20x";
}

void TestCoreHelpers::pathSegmentEncodesOneSegment()
{
    QFETCH(QString, id);
    QFETCH(QString, segment);
    QCOMPARE(pathSegment(id), segment);
}

void TestCoreHelpers::pathSegmentRefusesNonSegments()
{
    // Escaping cannot help these three: an empty id leaves no segment, and a URL resolver treats
    // one or two dots as a step in the path. They throw instead of returning text.
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")})
        QVERIFY_THROWS_EXCEPTION(ValidationError, pathSegment(id));
}

void TestCoreHelpers::cancellationRunsCallbacksOnce()
{
    CancellationToken token;
    int calls = 0;
    token.onCancel([&] { ++calls; });
    token.throwIfCancelled();
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a copy is what is tested
    const CancellationToken copy = token;
    // The callback was registered on token but the cancel goes through a const copy, so both must
    // share one state. The second cancel finds it already cancelled and leaves calls at 1.
    copy.cancel();
    copy.cancel();
    QCOMPARE(calls, 1);
    QVERIFY(token.isCancelled());
    QVERIFY_THROWS_EXCEPTION(CancelledError, token.throwIfCancelled());
    token.onCancel([&] { ++calls; }); // already cancelled: runs at once
    QCOMPARE(calls, 2);
}

void TestCoreHelpers::assignIfChangedReportsRealChanges()
{
    // The result says whether the stored value differs after the call: empty to empty is false,
    // empty to "a" is true, "a" to "a" is false.
    std::optional<QString> value;
    QVERIFY(!assignIfChanged(value, std::optional<QString>()));
    QVERIFY(assignIfChanged(value, std::optional(QStringLiteral("a"))));
    QVERIFY(!assignIfChanged(value, std::optional(QStringLiteral("a"))));
    QCOMPARE(value, std::optional(QStringLiteral("a")));
}

void TestCoreHelpers::bundleInfoReadsItsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ostrane-bundle.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Inside the raw string, \n is a JSON escape that the parser turns into a line break. The
    // address therefore has a blank in front and two blank characters behind, and apiBaseURL()
    // must return it without them.
    file.write(R"({"APIBaseURL":" https://api.example.test/v1 \n","CFBundleVersion":7,"LinkDomain":"example.test"})");
    // Closing flushes the buffered bytes; without it fromFile could read an empty or partial file.
    file.close();

    const BundleInfo info = BundleInfo::fromFile(path);
    QCOMPARE(info.apiBaseURL(), QStringLiteral("https://api.example.test/v1"));
    QCOMPARE(info.bundleVersion(), QString()); // not text
    QCOMPARE(info.text(QStringLiteral("LinkDomain")), QStringLiteral("example.test"));
    // None of the keys written above holds this text, so it comes from BundleInfo itself.
    QCOMPARE(info.reverseDomain(), QStringLiteral("app.ostrane"));
    // A file that does not exist gives empty settings rather than an exception.
    QCOMPARE(BundleInfo::fromFile(dir.filePath(QStringLiteral("missing.json"))).apiBaseURL(), QString());
}

void TestCoreHelpers::linkDomainFallsBackOnlyWhenEmpty_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("domain");
    QTest::newRow("text") << QJsonValue(QStringLiteral("example.test")) << QStringLiteral("example.test");
    // Only an empty text triggers the default. Blanks are not trimmed here, unlike the address
    // read by apiBaseURL().
    QTest::newRow("blanks kept") << QJsonValue(QStringLiteral("  ")) << QStringLiteral("  ");
    QTest::newRow("empty") << QJsonValue(QString()) << BundleInfo::defaultLinkDomain();
    QTest::newRow("number") << QJsonValue(3) << BundleInfo::defaultLinkDomain();
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << BundleInfo::defaultLinkDomain();
}

void TestCoreHelpers::linkDomainFallsBackOnlyWhenEmpty()
{
    QFETCH(QJsonValue, value);
    QJsonObject keys;
    // Undefined stands for a key that is absent, so the "missing" row hands BundleInfo an empty
    // object.
    if (!value.isUndefined())
        keys.insert(QStringLiteral("LinkDomain"), value);
    QFETCH(QString, domain);
    QCOMPARE(BundleInfo(keys).linkDomain(), domain);
}

void TestCoreHelpers::memoryKeychainFailsOnRequest()
{
    MemoryKeychain keychain;
    const KeychainItem item = keychainBaseQuery(QStringLiteral("app.ostrane.session"));
    test::await(keychain.write(item, "secret"));
    QCOMPARE(test::await(keychain.read(item)), std::optional(QByteArray("secret")));
    // The failure is armed for one operation only: the next remove throws and leaves the item in
    // place, and the remove after that succeeds.
    keychain.failNext(QStringLiteral("locked"));
    QVERIFY_THROWS_EXCEPTION(KeychainError, test::await(keychain.remove(item)));
    QVERIFY(keychain.contains(item));
    test::await(keychain.remove(item));
    // Reading an absent item gives an empty optional, not a KeychainError.
    QCOMPARE(test::await(keychain.read(item)), std::nullopt);
}

void TestCoreHelpers::joinedLineLeavesEmptyPartsOut_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("line");
    // Pieces match parts one to one, with an empty string where a part is empty, so an index means
    // the same in both lists. A piece carries the dot in front only if some earlier part had text.
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("all present") << QStringList{u"Sales"_qs, u"waiting 0:42"_qs, u"1 callback"_qs}
                                 << u"Sales · waiting 0:42 · 1 callback"_qs
                                 << QStringList{u"Sales"_qs, u"· waiting 0:42"_qs, u"· 1 callback"_qs};
    QTest::newRow("first empty") << QStringList{QString(), u"08:32"_qs} << u"08:32"_qs
                                 << QStringList{QString(), u"08:32"_qs};
    // The dot belongs to the later piece, so dropping the middle part leaves one separator instead
    // of two.
    QTest::newRow("middle empty") << QStringList{u"9:12 AM"_qs, QString(), u"0:24"_qs} << u"9:12 AM · 0:24"_qs
                                  << QStringList{u"9:12 AM"_qs, QString(), u"· 0:24"_qs};
    QTest::newRow("last empty") << QStringList{u"9:12 AM"_qs, QString()} << u"9:12 AM"_qs
                                << QStringList{u"9:12 AM"_qs, QString()};
    QTest::newRow("all empty") << QStringList{QString(), QString()} << QString() << QStringList{QString(), QString()};
    QTest::newRow("no parts") << QStringList{} << QString() << QStringList{};
    QTest::newRow("a blank part counts as empty")
        << QStringList{u" "_qs, u"a"_qs, u"\t"_qs} << u"a"_qs << QStringList{QString(), u"a"_qs, QString()};
}

void TestCoreHelpers::joinedLineLeavesEmptyPartsOut()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, line);
    QFETCH(QStringList, pieces);
    QCOMPARE(JoinedLine::join(parts), line);
    QCOMPARE(JoinedLine::pieces(parts), pieces);
    // Empty pieces leave doubled spaces when joined, as in "9:12 AM", "", "· 0:24". simplified()
    // collapses them, so both forms can be compared as the same line.
    QCOMPARE(JoinedLine::pieces(parts).join(u' ').simplified(), line.simplified());
}

void TestCoreHelpers::hasLetterReadsCodePoints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("letter");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("a number") << u"+1 (480) 555-0123"_qs << false;
    // Arabic-Indic digits are numbers in Unicode, so being outside ASCII is not enough to count as
    // a letter.
    QTest::newRow("digits of another script") << u"\u0663\u0664"_qs << false;
    QTest::newRow("latin") << u"555 Ana"_qs << true;
    QTest::newRow("accented") << u"\u00C9"_qs << true;
    // A surrogate pair is no letter QChar by QChar; its code point is.
    QTest::newRow("ideograph outside the basic plane") << u"\U00020BB7"_qs << true;
    QTest::newRow("capital outside the basic plane") << u"\U00010400"_qs << true;
    // This is a surrogate pair too, but its code point is a symbol, so finding a pair does not
    // prove a letter.
    QTest::newRow("emoji") << u"\U0001F600"_qs << false;
}

void TestCoreHelpers::hasLetterReadsCodePoints()
{
    QFETCH(QString, text);
    QFETCH(bool, letter);
    QCOMPARE(hasLetter(text), letter);
}

OSTRANE_TEST_MAIN(TestCoreHelpers)
void TestCoreHelpers::firstCharactersKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    // The count is in characters as a reader sees them, not in QChar units.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    const QString accented = u"e\u0301"_qs;
    // Three emoji of two units each and two joiners make 8 units, yet count as one character.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_qs;
    // One letter and 300 combining accents: 301 units, still one character.
    const QString marks = u"a"_qs + QString(300, QChar(0x0301));
    QTest::newRow("shorter than the count") << u"abc"_qs << 5 << u"abc"_qs;
    QTest::newRow("exactly the count") << u"abc"_qs << 3 << u"abc"_qs;
    QTest::newRow("none") << u"abc"_qs << 0 << QString();
    QTest::newRow("an accent stays with its letter") << accented.repeated(3) << 2 << accented.repeated(2);
    QTest::newRow("a family is one character") << family + u"x"_qs << 1 << family;
    // One character longer than the first head the count reads: its end lies further on.
    QTest::newRow("a character past the first head") << marks + u"b"_qs << 1 << marks;
    QTest::newRow("the count's end past the first head") << marks + u"bc"_qs << 2 << marks + u"b"_qs;
    // The input is 1,000,000 units long, while the answer needs only the first 12.
    QTest::newRow("a megabyte cut to a few") << u"0123456789"_qs.repeated(100000) << 12 << u"012345678901"_qs;
    // A pair of flags read from the start: the head must not split the second one.
    QTest::newRow("flags") << u"\U0001F1E8\U0001F1E6"_qs.repeated(40) << 20 << u"\U0001F1E8\U0001F1E6"_qs.repeated(20);
}

void TestCoreHelpers::firstCharactersKeepsWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(firstCharacters(text, count), expected);
}

#include "tst_CoreHelpers.moc"
