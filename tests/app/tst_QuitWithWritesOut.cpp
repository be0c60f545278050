#include "AppControlNames.h"
#include "support/BuildPaths.h"
#include "support/app/AccessibleTree.h"
#include "support/app/AppProcess.h"
#include "support/app/DisplayDriver.h"
#include "support/app/StandInProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>

#include <csignal>

using namespace ostrane::test;

namespace {

const QString kQuitUsername = QStringLiteral("maya@harbour-dental.test");
const QString kQuitPassword = QStringLiteral("stand-in 2026");
const QString kThread = QStringLiteral("tenants/t-harbour/messaging/conversations/th-1");
const QString kReply = QStringLiteral("Running ten minutes late, sorry");
const QString kKeyMark = QStringLiteral(" Idempotency-Key ");
const QString kQuitContacts = QStringLiteral("tenants/t-harbour/contacts");
const QString kQuitContact = kQuitContacts + QStringLiteral("/ct-1");
const QString kQuitRenamed = QStringLiteral("Priya Shah-Okafor");
/// Two new contacts, saved one after the other.
const QStringList kNewContacts{QStringLiteral("Ines Duarte"), QStringLiteral("Omar Haddad")};
const QString kNewTexts = QStringLiteral("tenants/t-harbour/messaging/messages");
/// A new conversation's first text, to a number no thread has yet.
const QString kNewTextTo = QStringLiteral("(520) 555-0188");
const QString kNewTextBody = QStringLiteral("Your crown is ready, call us to book a fitting");
/// How long quitting waits for an answer, and a margin for a loaded machine.
constexpr qint64 kQuitWaitMs = 5000;
constexpr qint64 kQuitMarginMs = 4000;
constexpr QSize kWindow(1180, 760);
/// What the controls the test uses say to a screen reader.
const QString kThreadRow = QStringLiteral("Priya Shah");
const QString kReplyField = QStringLiteral("Message to Priya Shah");
const QString kContactRow = QStringLiteral("Priya Shah, ");
const QString kNameField = QStringLiteral("Name");
constexpr QFile::Permissions kNotOwner =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

} // namespace

/// The real app binary against the stand-in provider program, quit (SIGTERM, as the session
/// does when it ends) while a write hangs on the server: what the person wrote is kept in a
/// file only they can read, offered again after the restart, and sent once, under the key of the
/// attempt that hung. What happened is checked where it arrived: the stand-in's requests and the
/// thread as it keeps it, and the files in the app's data folder.
class TestQuitWithWritesOut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aReplyOutAtQuitIsOfferedAgainAndSentOnce();
    void aContactEditOutAtQuitIsOfferedAgainAndSavedOnce();
    void newContactsOutAtQuitAreEachOfferedAgainAndSavedOnce();
    void aNewConversationsTextOutAtQuitIsOfferedAgainAndSentOnce();

private:
    /// Starts the app and waits for the screen it shows first ("signInScreen", "mainWindow").
    void startApp(const QString &screen);
    void signIn();
    /// Gives the stand-in `command` (what it holds back), then starts the app and signs in.
    void signInWith(const QStringList &command);
    /// The stand-in answers everything again, and the app starts with its session restored.
    void restart();
    /// Opens Priya's thread on the Messages screen.
    void openThread();
    /// Opens Priya's contact editor on the Contacts screen.
    void openContactEditor();
    /// Clicks the control `match` takes, once it shows.
    void click(const AccessibleTree::Match &match, const QString &what) const;
    /// Waits until the control of that name has the keyboard.
    void keyboardOn(const QString &name) const;
    /// A click into the reply field, then what is typed, then Ctrl+Return (the Send button's key).
    void reply(const QString &typed) const;
    /// The app ends (SIGTERM, as the session does when it ends): it waits for the answer as long
    /// as quitting does, then writes `keptLine` to its log and ends.
    void endWaiting(const QString &keptLine);
    /// The file of kept records `kind` ("replies") exists, and it and its folder allow nobody but
    /// the owner.
    void keptPrivately(const QString &kind) const;
    /// The idempotency key of the stand-in's line `line`.
    QString keyOf(qsizetype line) const;
    /// The thread's texts with that body, as the stand-in keeps them.
    int textsReading(const QString &body);
    /// The file of kept records `kind` ("replies", "contacts") in the app's data folder.
    QString kept(const QString &kind) const;
    /// The contact as the stand-in keeps it.
    QJsonObject contact() const;
    /// How many contacts of that name the stand-in keeps.
    int contactsNamed(const QString &name) const;
    /// Opens the editor of a new contact on the Contacts screen (the keyboard in its name field).
    void openNewContactEditor();
    /// Opens the New message sheet on the Messages screen (the keyboard in its To field).
    void openNewMessage();

    std::unique_ptr<StandInProcess> m_standIn;
    std::unique_ptr<AppProcess> m_app;
    std::unique_ptr<AccessibleTree> m_controls;
    QString m_namespace;
    quint64 m_window = 0;
};

