#include "shell/state/MacShell.h"
#include "support/Await.h"
#include "support/TestRegistry.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

QString dialNumber(const MacShell &shell)
{
    if (!shell.dialRequest())
        return QStringLiteral("<none>");
    const std::optional<QString> &extension = shell.dialRequest()->extension;
    return shell.dialRequest()->number + (extension ? u" x"_qs + *extension : QString());
}

} // namespace

/// The shell's state and requests, and the order of its phone-link registrations.
class TestMacShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsOnThePhone();
    void equalWritesTellNoObserver();
    void sectionsByTitle();
    void navigationPostsFreshRequests();
    void dial_data();
    void dial();
    void dialingTwiceActsTwice();
    void phoneLinksDial_data();
    void phoneLinksDial();
    void pasteboard_data();
    void pasteboard();
    void defaultPhoneAppTriesEverySchemeInOrder();
    void systemIntegrationsWriteTheDesktopFiles();
};

void TestMacShell::startsOnThePhone()
{
    const MacShell shell;
    QCOMPARE(shell.section(), MacShell::Section::phone);
    QCOMPARE(shell.sectionTitle(), QStringLiteral("Phone"));
    QVERIFY(!shell.wantsSetup() && !shell.composing() && !shell.jumping() && !shell.showingCall());
    QVERIFY(!shell.dialRequest() && !shell.threadRequest() && !shell.contactRequest() && !shell.callsRequest());
    // For the views, a missing request is an empty map.
    QVERIFY(shell.dialRequestForViews().isEmpty());
    QVERIFY(!shell.showsCallHistory());
}

void TestMacShell::equalWritesTellNoObserver()
{
    MacShell shell;
    QSignalSpy section(&shell, &MacShell::sectionChanged);
    QSignalSpy showingCall(&shell, &MacShell::showingCallChanged);
    QSignalSpy jumping(&shell, &MacShell::jumpingChanged);
    QSignalSpy history(&shell, &MacShell::showsCallHistoryChanged);
    QSignalSpy contact(&shell, &MacShell::contactRequestChanged);

    // These three writes repeat the starting values, so no signal may follow.
    shell.setSection(MacShell::Section::phone);
    shell.setShowingCall(false);
    shell.setJumping(false);
    QCOMPARE(section.size(), 0);
    QCOMPARE(showingCall.size(), 0);
    QCOMPARE(jumping.size(), 0);

    // The first write clears the section and is told once; the second changes nothing. Without a
    // section the title is empty.
    shell.setSection(std::nullopt);
    shell.setSection(std::nullopt);
    QCOMPARE(section.size(), 1);
    QCOMPARE(shell.sectionTitle(), QString());

    shell.setSection(MacShell::Section::calls);
    QVERIFY(shell.showsCallHistory());
    shell.setShowingCall(true);
    QVERIFY(!shell.showsCallHistory());
    // Three signals for three real changes: section to none, section to calls, and the call being
    // shown. The first is told although the value stays false, so the signal means that an input
    // changed, not that the result did.
    QCOMPARE(history.size(), 3);

    // A request is told every time, also when it carries the same value.
    const MacShell::ItemRequest request{QStringLiteral("c1"), QUuid::createUuid()};
    shell.setContactRequest(request);
    shell.setContactRequest(request);
    QCOMPARE(contact.size(), 2);
}

void TestMacShell::sectionsByTitle()
{
    const QStringList titles{QStringLiteral("Phone"),    QStringLiteral("Calls"),     QStringLiteral("Contacts"),
                             QStringLiteral("Messages"), QStringLiteral("Voicemail"), QStringLiteral("Team"),
                             QStringLiteral("Settings")};
    QStringList seen;
    // Walks the sections in their fixed order and turns each title back into its section, so a
    // title that is misspelt or used twice fails here.
    for (const MacShell::Section section : MacShell::allSections()) {
        seen << MacShell::title(section);
        QCOMPARE(MacShell::section(MacShell::title(section)), section);
    }
    QCOMPARE(seen, titles);
    // The lookup is case-sensitive, so "phone" is not the title "Phone".
    QCOMPARE(MacShell::section(QStringLiteral("phone")), std::nullopt);

    MacShell shell;
    shell.setSectionTitle(QStringLiteral("Team"));
    QCOMPARE(shell.section(), MacShell::Section::team);
    // An unknown title clears the section; the earlier "Team" is not kept.
    shell.setSectionTitle(QStringLiteral("Elsewhere"));
    QCOMPARE(shell.section(), std::nullopt);
}

