// One running application per user, on two connections to the run's private session bus: the
// first start owns the name, a later one hands its arguments over.

#include "platform/instance/SingleInstance.h"
#include "support/TestRegistry.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace ostrane;

namespace {

/// A connection of its own, as a second process would have.
QDBusConnection connection(const QString &label)
{
    // The random suffix matters: connectToBus() returns the existing connection when a name is
    // already in use, and two instances would then share one bus identity.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         label + QUuid::createUuid().toString(QUuid::Id128));
}

QString uniqueName()
{
    // A fresh name per test keeps an owner from another test out of the way. The random part
    // follows "Instance", so the last element never starts with a digit, which a bus name does not
    // allow.
    return QStringLiteral("app.ostrane.test.Instance") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesFromTheNamespace_data()
    {
        QTest::addColumn<QString>("reverseDomain");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("default") << u"app.ostrane"_qs << u"app.ostrane"_qs << u"/app/ostrane"_qs;
        // A dash is legal in a bus name but not in an object path, so only the path turns it into
        // an underscore.
        QTest::newRow("dash") << u"com.example-maker.phone"_qs << u"com.example-maker.phone"_qs
                              << u"/com/example_maker/phone"_qs;
        // A well-known bus name needs at least two elements, so a single one gives an empty name.
        QTest::newRow("one element") << u"ostrane"_qs << QString() << QString();
        QTest::newRow("digit first") << u"app.1phone"_qs << QString() << QString();
        QTest::newRow("slash") << u"app.ostrane/x"_qs << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void namesFromTheNamespace()
    {
        QFETCH(QString, reverseDomain);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(SingleInstance::busName(reverseDomain), name);
        if (!name.isEmpty())
            QCOMPARE(SingleInstance::objectPath(name), path);
    }

    void aSecondStartHandsItsLinkOver()
    {
        const QString name = uniqueName();
        SingleInstance first(connection(u"first"_qs), name);
        QCOMPARE(first.claim(), SingleInstance::Claim::first);
        QSignalSpy opened(&first, &SingleInstance::opened);

        SingleInstance second(connection(u"second"_qs), name);
        QCOMPARE(second.claim(), SingleInstance::Claim::running);
        QVERIFY(second.handOver({u"tel:+15550101234"_qs}));
        QTRY_COMPARE(opened.size(), 1);
        // The first index picks the emission, the second the signal's argument.
        QCOMPARE(opened.at(0).at(0).toStringList(), QStringList{u"tel:+15550101234"_qs});

        // Without arguments it only asks the running start to come forward.
        QVERIFY(second.handOver({}));
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.at(1).at(0).toStringList(), QStringList());
    }

    void handedOverArgumentsAreBounded()
    {
        const QString name = uniqueName();
        SingleInstance first(connection(u"first"_qs), name);
        QCOMPARE(first.claim(), SingleInstance::Claim::first);
        QSignalSpy opened(&first, &SingleInstance::opened);

        // The list holds maxArguments + 3 entries. Without the one that is a character too long,
        // maxArguments + 2 remain and are cut to maxArguments. Cutting first and dropping
        // afterwards would leave one too few, which the size check below would catch.
        QStringList arguments{u"tel:1"_qs, QString(SingleInstance::maxArgumentLength + 1, u'9'), u"tel:2"_qs};
        for (int i = 0; i < SingleInstance::maxArguments; ++i)
            arguments.append(u"tel:3"_qs);
        SingleInstance second(connection(u"second"_qs), name);
        QVERIFY(second.handOver(arguments));
        QTRY_COMPARE(opened.size(), 1);
        const QStringList taken = opened.at(0).at(0).toStringList();
        QCOMPARE(taken.size(), SingleInstance::maxArguments);
        QCOMPARE(taken.mid(0, 3), (QStringList{u"tel:1"_qs, u"tel:2"_qs, u"tel:3"_qs}));
    }

    void nobodyToHandOverTo()
    {
        const QString name = uniqueName();
        SingleInstance later(connection(u"later"_qs), name);
        // Has to be set before the call that warns; the test also fails if the warning never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"did not take the request"_qs));
        QVERIFY(!later.handOver({u"tel:1"_qs}));

        // Claim::alone covers both ways of having no name to own: a connection that is not open,
        // and a namespace that gives an empty bus name.
        SingleInstance busless(QDBusConnection(u"no-such-connection"_qs), name);
        QCOMPARE(busless.claim(), SingleInstance::Claim::alone);
        SingleInstance nameless(connection(u"nameless"_qs), SingleInstance::busName(u"ostrane"_qs));
        QCOMPARE(nameless.claim(), SingleInstance::Claim::alone);
    }

    void theNameIsFreeAgainAfterTheFirstEnds()
    {
        const QString name = uniqueName();
        {
            // The inner scope ends the first instance while its named connection is not closed by
            // this test, so the name has to be given up by the instance itself.
            SingleInstance first(connection(u"first"_qs), name);
            QCOMPARE(first.claim(), SingleInstance::Claim::first);
        }
        SingleInstance next(connection(u"next"_qs), name);
        QCOMPARE(next.claim(), SingleInstance::Claim::first);
    }
};

OSTRANE_TEST_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
