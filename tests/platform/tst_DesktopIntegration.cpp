/*
 * Checks how desktop entries and mimeapps.list are written for opening at login and for taking
 * over link schemes. The first two tests work on text alone, with tables for quoting a program
 * path and for editing the default applications group. The other two write real files: LoginItem
 * puts an entry in the autostart folder and takes it away, while SchemeDefaults writes a handler
 * entry and names it in the list. Those files are read back as raw text, since their exact lines
 * matter to the desktop.
 */
#include "foundation/core/Errors.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/MimeAppsList.h"
#include "platform/desktop/SchemeDefaults.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace ostrane;

namespace {

// LoginItem and SchemeDefaults are both given this entry. Its id shows up in the file names the
// tests expect: ostrane.desktop for the login item and ostrane-links.desktop for the link handler.
const DesktopEntry app{.id = QStringLiteral("ostrane"),
                       .name = QStringLiteral("Ostrane"),
                       .executable = QStringLiteral("/opt/Ostrane/bin/ostrane")};

// A file that can't be opened gives a marker text rather than an empty string, so the failure
// messages below tell a missing file from an empty one.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

} // namespace

/// Open at login and the default application of phone links, as desktop entries and the
/// user's mimeapps.list in the test's own configuration and data folders.
class TestDesktopIntegration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void execArgument_data();
    void execArgument();
    void withDefault_data();
    void withDefault();
    void loginItemComesAndGoes();
    void schemeDefaultsKeepOtherDefaults();
};

void TestDesktopIntegration::execArgument_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argument");

    // The expected texts are raw literals, so each backslash in them is one character of the
    // output. Even a plain path gets quotes.
    QTest::newRow("plain") << QStringLiteral("/usr/bin/ostrane") << QStringLiteral(R"("/usr/bin/ostrane")");
    QTest::newRow("space") << QStringLiteral("/home/a b/ostrane") << QStringLiteral(R"("/home/a b/ostrane")");
    // Quote, backquote, dollar and backslash are escaped inside the quotes; the backslash of
    // every escape is doubled again as the value's own escape; "%" is no field code.
    QTest::newRow("shell characters") << QStringLiteral("/x/\"$(rm)`/%u")
                                      << QStringLiteral(R"("/x/\\"\\$(rm)\\`/%%u")");
    // One backslash becomes two inside the quotes, and each of those is doubled again for the
    // value: four in the result.
    QTest::newRow("backslash") << QStringLiteral("/x\\y") << QStringLiteral(R"("/x\\\\y")");
    // The result holds a backslash and the letter n, as a real line break would end the Exec line
    // early. This is an escape of the value alone, so its backslash isn't doubled.
    QTest::newRow("line break") << QStringLiteral("/x\ny") << QStringLiteral(R"("/x\ny")");
}

void TestDesktopIntegration::execArgument()
{
    QFETCH(QString, program);
    QFETCH(QString, argument);
    QCOMPARE(DesktopEntry::execArgument(program), argument);
}

void TestDesktopIntegration::withDefault_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    const QString entry = QStringLiteral("x-scheme-handler/tel=ostrane-links.desktop;");
    // The null string plays a list that doesn't exist yet, so the group header is written along
    // with the entry.
    QTest::newRow("no file") << QString() << QStringLiteral("[Default Applications]\n") + entry + u'\n';
    QTest::newRow("other groups kept") << QStringLiteral("[Added Associations]\ntext/html=web.desktop;\n")
                                       << QStringLiteral(
                                              "[Added Associations]\ntext/html=web.desktop;\n[Default Applications]\n")
            + entry + u'\n';
    // Both earlier tel lines go, including the one with spaces around the equals sign, so the key
    // is left just once.
    QTest::newRow("earlier default replaced, others kept")
        << QStringLiteral("[Default Applications]\ntext/html=web.desktop;\nx-scheme-handler/tel=other.desktop;\n"
                          "x-scheme-handler/tel = third.desktop\n[Removed Associations]\nimage/png=x.desktop\n")
        << QStringLiteral("[Default Applications]\ntext/html=web.desktop;\n") + entry
            + QStringLiteral("\n[Removed Associations]\nimage/png=x.desktop\n");
    // The group ends right before the next header, so the blank line stays above the new entry
    // rather than below it.
    QTest::newRow("added at the group's end")
        << QStringLiteral("# mine\n[Default Applications]\ntext/html=web.desktop;\n\n[Added Associations]\n")
        << QStringLiteral("# mine\n[Default Applications]\ntext/html=web.desktop;\n\n") + entry
            + QStringLiteral("\n[Added Associations]\n");
}

