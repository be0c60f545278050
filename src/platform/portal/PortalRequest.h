#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// One request to an XDG desktop portal: the method call, whose options carry `token()` as
/// their handle_token, then the Response of the request object the portal makes for it. The
/// object's path follows from our bus name and the token, so the answer is listened for before
/// the call goes out. One request per object.
class PortalRequest final : public QObject
{
    Q_OBJECT

public:
    static constexpr uint kSuccess = 0;
    static constexpr uint kCancelled = 1;

    struct Response {
        /// 0 success, 1 cancelled by the person, 2 ended otherwise.
        uint code = 2;
        QVariantMap results;
    };

    explicit PortalRequest(QDBusConnection bus, QString service, QObject *parent = nullptr);

    static QString portalPath();
    QString token() const { return m_token; }
    /// A call of the portal's interface on its object; the caller appends the arguments.
    QDBusMessage call(const QString &interface, const QString &method) const;
    /// Sends the call and waits for its Response; none when no portal answered the call.
    QCoro::Task<std::optional<Response>> send(QDBusMessage call);

Q_SIGNALS:
    void answered();

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    QString requestPath() const;

    QDBusConnection m_bus;
    QString m_service;
    QString m_token;
    std::optional<Response> m_answer;
};

} // namespace ostrane
