/*
 * Checks JSON written in the order in which members are declared, through nested records and
 * lists, and that the text decodes back to an equal value. Optionals without a value are left out.
 */
#include "foundation/json/OrderedJson.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace orderedtest {

// The first member sorts after the second by name, so output in alphabetical order would not
// match.
struct Leaf {
    QString zeta;
    std::optional<double> alpha;
    bool operator==(const Leaf &) const = default;
};
OSTRANE_JSON_RECORD(Leaf, zeta, alpha)

struct Tree {
    qint64 size = 0;
    std::optional<Leaf> single;
    QList<Leaf> leaves;
    std::optional<QString> note;
    QJsonObject extra;
    bool operator==(const Tree &) const = default;
};
OSTRANE_JSON_RECORD(Tree, size, single, leaves, note, extra)

} // namespace orderedtest

using namespace orderedtest;
using namespace ostrane;

class TestOrderedJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesDeclarationOrder();
};

void TestOrderedJson::writesDeclarationOrder()
{
    const Tree tree{.size = 3,
                    .single = Leaf{.zeta = u"\"quoted\" é"_qs},
                    .leaves = {Leaf{.zeta = u"a"_qs, .alpha = 0.5}, Leaf{.zeta = u"b"_qs, .alpha = 2}},
                    .extra = QJsonObject{{u"y"_qs, 1}, {u"x"_qs, true}}};
    const QByteArray text = json::encodeOrderedBytes(tree);
    // The plain QJsonObject in extra has its own sorted order, x before y. The é is expected as
    // its two UTF-8 bytes, not as an escape.
    const QByteArray expected = "{\"size\":3,\"single\":{\"zeta\":\"\\\"quoted\\\" \xc3\xa9\"},"
                                "\"leaves\":[{\"zeta\":\"a\",\"alpha\":0.5},{\"zeta\":\"b\",\"alpha\":2}],"
                                "\"extra\":{\"x\":true,\"y\":1}}";
    QCOMPARE(text, expected);
    QCOMPARE(json::decodeBytes<Tree>(text), tree);
    QCOMPARE(json::encodeOrderedBytes(QList<Leaf>{}), QByteArray("[]"));
}

OSTRANE_TEST_MAIN(TestOrderedJson)
#include "tst_OrderedJson.moc"