void TestDesktopIntegration::withDefault()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    const QString written = MimeAppsList::withDefault(before, QStringLiteral("x-scheme-handler/tel"),
                                                      QStringLiteral("ostrane-links.desktop"));
    QCOMPARE(written, after);
    // Reading back drops the closing semicolon: the line holds "ostrane-links.desktop;" and the
    // returned id has none.
    QCOMPARE(MimeAppsList::defaultFor(written, QStringLiteral("x-scheme-handler/tel")),
             QStringLiteral("ostrane-links.desktop"));
}

void TestDesktopIntegration::loginItemComesAndGoes()
{
    const LoginItem item(app);
    QCOMPARE(item.path(),
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                 + QStringLiteral("/autostart/ostrane.desktop"));
    item.setEnabled(false); // nothing to remove
    QVERIFY(!item.isEnabled());
    item.setEnabled(true);
    QVERIFY(item.isEnabled());
    const QString text = readAll(item.path());
    // The line breaks on both sides pin the whole line, so an argument after the program would
    // fail the check.
    QVERIFY2(text.contains(QStringLiteral("\nExec=\"/opt/Ostrane/bin/ostrane\"\n")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("MimeType")));
    item.setEnabled(false);
    QVERIFY(!item.isEnabled());

    // A file where the autostart folder should be: the failure is thrown.
    const QString folder = QFileInfo(item.path()).absolutePath();
    // The folder has to go first, since a file can't be created under the name of an existing
    // folder.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(ValidationError, item.setEnabled(true));
    // The path is this run's real autostart location, so a leftover file would make a later
    // setEnabled(true) throw as well.
    QVERIFY(QFile::remove(blocker.fileName()));
}

void TestDesktopIntegration::schemeDefaultsKeepOtherDefaults()
{
    const SchemeDefaults defaults(app, {QStringLiteral("tel"), QStringLiteral("callto")});
    QFile list(defaults.mimeAppsPath());
    // QFile doesn't create missing folders, so without this the open below would fail in a fresh
    // configuration folder.
    QVERIFY(QDir().mkpath(QFileInfo(list).absolutePath()));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\ntext/html=web.desktop;\n");
    list.close();

    defaults.makeDefault(QStringLiteral("tel"));
    defaults.makeDefault(QStringLiteral("callto"));
    QCOMPARE(defaults.defaultFor(QStringLiteral("tel")), QStringLiteral("ostrane-links.desktop"));
    QCOMPARE(defaults.defaultFor(QStringLiteral("callto")), QStringLiteral("ostrane-links.desktop"));
    QVERIFY(readAll(defaults.mimeAppsPath()).contains(QStringLiteral("text/html=web.desktop;")));

    const QString handler = readAll(defaults.handlerPath());
    // Here %u stands outside the quotes with a single percent sign, so it is the field code the
    // launcher replaces with the clicked link. In execArgument() the same letters within a path
    // come out as %%u.
    QVERIFY2(handler.contains(QStringLiteral("\nExec=\"/opt/Ostrane/bin/ostrane\" %u\n")), qPrintable(handler));
    // One handler entry serves both schemes, listed in the order given to the constructor.
    QVERIFY(handler.contains(QStringLiteral("\nMimeType=x-scheme-handler/tel;x-scheme-handler/callto;\n")));

    // http isn't among the schemes given to the constructor, so the call is refused; the next
    // check shows that the refusal left no default behind.
    QVERIFY_THROWS_EXCEPTION(ValidationError, defaults.makeDefault(QStringLiteral("http")));
    QCOMPARE(defaults.defaultFor(QStringLiteral("http")), std::nullopt);
}

OSTRANE_TEST_MAIN(TestDesktopIntegration)
#include "tst_DesktopIntegration.moc"
