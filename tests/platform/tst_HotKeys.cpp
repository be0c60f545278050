// The global hot keys on the test run's X server: real grabs, real key presses (xdotool sends
// them through the server), and a second X client that holds a key first.

#include "platform/hotkeys/HotKeys.h"
#include "platform/hotkeys/X11KeyGrabs.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

using namespace ostrane;
using Action = HotKeys::Action;

namespace {

/// Presses keys on the X server as a person would ("ctrl+super+a").
void press(const QString &keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    QVERIFY(xdotool.waitForFinished(10000));
    QCOMPARE(xdotool.exitCode(), 0);
}

/// Another program on the same display.
struct OtherClient {
    OtherClient()
        : connection(xcb_connect(nullptr, nullptr))
        , grabs(std::make_unique<X11KeyGrabs>(connection))
    {
    }
    ~OtherClient()
    {
        grabs.reset();
        xcb_disconnect(connection);
    }
    xcb_connection_t *connection;
    std::unique_ptr<X11KeyGrabs> grabs;
};

} // namespace

class TestHotKeys : public QObject
{
    Q_OBJECT

public:
    /// The X display of the run when there is one: these tests need real grabs, not the
    /// offscreen platform of the other tests.
    static void initMain()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "xcb");
    }

private Q_SLOTS:
    void init()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs an X display and xdotool");
        m_keys = std::make_unique<HotKeys>(X11KeyGrabs::forApplication());
        QVERIFY(m_keys->available());
        m_performed.clear();
        m_keys->setPerform([this](Action action) { m_performed.append(action); });
    }

    void cleanup() { m_keys.reset(); }

    void pressesReachPerform_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("capsLock");
        QTest::addColumn<Action>("action");
        QTest::newRow("answer") << u"ctrl+super+a"_qs << false << Action::answer;
        QTest::newRow("decline") << u"ctrl+super+x"_qs << false << Action::decline;
        QTest::newRow("hang up") << u"ctrl+super+h"_qs << false << Action::hangUp;
        QTest::newRow("dial") << u"ctrl+super+8"_qs << false << Action::dial;
        QTest::newRow("with Caps Lock on") << u"ctrl+super+a"_qs << true << Action::answer;
    }

    void pressesReachPerform()
    {
        QFETCH(QString, keys);
        QFETCH(bool, capsLock);
        QFETCH(Action, action);
        m_keys->setOn(true);
        QCOMPARE(m_keys->registered(), HotKeys::allActions());
        QCOMPARE(m_keys->problem(), QString());
        if (capsLock)
            press(u"Caps_Lock"_qs);
        press(keys);
        if (capsLock)
            press(u"Caps_Lock"_qs);
        QTRY_COMPARE(m_performed, QList<Action>{action});
        // Without Super it is no hot key: the key goes where it would have gone.
        press(u"ctrl+a"_qs);
        // A key that is no hot key goes to the window in front: nothing reaches this program to wait on.
        test::quietPeriod(200);
        QCOMPARE(m_performed.size(), 1);
    }

    void aKeyHeldByAnotherProgram()
    {
        OtherClient other;
        QCOMPARE(other.grabs->grab(7, HotKeys::chord(Action::decline).keysym), X11KeyGrabs::Outcome::grabbed);
        m_keys->setOn(true);
        QCOMPARE(m_keys->registered(), (QList<Action>{Action::answer, Action::hangUp, Action::dial}));
        QCOMPARE(m_keys->problem(), u"Ctrl+Super+X is already used by another program."_qs);

        press(u"ctrl+super+x"_qs);
        press(u"ctrl+super+h"_qs);
        QTRY_COMPARE(m_performed, QList<Action>{Action::hangUp});

        // Once the other program lets go, the next turn on takes every key.
        other.grabs->release(7);
        m_keys->setOn(false);
        QCOMPARE(m_keys->problem(), QString());
        m_keys->setOn(true);
        QCOMPARE(m_keys->registered(), HotKeys::allActions());
        QCOMPARE(m_keys->problem(), QString());
    }

    void onAndOffGrabAndRelease()
    {
        m_keys->setOn(true);
        m_keys->setOn(true);
        QCOMPARE(m_keys->registered(), HotKeys::allActions());
        {
            OtherClient other;
            QCOMPARE(other.grabs->grab(1, HotKeys::chord(Action::answer).keysym), X11KeyGrabs::Outcome::taken);
        }
        m_keys->setOn(false);
        QVERIFY(m_keys->registered().isEmpty());
        OtherClient other;
        QCOMPARE(other.grabs->grab(1, HotKeys::chord(Action::answer).keysym), X11KeyGrabs::Outcome::grabbed);
        press(u"ctrl+super+a"_qs);
        // The other program holds the key now: the X server tells this one nothing of the press.
        test::quietPeriod(200);
        QVERIFY(m_performed.isEmpty());
    }

    void onlyTheFourIdsAreActions()
    {
        QVERIFY(!m_keys->handleHotKey(0));
        QVERIFY(!m_keys->handleHotKey(5));
        QVERIFY(m_performed.isEmpty());
        QVERIFY(m_keys->handleHotKey(3));
        QCOMPARE(m_performed, QList<Action>{Action::hangUp});
    }

    void withoutX11TheyReportThemselvesUnavailable()
    {
        HotKeys keys(nullptr);
        QVERIFY(!keys.available());
        QCOMPARE(keys.problem(), HotKeys::needsX11Text());
        keys.setOn(true);
        QVERIFY(keys.on());
        QVERIFY(keys.registered().isEmpty());
        QCOMPARE(keys.problem(), HotKeys::needsX11Text());
    }

    void missingKeysAreNamed()
    {
        QCOMPARE(HotKeys::missingText({Action::decline, Action::hangUp, Action::dial},
                                      u"already used by another program"_qs),
                 u"Ctrl+Super+X, Ctrl+Super+H and Ctrl+Super+8 are already used by another program."_qs);
    }

private:
    std::unique_ptr<HotKeys> m_keys;
    QList<Action> m_performed;
};

OSTRANE_TEST_MAIN(TestHotKeys)
#include "tst_HotKeys.moc"
