#pragma once

#include "calling/audio/AudioChoice.h"
#include "calls/CallJsonRecords.h"
#include "contacts/ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "coordinator/CallFixture.h"
#include "coordinator/ControlFixture.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/registration/Registration.h"
#include "dialer/DialerJsonRecords.h"
#include "platform/notifications/Notifier.h"
#include "shell/sources/ParkedCallsSource.h"
#include "shell/state/MacShell.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/SettledItem.h"
#include "support/ui/ShownItems.h"
#include "support/ui/ViewWindow.h"
#include "ui/popup/PopUpPanel.h"
#include "ui/style/Theme.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <optional>

namespace ostrane::test::phoneviews {

/// The company's parked calls as a test sets them; counts the fresh reads the views ask for.
class ParkedStandIn : public ParkedCallsSource
{
public:
    QList<ParkedCall> parked;
    int refreshes = 0;
    QList<ParkedCall> rows() const override { return parked; }
    void refreshNow() override { ++refreshes; }
};

MobileCallingOptions::Line line(QString id, QString number, std::optional<QString> callerID = std::nullopt);

MobileCallingOptions options(bool available, QList<MobileCallingOptions::Line> lines = {});

CallingDeviceRecord device(const QString &server, QString lineID);

CallEntry activeCall(QString id, QString name, int secondsAgo, bool held = false);

ParkedCall parkedBo(int slot, int secondsAgo);

QJsonObject roomMember(int id, const QString &name, bool you);

/// Room 9, "Weekly sync", with Ann (the person) and Bob in it.
QJsonObject weeklySync(bool locked);

QJsonObject audioFile(const QString &id, const QString &name, const QJsonValue &phoneKey, const QJsonValue &seconds);

QJsonObject callNote(const QString &id, const QString &body);

/// The people a transfer picker lists: coworkers Bo Chen (204, with a voicemail box) and Cy Diaz
/// (205), and the ring group Sales (600).
void routeTransferTargets(StubApiServer &server);

/// Makes the test call one that was placed from here, as a voicemail drop needs.
void makeOutgoing(MacCallCoordinator &coordinator);

} // namespace ostrane::test::phoneviews

namespace ostrane::test {

/// The phone pane, its setup sheet and status line, the incoming panels, the call dock and the
/// audio controls in real offscreen windows over a real coordinator, whose requests go to the
/// stand-in server and whose sounds to a sound server of the test's own (null speakers and
/// sine-wave microphones).
class PhoneViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

protected:
    void show(const QString &qml);
    QQuickItem *shown(const QString &objectName) const;
    void click(const QString &objectName);
    /// Opens the named pop-up, types the start of a title and takes that row.
    void pick(const QString &popUp, const QString &typed);
    /// Opens the named pop-up menu and takes its row at that index with the arrow keys.
    void pickRow(const QString &popUp, int row);
    QString text(const QString &objectName) const;
    /// services: the account's services when given (the server's default list otherwise).
    void signIn(std::optional<QString> personID, const QStringList &services = {});
    static AudioChoice savedChoice();
    /// Types the text into the window, one key press per character.
    void typeKeys(const QString &text);
    /// Saves the window as /tmp/shots/incall-<name>.png, to look at.
    void saveShot(const QString &name);
    /// The window in the dark appearance.
    void darken();

    /// The views' coordinator: a plain one (m_ownCalls), or the one of a real call (m_call).
    void useRealCall();
    /// A real call answered here, which the server then reports active.
    CallFixture &answeredRealCall();
    /// An active real call that the server has confirmed, for the hand-off controls.
    ControlFixture &controlledCall();
    /// The call screen for the shown call, at the window's size.
    void showScreen(QSize size = QSize(1000, 700));
    /// The call dock at the foot of the window, with the company's parked calls.
    void showDock(phoneviews::ParkedStandIn *parked = nullptr);
    /// Saves the window light and dark, at 820x560 and 1180x760.
    void saveShots(const QString &name);

    std::unique_ptr<ControlFixture> m_control;
    CoordinatorFixture *m_calls = nullptr;
    std::unique_ptr<CoordinatorFixture> m_ownCalls;
    std::unique_ptr<CallFixture> m_call;
    MacShell m_shell;
    std::unique_ptr<PrivateSoundServer> m_daemon;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QList<QQmlError> m_warnings;
};

} // namespace ostrane::test
