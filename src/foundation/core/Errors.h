#pragma once

#include <QNetworkReply>
#include <QString>

#include <exception>

namespace ostrane {

/// Base of every failure that the application's asynchronous operations throw.
/// description() is the text a person sees (toast, banner or inline note).
class Error : public std::exception
{
public:
    virtual QString description() const = 0;
    /// For std::exception callers (test output, terminate handlers); never shown to people.
    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};

/// The client itself refused input, or could not use what it received.
/// Its description is exactly the message, with nothing added.
class ValidationError : public Error
{
public:
    explicit ValidationError(QString message);
    QString description() const override { return m_message; }
    const QString &message() const { return m_message; }
    bool operator==(const ValidationError &other) const { return m_message == other.m_message; }

private:
    QString m_message;
};

/// The operation's result was superseded or its task was cancelled.
/// Callers that must not show a superseded failure test for this type and stay silent.
class CancelledError : public Error
{
public:
    QString description() const override;
};

/// A transport failure (no connection, time-out, TLS failure …): the network layer's code, and
/// its own text for logs. A person reads the sentence of transportFailureText() for the code.
class NetworkError : public Error
{
public:
    /// `bodySent`: the request's whole body had gone out before the failure, so the server may
    /// have acted on it.
    NetworkError(QNetworkReply::NetworkError code, QString detail, bool bodySent = false);
    QString description() const override;
    QNetworkReply::NetworkError code() const { return m_code; }
    /// The network layer's own text ("Connection refused"), for logs only.
    const QString &detail() const { return m_detail; }
    bool bodySent() const { return m_bodySent; }

private:
    QNetworkReply::NetworkError m_code;
    QString m_detail;
    bool m_bodySent;
};

/// A JSON document or record that does not match its type. path() names where it failed
/// ("tenant.kind", "tenants[2].name"); reason() says why. Meant for logs and for callers
/// that turn it into their own user-facing error.
class DecodeError : public Error
{
public:
    explicit DecodeError(QString reason, QString path = {});
    QString description() const override;
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }
    /// Called while the error travels up through enclosing records and lists.
    void prependKey(const QString &key);
    void prependIndex(qsizetype index);

private:
    QString m_reason;
    QString m_path;
};

} // namespace ostrane