void TestMacShell::navigationPostsFreshRequests()
{
    MacShell shell;
    int broughtForward = 0;
    shell.setBringForward([&broughtForward] { ++broughtForward; });

    shell.showCall();
    QVERIFY(shell.showingCall());
    QCOMPARE(broughtForward, 1);

    shell.showDialer();
    QCOMPARE(shell.section(), MacShell::Section::phone);
    QVERIFY(!shell.showingCall());
    // showDialer() posts a request with an empty number, which dialNumber() tells apart from no
    // request at all. The id is set even so.
    QCOMPARE(dialNumber(shell), QString());
    QVERIFY(!shell.dialRequest()->id.isNull());

    shell.showContact(QStringLiteral("c7"));
    QCOMPARE(shell.section(), MacShell::Section::contacts);
    QCOMPARE(shell.contactRequestForViews().value(QStringLiteral("id")).toString(), QStringLiteral("c7"));

    shell.showThread(QStringLiteral("t3"));
    QCOMPARE(shell.section(), MacShell::Section::messages);
    QCOMPARE(shell.threadRequest()->id, QStringLiteral("t3"));

    shell.showCalls(QStringLiteral("Ann"));
    QCOMPARE(shell.section(), MacShell::Section::calls);
    const QVariantMap calls = shell.callsRequestForViews();
    QCOMPARE(calls.value(QStringLiteral("search")).toString(), QStringLiteral("Ann"));
    // The token reaches the views as text without braces, so the expected value has to be
    // formatted the same way.
    QCOMPARE(calls.value(QStringLiteral("token")).toString(),
             shell.callsRequest()->token.toString(QUuid::WithoutBraces));
    // The count is still 1 after showDialer(), showContact(), showThread() and showCalls(): of
    // these calls, only showCall() brings the window forward.
    QCOMPARE(broughtForward, 1);
}

void TestMacShell::dial_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number"); // "<none>": no request, and the section stays

    QTest::newRow("number") << QStringLiteral("(480) 555-0123") << QStringLiteral("4805550123");
    // After a ten-digit number the extension is split off and stored separately. The seven-digit
    // number in the next case keeps "x12" inside the number itself.
    QTest::newRow("extension") << QStringLiteral("(480) 555-0123 ext. 45") << QStringLiteral("4805550123 x45");
    QTest::newRow("short number keeps its x") << QStringLiteral("555-0123 x12") << QStringLiteral("5550123x12");
    QTest::newRow("star code") << QStringLiteral("*72") << QStringLiteral("*72");
    // Text with no dialable character posts no request, just like empty text.
    QTest::newRow("nothing dialable") << QStringLiteral("(-)") << QStringLiteral("<none>");
    QTest::newRow("empty") << QString() << QStringLiteral("<none>");
}

void TestMacShell::dial()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    MacShell shell;
    // Starts away from the phone section and with a call showing, so that both a move and the lack
    // of one can be seen. With the phone section as the start, a refused text would look the same
    // as an accepted one.
    shell.setSection(MacShell::Section::team);
    shell.setShowingCall(true);
    shell.dial(text);
    QCOMPARE(dialNumber(shell), number);
    QCOMPARE(shell.section(), number == QStringLiteral("<none>") ? MacShell::Section::team : MacShell::Section::phone);
    // dial() leaves the shown call alone, unlike showDialer() and dialFromPasteboard(), which hide
    // it.
    QVERIFY(shell.showingCall());
}

// Dialing the same number again must post a second request with a new id; with an equal id a view
// could not tell that it has to act again.
void TestMacShell::dialingTwiceActsTwice()
{
    MacShell shell;
    QSignalSpy requests(&shell, &MacShell::dialRequestChanged);
    shell.dial(QStringLiteral("4805550123"));
    const QUuid first = shell.dialRequest()->id;
    shell.dial(QStringLiteral("4805550123"));
    QCOMPARE(requests.size(), 2);
    QVERIFY(shell.dialRequest()->id != first);
    QCOMPARE(shell.dialRequestForViews().value(QStringLiteral("id")).toString(),
             shell.dialRequest()->id.toString(QUuid::WithoutBraces));
}

void TestMacShell::phoneLinksDial_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("refusal");

    const QString none = QStringLiteral("<none>");
    // The scheme is matched without regard to case, and the leading plus stays in the number.
    QTest::newRow("capital scheme") << u"TEL:+14805550123"_qs << u"+14805550123"_qs << QString();
    // The extension comes from the link's own ext parameter, so it is split off even after a
    // seven-digit number, where dial() would keep it inside.
    QTest::newRow("short number and extension") << u"tel:555-0123;ext=45"_qs << u"5550123 x45"_qs << QString();
    // A link with another scheme is ignored quietly: no request and no refusal.
    QTest::newRow("mail") << u"mailto:4805550123@example.com"_qs << none << QString();
    QTest::newRow("context refused") << u"tel:863-1234;phone-context=+1-914-555"_qs << none
                                     << u"This phone link names a number local to another network. Dial it with its "
                                        "full number instead."_qs;
    // 200 digits are refused as a whole. Cutting them to fit would dial a number that the link
    // does not name.
    QTest::newRow("overlong refused, not cut")
        << u"tel:"_qs + QString(200, u'9') << none << u"This phone link does not name a number this app can dial."_qs;
}

