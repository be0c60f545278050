/*
 * Sets the phone pane's inputs directly, with no window or coordinator, and reads back its texts
 * and whether the setup sheet is open. The first test combines readiness, person and error, and
 * compares all of the note's texts at once. The second sends the setup request twice to the same
 * pane and counts the change signals. Each row starts with a new pane, so nothing carries over.
 */
#include "phone/pane/PhonePaneState.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

/// The phone pane's note for each calling readiness, its error line, and the setup request.
class TestPhonePaneState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noteFollowsTheReadiness_data();
    void noteFollowsTheReadiness();
    void setupRequestOpensTheSheetOnlyWhenOff_data();
    void setupRequestOpensTheSheetOnlyWhenOff();
};

void TestPhonePaneState::noteFollowsTheReadiness_data()
{
    QTest::addColumn<PhonePaneState::Content>("content");
    QTest::addColumn<bool>("hasPerson");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("expected"); // title, line, identifier, below, error line

    // Taken from the class, so a change of wording needs no change here; the rows only fix where
    // the note stands.
    const QString noExtension = PhonePaneState::extensionNote();
    // An error is set and there is no person, yet neither shows while checking.
    QTest::newRow("checking hides the error and the extension note")
        << PhonePaneState::Checking << false << QStringLiteral("Boom")
        << QStringList{QStringLiteral("Checking…"), QStringLiteral("Checking whether this computer can make calls…"),
                       QString(), QString(), QString()};
    // The same sentence arrives by two ways: as the reason given with the readiness, which becomes
    // the note's line, and as the error, which fills the error line.
    QTest::newRow("unavailable with the options' error as reason, in red under it too")
        << PhonePaneState::Unavailable << true << QStringLiteral("The server can't be reached.")
        << QStringList{QStringLiteral("Calling isn’t available here"), QStringLiteral("The server can't be reached."),
                       QStringLiteral("callingUnavailable"), QString(), QStringLiteral("The server can't be reached.")};
    // The reason already occupies the line, so the extension note moves below it. No error is set,
    // so the last text is empty.
    QTest::newRow("unavailable without a person: the extension note stands under it")
        << PhonePaneState::Unavailable << false << QString()
        << QStringList{QStringLiteral("Calling isn’t available here"), QStringLiteral("The server can't be reached."),
                       QStringLiteral("callingUnavailable"), noExtension, QString()};
    QTest::newRow("off") << PhonePaneState::Off << true << QString()
                         << QStringList{QStringLiteral("Calls from this computer"),
                                        QStringLiteral("Make and receive calls on your extension from this computer."),
                                        QString(), QString(), QString()};
    // Off shows no reason, so here the extension note takes the line itself and the place below
    // stays empty. The error still shows on its own.
    QTest::newRow("off without a person: the extension note is the line")
        << PhonePaneState::Off << false << QStringLiteral("Choose a phone line enabled for calling.")
        << QStringList{QStringLiteral("Calls from this computer"), noExtension, QString(), QString(),
                       QStringLiteral("Choose a phone line enabled for calling.")};
}

void TestPhonePaneState::noteFollowsTheReadiness()
{
    QFETCH(PhonePaneState::Content, content);
    QFETCH(bool, hasPerson);
    QFETCH(QString, error);
    QFETCH(QStringList, expected);

    PhonePaneState pane;
    pane.setHasPerson(hasPerson);
    // The column is a plain string, so an empty one stands for no error.
    pane.setError(error.isEmpty() ? std::nullopt : std::optional(error));
    // Every row passes this reason, including those for checking and off, whose expected texts
    // leave it out.
    pane.setReadiness(content, QStringLiteral("The server can't be reached."));
    QCOMPARE(pane.content(), content);
    QCOMPARE(
        (QStringList{pane.noteTitle(), pane.noteLine(), pane.noteIdentifier(), pane.noteBelow(), pane.errorLine()}),
        expected);
}

// The sheet opens only when both hold: the content is Off and the request is wanted. Every other
// row lacks one of the two.
void TestPhonePaneState::setupRequestOpensTheSheetOnlyWhenOff_data()
{
    QTest::addColumn<PhonePaneState::Content>("content");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<bool>("opens");

    QTest::newRow("off, asked") << PhonePaneState::Off << true << true;
    QTest::newRow("off, request cleared") << PhonePaneState::Off << false << false;
    QTest::newRow("checking") << PhonePaneState::Checking << true << false;
    QTest::newRow("unavailable") << PhonePaneState::Unavailable << true << false;
    QTest::newRow("on") << PhonePaneState::On << true << false;
}

void TestPhonePaneState::setupRequestOpensTheSheetOnlyWhenOff()
{
    QFETCH(PhonePaneState::Content, content);
    QFETCH(bool, wanted);
    QFETCH(bool, opens);

    PhonePaneState pane;
    pane.setReadiness(content);
    // Created after the readiness is set, so the spy counts only signals caused by the requests.
    QSignalSpy opened(&pane, &PhonePaneState::settingUpChanged);
    pane.takeSetupRequest(wanted);
    QCOMPARE(pane.settingUp(), opens);
    // A second request while the sheet is open changes nothing.
    pane.takeSetupRequest(wanted);
    // The count spans both requests: one signal when the first opens the sheet and none for the
    // second, or none at all where it stays closed.
    QCOMPARE(opened.size(), opens ? 1 : 0);
}

OSTRANE_TEST_MAIN(TestPhonePaneState)
#include "tst_PhonePaneState.moc"
