#pragma once

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace ostrane::test {

/// The bundle identifier the crash tests' reports name.
inline QString crashBundleID()
{
    return QStringLiteral("app.ostrane.tests");
}

/// A crash file as the handler writes it: header line, then body.
inline QByteArray crashFileBytes(const QJsonObject &header, const QJsonObject &body)
{
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n' + QJsonDocument(body).toJson();
}

inline QJsonObject crashHeader(const QString &appVersion = QStringLiteral("1.2.0"))
{
    return QJsonObject{{QStringLiteral("app_version"), appVersion},
                       {QStringLiteral("build_version"), QStringLiteral("77")},
                       {QStringLiteral("os_version"), QStringLiteral("Debian 12")},
                       {QStringLiteral("bundleID"), crashBundleID()},
                       {QStringLiteral("bug_type"), QStringLiteral("309")}};
}

/// A body whose faulting thread has one frame in image 0 at `offset`.
inline QJsonObject crashBody(qint64 offset = 4096)
{
    return QJsonObject{{QStringLiteral("modelCode"), QStringLiteral("x86_64")},
                       {QStringLiteral("exception"),
                        QJsonObject{{QStringLiteral("type"), QStringLiteral("SEGV_MAPERR")},
                                    {QStringLiteral("signal"), QStringLiteral("SIGSEGV")}}},
                       {QStringLiteral("faultingThread"), 0},
                       {QStringLiteral("threads"),
                        QJsonArray{QJsonObject{{QStringLiteral("frames"),
                                                QJsonArray{QJsonObject{{QStringLiteral("imageOffset"), offset},
                                                                       {QStringLiteral("imageIndex"), 0}}}}}}},
                       {QStringLiteral("usedImages"),
                        QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("ostrane")},
                                               {QStringLiteral("uuid"), QStringLiteral("ab12")}}}}};
}

/// Writes a file and gives it this modification time.
inline bool writeCrashFile(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace ostrane::test
