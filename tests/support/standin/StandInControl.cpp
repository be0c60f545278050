/*
 * Runs text commands against the calls and the account, received over a local socket. A connection
 * carries one command: the server waits for a line, passes it to run(), writes the result and
 * closes. That close is also how send(), the client half, knows that the answer is complete. run()
 * needs no socket and can be called directly.
 */
#include "support/standin/StandInControl.h"

#include "support/standin/StandInAccount.h"
#include "support/standin/StandInCalls.h"

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

namespace ostrane::test {

namespace {

const QString kOk = QStringLiteral("ok");
// Bounds how much a connection can buffer: once this many bytes arrive without a line end, the
// handler stops waiting and runs what it has.
constexpr qint64 kMaxLine = 4096;

/// A phone number as the far side would send it: "+" and digits, or an extension.
bool isPhoneNumber(const QString &text)
{
    // Between 2 and 15 digits, so "101" and "+14805550123" pass. An empty text fails, which lets
    // the call command use this check for a missing number as well.
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9]{2,15}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

StandInControl::StandInControl(StandInCalls &calls, StandInAccount &account, QObject *parent)
    : QObject(parent)
    , m_calls(calls)
    , m_account(account)
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Several clients may be waiting behind one signal, so the queue is emptied each time.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // A command can arrive in pieces; returning here leaves the bytes in the socket
                // until the next readyRead.
                if (!socket->canReadLine() && socket->bytesAvailable() < kMaxLine)
                    return;
                const QString line = QString::fromUtf8(socket->readLine(kMaxLine)).trimmed();
                socket->write((run(line).join(u'\n') + u'\n').toUtf8());
                // The socket closes only after the pending answer has been written, so the client
                // still receives all of it.
                socket->disconnectFromServer();
            });
        }
    });
}

bool StandInControl::listen(const QString &path)
{
    // A socket file left by a run that crashed would make listen() fail on Unix. The access option
    // below has to be set before listening, as it applies when the socket is created.
    QLocalServer::removeServer(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    return m_server->listen(path);
}

QStringList StandInControl::run(const QString &line)
{
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    // value() gives an empty string for a missing word, so a blank line matches no command and
    // ends at the list of commands.
    const QString command = words.value(0);
    if (command == u"call") {
        if (!isPhoneNumber(words.value(1)))
            return {QStringLiteral("error: call needs a number, e.g. call +14805550123")};
        // All words after the number form the name: "call 101 Ana Lee" offers a call labelled "Ana
        // Lee". Repeated spaces shrink to one.
        return {QStringLiteral("offered ") + m_calls.offerCall(words.at(1), words.mid(2).join(u' ')), kOk};
    }
    if (command == u"storm") {
        bool counted = false;
        bool timed = false;
        const int count = words.value(1).toInt(&counted);
        const double seconds = words.value(2).toDouble(&timed);
        // The upper limit of 10000 fits the four-digit suffix of the offered numbers, which runs
        // from 0000 to 9999.
        if (!counted || !timed || count < 1 || count > 10000 || seconds < 0 || seconds > 3600)
            return {QStringLiteral("error: storm needs a count of calls and the seconds they take, e.g. storm 200 10")};
        // Returns after the first offer; the rest follow from a timer, so the answer does not wait
        // for the storm to finish.
        m_calls.offerStorm(count, seconds);
        return {QStringLiteral("offering %1 calls over %2 s").arg(count).arg(seconds), kOk};
    }
    if (command == u"hangup")
        return {m_calls.hangUpFromFar() ? kOk : QStringLiteral("error: no call to end")};
    if (command == u"changed") {
        if (words.size() < 2)
            return {QStringLiteral("error: changed needs the kinds of data, e.g. changed contacts")};
        m_calls.publishTenantChanged(words.mid(1));
        return {kOk};
    }
    if (command == u"status")
        return m_calls.describe() << kOk;
    if (command == u"read") {
        const QJsonValue resource = m_account.resource(words.value(1));
        // Undefined means that nothing lies at the path, which differs from a resource that is
        // empty.
        if (resource.isUndefined())
            return {QStringLiteral("error: no resource at ") + words.value(1)};
        const QJsonDocument document =
            resource.isArray() ? QJsonDocument(resource.toArray()) : QJsonDocument(resource.toObject());
        return {QString::fromUtf8(document.toJson(QJsonDocument::Compact)), kOk};
    }
    if (command == u"hold" || command == u"stall") {
        // Exactly three words are needed, so a path cannot contain a space. The error repeats the
        // command that was typed, which lets both share one text.
        if (words.size() != 3)
            return {u"error: "_qs + command + u" needs a method and a path, e.g. "_qs + command
                    + u" POST tenants/t-1/contacts"_qs};
        if (command == u"hold")
            m_account.hold(words.at(1).toUtf8(), words.at(2));
        else
            m_account.stall(words.at(1).toUtf8(), words.at(2));
        return {kOk};
    }
    if (command == u"release") {
        m_account.release();
        return {kOk};
    }
    return {QStringLiteral("error: commands are call <number> [name], storm <count> <seconds>, hangup, "
                           "changed <kind>…, status, read <path>, hold <method> <path>, stall <method> <path>, "
                           "release")};
}

// None means that no connection came about within 3 seconds. A peer that connects but sends
// nothing gives an empty list.
std::optional<QStringList> StandInControl::send(const QString &path, const QStringList &command)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(3000))
        return std::nullopt;
    socket.write((command.join(u' ') + u'\n').toUtf8());
    QByteArray answer;
    // Reads until the server closes. The 5 seconds apply to each wait, not to the whole answer,
    // and a timeout returns what has come so far.
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    // Picks up bytes that arrived together with the close, after which the loop no longer runs.
    answer += socket.readAll();
    return QString::fromUtf8(answer).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace ostrane::test