void TestQuitWithWritesOut::initTestCase()
{
    if (!DisplayDriver::available())
        QSKIP("needs an X display; scripts/test.sh runs the tests under one");
    QVERIFY(!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"));
    m_standIn = std::make_unique<StandInProcess>(buildPath(OSTRANE_STAND_IN_BINARY));
    QVERIFY2(m_standIn->start(), qPrintable(m_standIn->output()));
}

void TestQuitWithWritesOut::init()
{
    QJsonObject bundle = m_standIn->bundle();
    // A namespace of its own, so the keychain items and the kept files are this test's alone.
    m_namespace = u"test.ostrane.quit-"_qs + QUuid::createUuid().toString(QUuid::Id128);
    bundle.insert(QStringLiteral("OstraneNamespace"), m_namespace);
    m_app = std::make_unique<AppProcess>(buildPath(OSTRANE_APP_BINARY), bundle, m_standIn->caFile());
    QVERIFY2(m_app->isReady(), qPrintable(m_app->why()));
}

void TestQuitWithWritesOut::cleanup()
{
    if (QTest::currentTestFailed() && m_window)
        DisplayDriver::screenshot(m_window, buildPath(OSTRANE_SCREENSHOT_DIR) + u"/quit/failed.png"_qs);
    if (QTest::currentTestFailed())
        qWarning().noquote() << "the stand-in saw:\n" << m_standIn->output() << "\nthe app said:\n" << m_app->log();
}

void TestQuitWithWritesOut::startApp(const QString &screen)
{
    QVERIFY(m_app->start({u"QT_LOGGING_RULES=ostrane.app.*.info=true"_qs, u"QT_QPA_PLATFORM=xcb"_qs,
                          u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"_qs}));
    if (!m_app->waitForLog(u"showing "_qs + screen)) {
        if (!m_app->isRunning() && m_app->exitCode() >= AppProcess::kNoNamespaceExit
            && m_app->exitCode() <= AppProcess::kNoNamespaceExit + 1)
            QSKIP("this machine gives no private mount namespace to trust the test authority in");
        QFAIL(qPrintable(u"no "_qs + screen + u"; the app said:\n"_qs + m_app->log()));
    }
    m_window = m_app->findWindow(QStringLiteral("Ostrane"));
    QVERIFY2(m_window, "the main window is not on the display");
    QVERIFY(DisplayDriver::resize(m_window, kWindow.width(), kWindow.height()));
    // The controls are found as a screen reader finds them.
    m_controls = std::make_unique<AccessibleTree>(m_app->processId());
    QVERIFY2(m_controls->isReady(), qPrintable(m_controls->why()));
}

void TestQuitWithWritesOut::signIn()
{
    // The keyboard starts in the username field.
    QVERIFY(DisplayDriver::focus(m_window));
    keyboardOn(kUsernameField);
    QVERIFY(DisplayDriver::type(kQuitUsername));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY(DisplayDriver::type(kQuitPassword));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY2(m_app->waitForLog(QStringLiteral("showing mainWindow")), qPrintable(m_app->log()));
}

void TestQuitWithWritesOut::signInWith(const QStringList &command)
{
    QCOMPARE(m_standIn->command(command).value(0), QStringLiteral("ok"));
    startApp(QStringLiteral("signInScreen"));
    if (!QTest::currentTestFailed())
        signIn();
}

void TestQuitWithWritesOut::restart()
{
    QCOMPARE(m_standIn->command({QStringLiteral("release")}).value(0), QStringLiteral("ok"));
    startApp(QStringLiteral("mainWindow"));
}

void TestQuitWithWritesOut::openThread()
{
    const qsizetype from = m_standIn->lines().size();
    click(AccessibleTree::exactly(QStringLiteral("Messages")), QStringLiteral("Messages"));
    click(AccessibleTree::exactly(kThreadRow), QStringLiteral("her thread"));
    QVERIFY2(m_standIn->waitForLine(u"GET "_qs + kThread, 20000, from) >= 0, qPrintable(m_standIn->output()));
    // The thread shows once its reply field does.
    QVERIFY2(!m_controls->waitFor(AccessibleTree::exactly(kReplyField)).extents.isEmpty(), "no reply field");
}

void TestQuitWithWritesOut::openContactEditor()
{
    click(AccessibleTree::exactly(QStringLiteral("Contacts")), QStringLiteral("Contacts"));
    // Her row is her name, then her number's label and number.
    click(AccessibleTree::named(kContactRow), QStringLiteral("her row"));
    click(AccessibleTree::exactly(QStringLiteral("Edit")), QStringLiteral("Edit"));
    // The editor opens with the keyboard in its name field.
    keyboardOn(kNameField);
}

void TestQuitWithWritesOut::click(const AccessibleTree::Match &match, const QString &what) const
{
    QVERIFY2(m_controls->click(m_window, match), qPrintable(what + u" is not on the screen"_qs));
}

void TestQuitWithWritesOut::keyboardOn(const QString &name) const
{
    const AccessibleTree::Element at = m_controls->waitForFocus(AccessibleTree::exactly(name));
    QVERIFY2(at.focused && at.name == name,
             qPrintable(u"the keyboard is on \"%1\", not on \"%2\""_qs.arg(at.name, name)));
}

void TestQuitWithWritesOut::reply(const QString &typed) const
{
    click(AccessibleTree::exactly(kReplyField), QStringLiteral("the reply field"));
    keyboardOn(kReplyField);
    if (!typed.isEmpty())
        QVERIFY(DisplayDriver::type(typed));
    QVERIFY(DisplayDriver::key({QStringLiteral("ctrl+Return")}));
}

QString TestQuitWithWritesOut::keyOf(qsizetype line) const
{
    const QString said = m_standIn->lines().value(line);
    const qsizetype at = said.indexOf(kKeyMark);
    return at < 0 ? QString() : said.mid(at + kKeyMark.size());
}

int TestQuitWithWritesOut::textsReading(const QString &body)
{
    const QStringList answer = m_standIn->command({QStringLiteral("read"), kThread});
    const QJsonArray messages = QJsonDocument::fromJson(answer.value(0).toUtf8()).object().value(u"messages").toArray();
    return int(std::count_if(messages.cbegin(), messages.cend(),
                             [&body](const QJsonValue &message) { return message[u"body"].toString() == body; }));
}

QString TestQuitWithWritesOut::kept(const QString &kind) const
{
    // The test's own data folder (the test command gives every test one), which the app inherits.
    return qEnvironmentVariable("XDG_DATA_HOME") + u"/Ostrane/Ostrane/unsent/"_qs + m_namespace + u'.' + kind
        + u".json"_qs;
}

QJsonObject TestQuitWithWritesOut::contact() const
{
    const QStringList answer = m_standIn->command({QStringLiteral("read"), kQuitContacts});
    const QJsonArray contacts = QJsonDocument::fromJson(answer.value(0).toUtf8()).array();
    for (const auto &contact : contacts)
        if (kQuitContact.endsWith(u'/' + contact[u"id"].toString()))
            return contact.toObject();
    return {};
}

int TestQuitWithWritesOut::contactsNamed(const QString &name) const
{
    const QStringList answer = m_standIn->command({QStringLiteral("read"), kQuitContacts});
    const QJsonArray contacts = QJsonDocument::fromJson(answer.value(0).toUtf8()).array();
    return int(std::count_if(contacts.cbegin(), contacts.cend(),
                             [&name](const QJsonValue &contact) { return contact[u"name"].toString() == name; }));
}

void TestQuitWithWritesOut::openNewContactEditor()
{
    click(AccessibleTree::exactly(QStringLiteral("Contacts")), QStringLiteral("Contacts"));
    click(AccessibleTree::exactly(QStringLiteral("Add contact")), QStringLiteral("Add contact"));
    keyboardOn(kNameField);
}

void TestQuitWithWritesOut::openNewMessage()
{
    click(AccessibleTree::exactly(QStringLiteral("Messages")), QStringLiteral("Messages"));
    click(AccessibleTree::exactly(QStringLiteral("New message")), QStringLiteral("New message"));
    keyboardOn(QStringLiteral("To"));
}

void TestQuitWithWritesOut::endWaiting(const QString &keptLine)
{
    QElapsedTimer ending;
    ending.start();
    QVERIFY(::kill(pid_t(m_app->processId()), SIGTERM) == 0);
    QVERIFY2(m_app->waitForLog(keptLine, 20000), qPrintable(m_app->log()));
    const qint64 waited = ending.elapsed();
    QVERIFY2(waited >= kQuitWaitMs - 100 && waited < kQuitWaitMs + kQuitMarginMs,
             qPrintable(u"kept after %1 ms"_qs.arg(waited)));
    // Then it ends by itself, whatever it still showed.
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->isRunning(), 20000);
    QVERIFY2(!m_app->crashed(), qPrintable(m_app->log()));
    QVERIFY2(m_app->exitCode() == 0, qPrintable(m_app->log()));
    // Its network was taken down while the application object stood: a connection closed after
    // that reaches for the application object, which is gone (a warning, and at times a crash).
    QVERIFY2(!m_app->log().contains(u"invalid nullptr parameter"_qs), qPrintable(m_app->log()));
    m_app->stop();
}

void TestQuitWithWritesOut::keptPrivately(const QString &kind) const
{
    const QFileInfo file(kept(kind));
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    QCOMPARE(file.permissions() & kNotOwner, QFile::Permissions());
    QCOMPARE(QFileInfo(file.path()).permissions() & kNotOwner, QFile::Permissions());
}

void TestQuitWithWritesOut::aReplyOutAtQuitIsOfferedAgainAndSentOnce()
{
    const QString post = u"POST "_qs + kThread + u"/messages"_qs;
    // The server takes the reply but its answer never comes.
    signInWith({QStringLiteral("hold"), QStringLiteral("POST"), kThread + u"/messages"_qs});
    if (QTest::currentTestFailed())
        return;
    openThread();
    if (QTest::currentTestFailed())
        return;
    const qsizetype from = m_standIn->lines().size();
    reply(kReply);
    const qsizetype sent = m_standIn->waitForLine(post, 20000, from);
    QVERIFY2(sent >= 0, qPrintable(m_standIn->output()));
    const QString key = keyOf(sent);
    QVERIFY2(!key.isEmpty(), qPrintable(m_standIn->lines().value(sent)));

    // The desktop ends the app: it waits for the answer as long as quitting does, then keeps
    // the reply, in a folder and a file of the person's alone, and never in its log.
    endWaiting(QStringLiteral("quitting: 1 unsent replies kept"));
    if (QTest::currentTestFailed())
        return;
    keptPrivately(QStringLiteral("replies"));
    QVERIFY(!m_app->log().contains(kReply));
    // The held send reached the server once.
    QCOMPARE(textsReading(kReply), 1);

    // After the restart the reply is back in its thread: Send, untouched, sends it again under
    // the same key, the server knows it, and the thread still holds it once.
    restart();
    if (QTest::currentTestFailed())
        return;
    openThread();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(DisplayDriver::screenshot(m_window, buildPath(OSTRANE_SCREENSHOT_DIR) + u"/quit/offered-again.png"_qs));
    const qsizetype restarted = m_standIn->lines().size();
    reply(QString());
    const qsizetype again = m_standIn->waitForLine(post, 20000, restarted);
    QVERIFY2(again >= 0, qPrintable(m_standIn->output()));
    QCOMPARE(keyOf(again), key);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(kept(QStringLiteral("replies"))), 10000);
    QCOMPARE(textsReading(kReply), 1);
    m_app->stop();
}

void TestQuitWithWritesOut::aContactEditOutAtQuitIsOfferedAgainAndSavedOnce()
{
    const QString patch = u"PATCH "_qs + kQuitContact;
    // The change goes out, but the server never gets to it and never answers.
    signInWith({QStringLiteral("stall"), QStringLiteral("PATCH"), kQuitContact});
    if (QTest::currentTestFailed())
        return;
    openContactEditor();
    if (QTest::currentTestFailed())
        return;
    const qsizetype from = m_standIn->lines().size();
    QVERIFY(DisplayDriver::key({QStringLiteral("ctrl+a")}));
    QVERIFY(DisplayDriver::type(kQuitRenamed));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY2(m_standIn->waitForLine(patch, 20000, from) >= 0, qPrintable(m_standIn->output()));

    // Kept as the reply is, and never in the log; the server still has her as she was.
    endWaiting(QStringLiteral("quitting: 1 unsaved contact edits kept"));
    if (QTest::currentTestFailed())
        return;
    keptPrivately(QStringLiteral("contacts"));
    QVERIFY(!m_app->log().contains(kQuitRenamed));
    QCOMPARE(contact().value(u"name").toString(), QStringLiteral("Priya Shah"));

    // After the restart her editor offers the edit: Save, untouched, sends it once, at the
    // revision it was made on, and the disk lets it go.
    restart();
    if (QTest::currentTestFailed())
        return;
    openContactEditor();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(
        DisplayDriver::screenshot(m_window, buildPath(OSTRANE_SCREENSHOT_DIR) + u"/quit/edit-offered-again.png"_qs));
    const qsizetype restarted = m_standIn->lines().size();
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY2(m_standIn->waitForLine(patch, 20000, restarted) >= 0, qPrintable(m_standIn->output()));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(kept(QStringLiteral("contacts"))), 10000);
    const QJsonObject saved = contact();
    QCOMPARE(saved.value(u"name").toString(), kQuitRenamed);
    QCOMPARE(saved.value(u"revision").toInt(), 2);
    QCOMPARE(m_standIn->lines().mid(restarted).filter(patch).size(), 1);
    m_app->stop();
}

void TestQuitWithWritesOut::newContactsOutAtQuitAreEachOfferedAgainAndSavedOnce()
{
    const QString post = u"POST "_qs + kQuitContacts;
    // Neither new contact reaches the server: each save goes out and its editor is closed while
    // it waits.
    signInWith({QStringLiteral("stall"), QStringLiteral("POST"), kQuitContacts});
    if (QTest::currentTestFailed())
        return;
    for (const QString &name : kNewContacts) {
        openNewContactEditor();
        if (QTest::currentTestFailed())
            return;
        const qsizetype from = m_standIn->lines().size();
        QVERIFY(DisplayDriver::type(name));
        QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
        QVERIFY2(m_standIn->waitForLine(post, 20000, from) >= 0, qPrintable(m_standIn->output()));
        click(AccessibleTree::exactly(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
        QVERIFY2(m_controls->waitForNone(AccessibleTree::exactly(kNameField)), "the editor stays");
    }

    // Both are kept, not only the last.
    endWaiting(QStringLiteral("quitting: 2 unsaved contact edits kept"));
    if (QTest::currentTestFailed())
        return;
    keptPrivately(QStringLiteral("contacts"));
    for (const QString &name : kNewContacts)
        QVERIFY(!m_app->log().contains(name));

    // After the restart each new contact's editor offers the next one, in the order they were
    // saved; Save, untouched, adds it once.
    restart();
    if (QTest::currentTestFailed())
        return;
    const qsizetype restarted = m_standIn->lines().size();
    for (const QString &name : kNewContacts) {
        openNewContactEditor();
        if (QTest::currentTestFailed())
            return;
        const qsizetype from = m_standIn->lines().size();
        QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
        QVERIFY2(m_standIn->waitForLine(post, 20000, from) >= 0, qPrintable(m_standIn->output()));
        QTRY_COMPARE_WITH_TIMEOUT(contactsNamed(name), 1, 10000);
        QVERIFY2(m_controls->waitForNone(AccessibleTree::exactly(kNameField)), "the editor stays");
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(kept(QStringLiteral("contacts"))), 10000);
    const QStringList said = m_standIn->lines().mid(restarted);
    QCOMPARE(std::count_if(said.cbegin(), said.cend(),
                           [&post](const QString &line) { return line == post || line.startsWith(post + u' '); }),
             kNewContacts.size());
    // A third editor starts empty.
    openNewContactEditor();
    QVERIFY(DisplayDriver::screenshot(m_window, buildPath(OSTRANE_SCREENSHOT_DIR) + u"/quit/new-contact-after.png"_qs));
    m_app->stop();
}

void TestQuitWithWritesOut::aNewConversationsTextOutAtQuitIsOfferedAgainAndSentOnce()
{
    const QString post = u"POST "_qs + kNewTexts;
    // The server takes the first text of a new conversation, but its answer never comes.
    signInWith({QStringLiteral("hold"), QStringLiteral("POST"), kNewTexts});
    if (QTest::currentTestFailed())
        return;
    openNewMessage();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(DisplayDriver::type(kNewTextTo));
    click(AccessibleTree::exactly(QStringLiteral("Message")), QStringLiteral("the message field"));
    keyboardOn(QStringLiteral("Message"));
    const qsizetype from = m_standIn->lines().size();
    QVERIFY(DisplayDriver::type(kNewTextBody));
    QVERIFY(DisplayDriver::key({QStringLiteral("ctrl+Return")}));
    const qsizetype sent = m_standIn->waitForLine(post, 20000, from);
    QVERIFY2(sent >= 0, qPrintable(m_standIn->output()));
    const QString key = keyOf(sent);
    QVERIFY2(!key.isEmpty(), qPrintable(m_standIn->lines().value(sent)));

    endWaiting(QStringLiteral("quitting: 1 unsent new texts kept"));
    if (QTest::currentTestFailed())
        return;
    keptPrivately(QStringLiteral("new-texts"));
    QVERIFY(!m_app->log().contains(kNewTextBody));

    // After the restart the New message sheet offers it: Send, untouched, sends it again under
    // the same key, and the server, which had it, keeps it once.
    restart();
    if (QTest::currentTestFailed())
        return;
    openNewMessage();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(DisplayDriver::screenshot(m_window,
                                      buildPath(OSTRANE_SCREENSHOT_DIR) + u"/quit/new-text-offered-again.png"_qs));
    const qsizetype restarted = m_standIn->lines().size();
    QVERIFY(DisplayDriver::key({QStringLiteral("ctrl+Return")}));
    const qsizetype again = m_standIn->waitForLine(post, 20000, restarted);
    QVERIFY2(again >= 0, qPrintable(m_standIn->output()));
    QCOMPARE(keyOf(again), key);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(kept(QStringLiteral("new-texts"))), 10000);
    QCOMPARE(m_standIn->lines().mid(restarted).filter(post).size(), 1);
    m_app->stop();
}

int main(int argc, char *argv[])
{
    // The keys and clicks go through the real X display; without one the test skips itself.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestQuitWithWritesOut test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuitWithWritesOut.moc"
