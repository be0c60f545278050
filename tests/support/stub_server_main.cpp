// Runs the REST stand-in by hand, to try the app against it:
//   ostrane-stub-server routes.json [port]
// routes.json: {"routes": [{"method": "POST", "path": "auth/login", "status": 200,
//                           "headers": {"X-App-Update": "recommended"}, "body": {…}}, …]}
// Every request is printed to standard output (method, path, query and body size).
#include "support/StubApiServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using namespace ostrane::test;

// Returns 2 when no routes file is named, 1 when the file cannot be read or listening fails, and
// otherwise what the event loop returns. Routes are registered before listening starts, so the
// first request already finds them.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() < 2) {
        out << "usage: ostrane-stub-server routes.json [port]\n";
        return 2;
    }
    QFile file(args.at(1));
    if (!file.open(QIODevice::ReadOnly)) {
        out << "cannot read " << args.at(1) << "\n";
        return 1;
    }
    StubApiServer server;
    // Text that does not parse, or that has no "routes" array, gives an empty array here, and the
    // server then starts without routes.
    const QJsonArray routes = QJsonDocument::fromJson(file.readAll()).object().value(u"routes").toArray();
    for (const QJsonValue &item : routes) {
        const QJsonObject route = item.toObject();
        // A status that is missing or not a number becomes 200.
        StubResponse response = StubResponse::json(route.value(u"status").toInt(200), route.value(u"body"));
        const QJsonObject headers = route.value(u"headers").toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            response.withHeader(it.key().toUtf8(), it.value().toString().toUtf8());
        server.route(route.value(u"method").toString().toUtf8(), route.value(u"path").toString(), response);
    }
    // Stays 0 without a port argument, and also for text that toUShort cannot convert, such as
    // 70000. The address printed below therefore uses the port that listen returned.
    const quint16 port = args.size() > 2 ? args.at(2).toUShort() : 0;
    const quint16 bound = server.listen(QHostAddress::LocalHost, port);
    if (bound == 0) {
        out << "cannot listen\n";
        return 1;
    }
    // The lambda holds out by reference, which works because out lives in main until exec has
    // returned.
    QObject::connect(&server, &StubApiServer::requestReceived, &app, [&out](const RecordedRequest &request) {
        out << request.method << ' ' << request.path << (request.query.isEmpty() ? QString() : u'?' + request.query)
            << " (" << request.body.size() << " bytes)\n";
        out.flush();
    });
    out << "listening on http://127.0.0.1:" << bound << "/v1\n";
    out.flush();
    return QCoreApplication::exec();
}
