#include "contacts/ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "phone/ShownItems.h"
#include "shell/state/MacShell.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/session/SessionFixture.h"
#include "ui/style/Theme.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kSectionContacts = QStringLiteral("tenants/t1/contacts");

} // namespace

/// The caller's contact section in an offscreen window against the stand-in API, used as a
/// person would: name a number from its caller ID, rename the contact it made with the
/// keyboard, and close the rename sheet with Escape. Screenshots go to /tmp/shots.
class TestCallerContactSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAndRenamesACaller();

private:
    QQuickItem *shown(const QString &objectName) const;
    void click(const QString &objectName);
    void shoot(const QString &name, bool dark);

    std::unique_ptr<QQuickWindow> m_window;
};

QQuickItem *TestCallerContactSection::shown(const QString &objectName) const
{
    QQuickItem *top =
        m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem();
    const QList<QQuickItem *> all = everyShown(objectName, top);
    return all.isEmpty() ? nullptr : all.constFirst();
}

void TestCallerContactSection::click(const QString &objectName)
{
    QQuickItem *item = shown(objectName);
    QVERIFY2(item, qPrintable(objectName));
    QVERIFY2(item->isEnabled(), qPrintable(objectName + QStringLiteral(" is disabled")));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestCallerContactSection::shoot(const QString &name, bool dark)
{
    auto *style = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
    style->setAppearance(dark ? Theme::Dark : Theme::Light);
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QVERIFY(m_window->grabWindow().save(QStringLiteral("/tmp/shots/naming-") + name + QStringLiteral(".png")));
}

void TestCallerContactSection::namesAndRenamesACaller()
{
    SessionFixture fixture(true);
    fixture.signIn(QStringLiteral("tok"));
    StubApiServer &server = fixture.server;
    server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
    server.route("GET", kSectionContacts,
                 StubResponse::data(QJsonArray{
                     contactJson(QStringLiteral("c1"), QStringLiteral("Ann Lee"),
                                 QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+16025550100"))})}));
    ContactsStore store(fixture.session.get(), std::make_shared<ManualScheduler>());
    MacShell shell;
    MacToasts toasts;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QList<QQmlError> warnings;
    connect(&engine, &QQmlEngine::warnings, this, [&warnings](const QList<QQmlError> &w) { warnings += w; });
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Ostrane.Ui\nimport Ostrane.People\n"
                      "ApplicationWindow {\n id: win; visible: true; width: 760; height: 560\n"
                      " required property var session\n required property var shell\n required property var toasts\n"
                      " required property var contacts\n"
                      " CallerContactSection { x: 24; y: 24; width: 420; session: win.session; shell: win.shell;"
                      " toasts: win.toasts; contacts: win.contacts; number: \"+14805550123\";"
                      " callerID: \"  ACME PLUMBING \" }\n"
                      " ToastOverlay { anchors.fill: parent; toasts: win.toasts }\n}\n",
                      QUrl(QStringLiteral("qrc:/test/CallerContactSection.qml")));
    QObject *made =
        component.createWithInitialProperties({{QStringLiteral("session"), QVariant::fromValue(fixture.session.get())},
                                               {QStringLiteral("shell"), QVariant::fromValue(&shell)},
                                               {QStringLiteral("toasts"), QVariant::fromValue(&toasts)},
                                               {QStringLiteral("contacts"), QVariant::fromValue(&store)}});
    QVERIFY2(made, qPrintable(component.errorString()));
    m_window.reset(qobject_cast<QQuickWindow *>(made));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // The section loads the store itself, then offers to name the number.
    QTRY_VERIFY(shown(QStringLiteral("nameThisNumber")));
    QCOMPARE(server.requestsTo("GET", kSectionContacts).size(), 1);
    click(QStringLiteral("nameThisNumber"));
    QTRY_VERIFY(shown(QStringLiteral("nameNumberSheet")));
    QCOMPARE(shown(QStringLiteral("namingName"))->property("text").toString(), QStringLiteral("Acme Plumbing"));
    shoot(QStringLiteral("name-number"), false);
    shoot(QStringLiteral("name-number-dark"), true);
    server.route("POST", kSectionContacts,
                 StubResponse::data(
                     contactJson(QStringLiteral("c9"), QStringLiteral("Acme Plumbing"),
                                 QJsonArray{numberJson(QStringLiteral("n9"), QStringLiteral("+14805550123"))}, 1)));
    // The list as the server holds it after each change, which the store reads again.
    const auto listWith = [&server](const QString &name, qint64 revision) {
        server.route(
            "GET", kSectionContacts,
            StubResponse::data(QJsonArray{
                contactJson(QStringLiteral("c1"), QStringLiteral("Ann Lee"),
                            QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+16025550100"))}),
                contactJson(QStringLiteral("c9"), name,
                            QJsonArray{numberJson(QStringLiteral("n9"), QStringLiteral("+14805550123"))}, revision)}));
    };
    listWith(QStringLiteral("Acme Plumbing"), 1);
    click(QStringLiteral("saveNaming"));
    QTRY_COMPARE(server.requestsTo("POST", kSectionContacts).size(), 1);
    const QJsonObject sent =
        QJsonDocument::fromJson(server.requestsTo("POST", kSectionContacts).constFirst().body).object();
    QCOMPARE(sent.value(QStringLiteral("name")).toString(), QStringLiteral("Acme Plumbing"));
    QTRY_VERIFY(!shown(QStringLiteral("nameNumberSheet")));
    QCOMPARE(toasts.message(), QStringLiteral("Acme Plumbing saved for everyone."));
    // The store now names the number: the section shows the saved contact.
    QTRY_VERIFY(shown(QStringLiteral("savedContact")));
    QCOMPARE(shown(QStringLiteral("savedContactName"))->property("text").toString(), QStringLiteral("Acme Plumbing"));

    // Rename with the keyboard: the field has the focus, Return saves. The card's rows are laid
    // out once it shows.
    QTRY_VERIFY(shown(QStringLiteral("renameContact")) && shown(QStringLiteral("renameContact"))->height() > 0);
    QTest::qWait(50);
    click(QStringLiteral("renameContact"));
    QTRY_VERIFY(shown(QStringLiteral("renameSheet")));
    QQuickItem *field = shown(QStringLiteral("renameField"));
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArrayLiteral("Acme Inc."))
        QTest::keyClick(m_window.get(), c);
    QTRY_VERIFY(shown(QStringLiteral("saveRename"))->isEnabled());
    shoot(QStringLiteral("rename"), false);
    shoot(QStringLiteral("rename-dark"), true);
    shoot(QStringLiteral("rename"), false);
    const QString path = kSectionContacts + QStringLiteral("/c9");
    server.route("PATCH", path,
                 StubResponse::data(
                     contactJson(QStringLiteral("c9"), QStringLiteral("Acme Inc."),
                                 QJsonArray{numberJson(QStringLiteral("n9"), QStringLiteral("+14805550123"))}, 2)));
    listWith(QStringLiteral("Acme Inc."), 2);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(server.requestsTo("PATCH", path).size(), 1);
    QTRY_VERIFY(!shown(QStringLiteral("renameSheet")));
    QCOMPARE(toasts.message(), QStringLiteral("Renamed to Acme Inc."));
    QTRY_COMPARE(shown(QStringLiteral("savedContactName"))->property("text").toString(), QStringLiteral("Acme Inc."));
    shoot(QStringLiteral("saved"), false);

    // Escape closes the sheet without a word to the server.
    click(QStringLiteral("renameContact"));
    QTRY_VERIFY(shown(QStringLiteral("renameSheet")));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("renameSheet")));
    QCOMPARE(server.requestsTo("PATCH", path).size(), 1);

    m_window.reset();
    const QString warning = warnings.isEmpty() ? QString() : warnings.constFirst().toString();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

OSTRANE_TEST_MAIN(TestCallerContactSection)
#include "tst_CallerContactSection.moc"
