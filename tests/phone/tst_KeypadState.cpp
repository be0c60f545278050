/*
 * Exercises the keypad's state without a window. A key enters through press or type, is added to
 * the sent text and then goes to the send callback; type also reports whether it took the key.
 * Each test builds its own keypad, and the last one uses a coordinator in place of the callback.
 */
#include "phone/keypad/KeypadState.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QTest>

using namespace ostrane;

/// The keypad's keys: what a click and a typed key send, and what typing leaves to the window.
class TestKeypadState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysInDisplayOrder() { QCOMPARE(KeypadState::keys().join(QString()), QStringLiteral("123456789*0#")); }

    void pressAppendsThenSends()
    {
        KeypadState keypad;
        // With no key sent yet the line is a single space, not an empty string.
        QCOMPARE(keypad.sentLine(), QStringLiteral(" "));
        QStringList seen;
        // The callback notes what sent() holds at the moment of sending. "4#|#" therefore shows
        // that the key was added before it went out.
        keypad.setSend([&](const QString &key) { seen << keypad.sent() + u'|' + key; });
        keypad.press(QStringLiteral("4"));
        keypad.press(QStringLiteral("#"));
        QCOMPARE(seen, (QStringList{QStringLiteral("4|4"), QStringLiteral("4#|#")}));
        QCOMPARE(keypad.sentLine(), QStringLiteral("4#"));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("taken");
        QTest::newRow("digit") << QStringLiteral("7") << false << true;
        QTest::newRow("star, typed with shift") << QStringLiteral("*") << false << true;
        QTest::newRow("hash") << QStringLiteral("#") << false << true;
        // The same digit is taken when first pressed. Taking repeats as well would send it again
        // and again while the key is held.
        QTest::newRow("held digit repeats") << QStringLiteral("7") << true << false;
        QTest::newRow("letter") << QStringLiteral("a") << false << false;
        QTest::newRow("plus") << QStringLiteral("+") << false << false;
        QTest::newRow("space") << QStringLiteral(" ") << false << false;
        // Return arrives with text of its own, so it has to be refused for not being a keypad key;
        // a lone modifier has no text at all.
        QTest::newRow("return") << QStringLiteral("\r") << false << false;
        QTest::newRow("no text (a modifier)") << QString() << false << false;
    }

    void typing()
    {
        QFETCH(QString, text);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, taken);
        KeypadState keypad;
        int sends = 0;
        keypad.setSend([&](const QString &) { ++sends; });
        QCOMPARE(keypad.type(text, autoRepeat), taken);
        // A refused key leaves no trace: nothing is added and nothing is sent.
        QCOMPARE(keypad.sent(), taken ? text : QString());
        QCOMPARE(sends, taken ? 1 : 0);
    }

    void keysOfACallWithoutMediaStillShow()
    {
        // The coordinator sends nothing for a call it has no media for; the line still grows.
        test::CoordinatorFixture calls(true);
        // Declared after the fixture and so destroyed before it, which keeps the plain coordinator
        // pointer valid for the keypad's whole life.
        KeypadState keypad;
        keypad.setCoordinator(calls.coordinator.get());
        keypad.setCallId(QStringLiteral("no-such-call"));
        keypad.press(QStringLiteral("1"));
        QVERIFY(keypad.type(QStringLiteral("2"), false));
        QCOMPARE(keypad.sent(), QStringLiteral("12"));
    }
};

OSTRANE_TEST_MAIN(TestKeypadState)
#include "tst_KeypadState.moc"
