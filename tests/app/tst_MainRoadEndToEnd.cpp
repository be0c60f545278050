#include "support/app/AppProcess.h"
#include "support/app/DisplayDriver.h"
#include "support/app/StandInProcess.h"
#include "support/audio/PrivateSoundServer.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace ostrane::test;

namespace {

const QString kUsername = QStringLiteral("maya@harbour-dental.test");
const QString kPassword = QStringLiteral("stand-in 2026");
const QString kSpeaker = QStringLiteral("e2e_speaker");

} // namespace

/// The main road through the real app binary against the stand-in provider program, as a person
/// walks it under a real X server: sign in by typing, turn calling on in the setup sheet, find the
/// calls in the history. Sound goes through a private sound server whose microphone is a sine and
/// whose speaker the test records. The steps build on each other and run in order.
class TestMainRoadEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void signsInByTyping();
    void turnsCallingOn();
    void findsTheCallsInTheHistory();

private:
    void screenshot(const QString &name);
    void press(const QString &keys) const;

    std::unique_ptr<PrivateSoundServer> m_sound;
    std::unique_ptr<StandInProcess> m_standIn;
    std::unique_ptr<AppProcess> m_app;
    quint64 m_window = 0;
    QString m_screens;
};

void TestMainRoadEndToEnd::initTestCase()
{
    if (!DisplayDriver::available())
        QSKIP("needs an X display; scripts/test.sh runs the tests under one");
    m_screens = QStringLiteral(OSTRANE_SCREENSHOT_DIR) + QStringLiteral("/main-road");
    m_sound = std::make_unique<PrivateSoundServer>();
    if (!m_sound->isRunning())
        QSKIP(qPrintable(m_sound->problem()));
    QVERIFY(m_sound->addSpeaker(kSpeaker, QStringLiteral("Test speaker")) >= 0);
    QVERIFY(m_sound->addMicrophone(QStringLiteral("e2e_microphone"), QStringLiteral("Test microphone"), 300) >= 0);
    QVERIFY(m_sound->setDefaultSpeaker(kSpeaker));
    QVERIFY(m_sound->setDefaultMicrophone(QStringLiteral("e2e_microphone")));

    m_standIn = std::make_unique<StandInProcess>(QStringLiteral(OSTRANE_STAND_IN_BINARY));
    QVERIFY2(m_standIn->start(), qPrintable(m_standIn->output()));
    QJsonObject bundle = m_standIn->bundle();
    // A namespace of its own, so the keychain items are this run's alone.
    bundle.insert(QStringLiteral("OstraneNamespace"),
                  u"test.ostrane.road-"_qs + QUuid::createUuid().toString(QUuid::Id128));
    m_app = std::make_unique<AppProcess>(QStringLiteral(OSTRANE_APP_BINARY), bundle, m_standIn->caFile());
    QVERIFY2(m_app->isReady(), qPrintable(m_app->why()));
    QVERIFY(m_app->start({u"QT_LOGGING_RULES=ostrane.app.*.info=true"_qs, u"QT_QPA_PLATFORM=xcb"_qs,
                          u"PULSE_SERVER="_qs + m_sound->address()}));
    if (!m_app->waitForLog(QStringLiteral("showing signInScreen"))) {
        if (!m_app->isRunning() && m_app->exitCode() >= AppProcess::kNoNamespaceExit
            && m_app->exitCode() <= AppProcess::kNoNamespaceExit + 1)
            QSKIP("this machine gives no private mount namespace to trust the test authority in");
        QFAIL(qPrintable(u"no sign-in screen; the app said:\n"_qs + m_app->log()));
    }
    m_window = m_app->findWindow(QStringLiteral("Ostrane"));
    QVERIFY2(m_window, "the main window is not on the display");
}

void TestMainRoadEndToEnd::cleanup()
{
    if (QTest::currentTestFailed() && m_app && m_window) {
        DisplayDriver::screenshot(
            m_window, m_screens + u"/failed-"_qs + QString::fromLatin1(QTest::currentTestFunction()) + u".png"_qs);
        qWarning().noquote() << "the stand-in saw:\n" << m_standIn->output() << "\nthe app said:\n" << m_app->log();
    }
}

void TestMainRoadEndToEnd::cleanupTestCase()
{
    m_app.reset();
    m_standIn.reset();
    m_sound.reset();
}

void TestMainRoadEndToEnd::screenshot(const QString &name)
{
    QTest::qWait(400); // the new screen reaches the display
    QVERIFY(DisplayDriver::screenshot(m_window, m_screens + u'/' + name));
}

void TestMainRoadEndToEnd::press(const QString &keys) const
{
    QVERIFY(DisplayDriver::focus(m_window));
    QTest::qWait(300);
    QVERIFY(DisplayDriver::key(keys.split(u' ')));
}

void TestMainRoadEndToEnd::signsInByTyping()
{
    screenshot(QStringLiteral("01-sign-in.png"));
    QVERIFY(DisplayDriver::focus(m_window));
    // The window takes the keyboard a moment after the display gives it the focus: keys typed
    // before that go nowhere on a loaded machine.
    QTest::qWait(800);
    QVERIFY(DisplayDriver::type(kUsername));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY(DisplayDriver::type(kPassword));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY2(m_app->waitForLog(QStringLiteral("showing mainWindow")), qPrintable(m_app->log()));
    QVERIFY(m_standIn->waitForLine(QStringLiteral("POST auth/login")) >= 0);
    QVERIFY(m_standIn->waitForLine(QStringLiteral("GET calling/options")) >= 0);
    screenshot(QStringLiteral("02-main-window.png"));
}

void TestMainRoadEndToEnd::turnsCallingOn()
{
    press(QStringLiteral("ctrl+1"));
    screenshot(QStringLiteral("03-phone-off.png"));
    // "Set up…" sits in the middle of the pane, below the note.
    QVERIFY(DisplayDriver::click(m_window, 620, 487));
    screenshot(QStringLiteral("04-setup-sheet.png"));
    // The 911 acknowledgement, then "Turn on".
    QVERIFY(DisplayDriver::click(m_window, 342, 408));
    QVERIFY(DisplayDriver::click(m_window, 807, 614));
    screenshot(QStringLiteral("05-turned-on.png"));
    QVERIFY2(m_standIn->waitForLine(QStringLiteral("POST calling/endpoints")) >= 0, qPrintable(m_standIn->output()));
    QVERIFY2(m_standIn->waitForLine(QStringLiteral("* attach endpoint:")) >= 0, qPrintable(m_standIn->output()));
}

void TestMainRoadEndToEnd::findsTheCallsInTheHistory()
{
    const qsizetype from = m_standIn->lines().size();
    press(QStringLiteral("ctrl+2"));
    QVERIFY2(m_standIn->waitForLine(QStringLiteral("GET call-history"), 30000, from) >= 0,
             qPrintable(m_standIn->output()));
    screenshot(QStringLiteral("10-history.png"));
}

int main(int argc, char *argv[])
{
    // Screenshots need the real X display; without one the test skips itself.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestMainRoadEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainRoadEndToEnd.moc"