void TestMacShell::phoneLinksDial()
{
    QFETCH(QString, link);
    QFETCH(QString, number);
    QFETCH(QString, refusal);
    MacShell shell;
    QSignalSpy refused(&shell, &MacShell::linkRefused);
    shell.setSection(MacShell::Section::settings);
    shell.openPhoneLink(link);
    QCOMPARE(dialNumber(shell), number);
    QCOMPARE(shell.section(), number == u"<none>"_qs ? MacShell::Section::settings : MacShell::Section::phone);
    // An empty refusal in the table means that the signal must not be sent at all, so its text is
    // read only when one is expected.
    QCOMPARE(refused.size(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty())
        QCOMPARE(refused.constFirst().constFirst().toString(), refusal);
}

void TestMacShell::pasteboard_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("number");

    QTest::newRow("number") << QStringLiteral("  (480) 555-0123 x 12\n") << QStringLiteral("4805550123 x12");
    // The text holds ten digits but also words, and is not taken for a number.
    QTest::newRow("prose") << QStringLiteral("Call me at 480 555 0123") << QStringLiteral("<none>");
    QTest::newRow("two digits") << QStringLiteral("12") << QStringLiteral("<none>");
    QTest::newRow("empty") << QString() << QStringLiteral("<none>");
}

void TestMacShell::pasteboard()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, number);
    QGuiApplication::clipboard()->setText(clipboard);
    MacShell shell;
    int broughtForward = 0;
    shell.setBringForward([&broughtForward] { ++broughtForward; });
    // Section, shown call and window count start out different from what the call should leave
    // behind, so each check below can fail.
    shell.setSection(MacShell::Section::messages);
    shell.setShowingCall(true);

    shell.dialFromPasteboard();
    QCOMPARE(dialNumber(shell), number);
    // These checks hold for each clipboard text, also when no number was found: the dialer still
    // opens, the call is hidden and the window comes forward once.
    QCOMPARE(shell.section(), MacShell::Section::phone);
    QVERIFY(!shell.showingCall());
    QCOMPARE(broughtForward, 1);
}

void TestMacShell::defaultPhoneAppTriesEverySchemeInOrder()
{
    QStringList tried;
    QStringList set;
    await(MacShell::becomeDefaultPhoneApp([&](const QString &scheme) {
        tried << scheme; // the workers run one after the other, so no two write at once
        // Fails for the first scheme only. The scheme is noted as tried before the throw, so the
        // two lists show that "callto" was still reached and that the error did not end the run.
        if (scheme == QStringLiteral("tel"))
            throw std::runtime_error("refused");
        set << scheme;
    }));
    QCOMPARE(tried, (QStringList{QStringLiteral("tel"), QStringLiteral("callto")}));
    QCOMPARE(set, QStringList{QStringLiteral("callto")});
}

void TestMacShell::systemIntegrationsWriteTheDesktopFiles()
{
    // Both files are looked up under the generic config location, which has to be the folder
    // MacShell writes to.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString autostart = config + QStringLiteral("/autostart/ostrane.desktop");
    MacShell::setOpenAtLogin(true);
    QVERIFY(QFile::exists(autostart));
    // Switching off removes the autostart file; it is not merely marked as disabled.
    MacShell::setOpenAtLogin(false);
    QVERIFY(!QFile::exists(autostart));

    // Without an argument the built-in worker is used. The file is read only after the wait, when
    // both schemes have been registered.
    await(MacShell::becomeDefaultPhoneApp());
    QFile list(config + QStringLiteral("/mimeapps.list"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QByteArray text = list.readAll();
    // Link handling is registered under "ostrane-links.desktop", a different name from the
    // autostart file. If an entry is absent, the whole file text is printed with the failure.
    QVERIFY2(text.contains("x-scheme-handler/tel=ostrane-links.desktop;"), text.constData());
    QVERIFY2(text.contains("x-scheme-handler/callto=ostrane-links.desktop;"), text.constData());
}

OSTRANE_TEST_MAIN(TestMacShell)
#include "tst_MacShell.moc"
